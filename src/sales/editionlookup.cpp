/*
 * Finds the single edition a sale's typed text refers to, and fills the edition register with one
 * product's editions in stock. editionLookupSql builds each statement from shared fragments.
 * lookupText builds all eight column and stock combinations once and returns the cached text.
 * readLookup binds the one value and fetches it in a read-only transaction, turning fb::Error into
 * DataError. findEdition chooses the bound value and the fallback pattern. loadProductEditions
 * works through the provider of TdmA's cdsEdicao instead.
 */
#include "sales/editionlookup.h"

#include "data/dataset/dataerror.h"
#include "data/firebird/error.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/tdma/tdma.h"

#include <array>

namespace velto::sales {

namespace {

// Each fragment ends in a space, so joining them never runs two words together; the SELECT lists
// differ in column order between cases, so rows are read by column name.
const QString Stock = QStringLiteral("E.REMESSA - E.ENCALHE - MAXVALUE(E.VENDA, E.PAGO) AS ESTOQUE ");
const QString From = QStringLiteral("FROM EDICAO E JOIN PRODUTO P ON P.ID = E.PRODUTO_ID ");
const QString InStock = QStringLiteral("E.REMESSA - E.ENCALHE - E.VENDA > 0 AND ");
const QString Newest = QStringLiteral("ORDER BY E.ID DESC ");

// Example: where(true, "E.CODIGO = :CODIGO ") gives "WHERE E.REMESSA - E.ENCALHE - E.VENDA > 0 AND
// E.CODIGO = :CODIGO "; with false, only the condition follows WHERE.
QString where(bool inStock, const QString &condition)
{
    return QStringLiteral("WHERE ") + (inStock ? InStock : QString()) + condition;
}

} // namespace

QString editionLookupSql(LookupColumn column, bool inStock)
{
    const QString byName = QStringLiteral(
        "SELECT FIRST 1 E.CODIGO_BARRAS, E.ID, E.CODIGO, P.NOME, E.TITULO_CAPA, E.EDICAO_CAPA, E.PRECO, "
        "E.CAPA, P.MINIMO, ");
    // The barcode case leaves CODIGO_BARRAS out of its columns and the code case leaves CODIGO
    // out, as the typed text is that value; the code case ignores inStock and has neither FIRST 1
    // nor an ordering.
    switch (column) {
    case LookupColumn::Barcode:
        return QStringLiteral("SELECT FIRST 1 E.ID, E.CODIGO, P.NOME, E.TITULO_CAPA, E.EDICAO_CAPA, E.PRECO, "
                              "E.CAPA, P.MINIMO, ")
               + Stock + From + where(inStock, QStringLiteral("E.CODIGO_BARRAS = :CODIGO_BARRAS ")) + Newest;
    case LookupColumn::EditionCode:
        return QStringLiteral("SELECT E.CODIGO_BARRAS, E.ID, P.NOME, E.TITULO_CAPA, E.EDICAO_CAPA, E.PRECO, "
                              "E.CAPA, P.MINIMO, ")
               + Stock + From + QStringLiteral("WHERE E.CODIGO = :CODIGO ");
    case LookupColumn::ProductName:
        return byName + Stock + From + where(inStock, QStringLiteral("P.NOME LIKE :NOME ")) + Newest;
    case LookupColumn::CoverTitle:
        return byName + Stock + From + where(inStock, QStringLiteral("E.TITULO_CAPA LIKE :TITULO_CAPA ")) + Newest;
    }
    return {};
}

namespace {

// The texts are built once: a till looks an edition up at every scan.
const QString &lookupText(LookupColumn column, bool inStock)
{
    // The index is column * 2 + stock flag, so Barcode without the filter is 0 and CoverTitle with
    // it is 7; this needs the four enum values to be 0 to 3 in declared order.
    static const std::array<QString, 8> texts = [] {
        std::array<QString, 8> all;
        for (int c = 0; c < 4; ++c)
            for (int s = 0; s < 2; ++s)
                all[std::size_t(c * 2 + s)] = editionLookupSql(LookupColumn(c), s == 1);
        return all;
    }();
    return texts[std::size_t(int(column) * 2 + (inStock ? 1 : 0))];
}

// The rows of a lookup, read straight from its cached statement in a read-only transaction:
// no dataset is built for the one row it wants.
fb::QueryResult readLookup(TdmA &dm, const QString &sql, const QString &value)
{
    fb::QueryResult rows;
    try {
        const fb::PreparedStatement statement = dm.prepared(sql);
        statement->setValues(QVariantList{value});
        fb::Transaction reading(dm.sqlcPrincipal, fb::Transaction::Access::ReadOnly);
        statement->fetch(reading, rows);
        reading.commit();
    } catch (const fb::Error &e) {
        throw DataError(e.message());
    }
    return rows;
}

} // namespace

std::optional<fb::QueryResult> findEdition(TdmA &dm, LookupColumn column, const QString &text, bool inStock)
{
    const QString &sql = lookupText(column, inStock);
    const bool byText = column == LookupColumn::ProductName || column == LookupColumn::CoverTitle;
    // For a name or title, "Veja" is first bound as "Veja%" and, when no row matches, as "%Veja%";
    // cutting to 29 and 28 characters keeps both patterns at 30 characters at most. Barcode and
    // code are bound as typed and never retried.
    fb::QueryResult found = readLookup(dm, sql, byText ? text.left(29) + u'%' : text);
    if (found.isEmpty() && byText)
        found = readLookup(dm, sql, u'%' + text.left(28) + u'%');
    if (found.isEmpty())
        return std::nullopt;
    return found;
}

bool loadProductEditions(TdmA &dm, const QString &barcode)
{
    DataSet &cds = dm.cdsEdicao;
    // the edition register's own unapplied edits are never dropped for a suggestion
    if (cds.isActive() && cds.changeCount() > 0)
        return false;
    Provider &dsp = dm.provedor(cds);
    cds.close();
    dsp.setSql(QStringLiteral(
        "SELECT E.ID, E.CODIGO, E.CODIGOF, E.TITULO_CAPA, E.PRODUTO_ID, P.DESCONTO, P.MINIMO, "
        "P.CODIGO PRODUTO_CODIGO, P.CODIGOF PRODUTO_CODIGOF, P.NOME PRODUTO_NOME, "
        "E.EDICAO_CAPA, E.CODIGO_BARRAS, E.ISBN, E.PRECO, "
        "E.LANCAMENTO, E.RECOLHIMENTO, E.TIPO_RECOLHIMENTO, "
        "E.REMESSA, E.ENCALHE, E.VENDA, E.PAGO, "
        "E.NOTA_ID, N.CODIGO NOTA_CODIGO, E.CE_ID, C.CODIGO CE_CODIGO, E.CAPA, E.OBSERVACAO "
        "FROM EDICAO E JOIN PRODUTO P ON P.ID = E.PRODUTO_ID "
        "LEFT JOIN NOTA N ON N.ID = E.NOTA_ID LEFT JOIN CE C ON C.ID = E.CE_ID "
        "WHERE E.REMESSA - E.ENCALHE - E.VENDA > 0 AND P.CODIGO_BARRAS = :CODIGO_BARRAS "));
    dsp.clearParams();
    dsp.setParam(QStringLiteral("CODIGO_BARRAS"), barcode);
    dm.Abrir(cds);
    return !cds.isEmpty();
}

} // namespace velto::sales
