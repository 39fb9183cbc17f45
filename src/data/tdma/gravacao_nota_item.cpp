#include "data/tdma/tdma.h"

#include "data/dataset/fieldvalue.h"
#include "data/firebird/rowsink.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/tdma/freecode.h"
#include "data/tdma/knowninvoiceitems.h"

#include <optional>

using namespace velto;

// An invoice item brings its invoice, product and edition with it: before the item row is
// written, each of them is inserted when its key is new and updated otherwise, in the item's
// transaction, so a refused item leaves none of them behind.

namespace {

// The values of one of the write's statements, set in order, each read once from a row of the
// items in the type the dataset keeps it (a null text goes as an empty one), dates as dates.
class StatementValues
{
public:
    explicit StatementValues(fb::Statement &statement) : m_statement(statement) {}
    ~StatementValues() { Q_ASSERT(m_next == m_statement.parameterNames().size()); }

    StatementValues &value(QVariant v)
    {
        m_statement.setValue(m_next++, std::move(v));
        return *this;
    }
    StatementValues &value(const UpdateRecord &row, const Field &field)
    {
        row.setParameter(m_statement, m_next++, field);
        return *this;
    }
    // at most `most` characters when given
    StatementValues &text(const UpdateRecord &row, const Field &field, qsizetype most = -1)
    {
        if (isTextType(field.type())) {
            // a text has no more characters than bytes: one of no more bytes than that needs no cut
            const QByteArrayView bytes = row.text(field);
            if (most < 0 || bytes.size() <= most) {
                m_statement.setText(m_next++, bytes);
                return *this;
            }
        }
        return value(textOf(row, field, most));
    }
    StatementValues &date(const UpdateRecord &row, const Field &field)
    {
        if (field.type() == FieldType::Date)
            return value(row, field);
        QVariant date = row.value(field);
        return value(heldTypeId(date) == QMetaType::QDate ? std::move(date) : QVariant(date.toDate()));
    }

    static QString textOf(const UpdateRecord &row, const Field &field, qsizetype most)
    {
        QString text = row.value(field).toString();
        if (most >= 0)
            text.truncate(most);
        return text;
    }

private:
    fb::Statement &m_statement;
    int m_next = 0;
};

// Whether the product's columns hold the values the write would set already, compared in the
// order it sets them.
class SameAsStored
{
public:
    explicit SameAsStored(const QVariantList &stored) : m_stored(stored) {}

    // once one differs, the rest are not read
    SameAsStored &value(const UpdateRecord &row, const Field &field)
    {
        return m_same ? compare(row.value(field)) : next();
    }
    SameAsStored &text(const UpdateRecord &row, const Field &field, qsizetype most = -1)
    {
        if (!m_same)
            return next();
        // a stored text compared with the bytes the dataset keeps, when they need no cut
        const QVariant *stored = m_next < m_stored.size() ? &m_stored.at(m_next) : nullptr;
        if (stored && heldTypeId(*stored) == QMetaType::QString && isTextType(field.type())) {
            const QByteArrayView bytes = row.text(field);
            if ((most < 0 || bytes.size() <= most) && bytes.isValidUtf8()) {
                m_same = QAnyStringView::equal(*static_cast<const QString *>(stored->constData()),
                                               QUtf8StringView(bytes));
                return next();
            }
        }
        return compare(StatementValues::textOf(row, field, most));
    }
    bool same() const { return m_same && m_next == m_stored.size(); }

private:
    SameAsStored &compare(const QVariant &v)
    {
        m_same = m_next < m_stored.size() && sameValue(v, m_stored.at(m_next));
        return next();
    }
    SameAsStored &next()
    {
        ++m_next;
        return *this;
    }

    const QVariantList &m_stored;
    qsizetype m_next = 0;
    bool m_same = true;
};

// The product's columns as the item row `p` gives them (its barcode without the cover
// number's add-on), in the order the product's statements set them.
template<class Target>
void productColumns(Target &d, const UpdateRecord &p, const InvoiceItemFields &c)
{
    d.value(p, c.PRODUTO_CODIGOF).text(p, c.PRODUTO_NOME).value(p, c.FORNECEDOR_ID).value(p, c.EDITORA_ID);
    d.value(p, c.AUTOR_ID).value(p, c.ASSUNTO_ID).value(p, c.GRUPO_ID).text(p, c.CODIGO_BARRAS, 13);
    d.text(p, c.ISBN).value(p, c.PRECO).value(p, c.DESCONTO).value(p, c.MINIMO).text(p, c.LOCALIZACAO);
}

// Whether the stored product holds `stored`, the values the write would set already.
bool storedProductHolds(const UpdateRecord &p, const InvoiceItemFields &c, const QVariantList &stored)
{
    SameAsStored comparison(stored);
    productColumns(comparison, p, c);
    return comparison.same();
}

// The edition's columns as the item row gives them; it follows the invoice of the item saved
// last for it.
void editionColumns(StatementValues &v, const UpdateRecord &r, const InvoiceItemFields &c)
{
    v.text(r, c.TITULO_CAPA).text(r, c.EDICAO_CAPA).text(r, c.CODIGO_BARRAS).text(r, c.ISBN);
    v.value(r, c.PRECO).date(r, c.LANCAMENTO).date(r, c.RECOLHIMENTO).text(r, c.TIPO_RECOLHIMENTO).value(r, c.NOTA_ID);
    v.text(r, c.CAPA).text(r, c.OBSERVACAO);
}

// The own number copies the code; an edition's cover number copies the own number.
const QList<dm::Follower> kNumberFollowsCode{{2, 1}};
const QList<dm::Follower> kEditionNumbersFollow{{2, 1}, {5, 2}};

class ItemWrite
{
public:
    ItemWrite(TdmA &dm, fb::Transaction &transaction, InvoiceItemStatements &statements)
        : m_dm(dm), m_transaction(transaction), m_statements(statements)
    {
    }

    // The statement of `sql`, held in `held` from its first use on.
    fb::Statement &statement(fb::PreparedStatement InvoiceItemStatements::*held, const QString &sql)
    {
        fb::PreparedStatement &stored = m_statements.*held;
        if (!stored)
            stored = m_dm.prepared(sql);
        return *stored;
    }

    // What of the item `r`'s invoice, product and edition is stored already, and whether the
    // stored invoice has another number than the item gives: one query, prepared once.
    struct Stored
    {
        bool invoice, product, edition, otherInvoiceNumber;
    };
    Stored stored(const UpdateRecord &r, const InvoiceItemFields &c)
    {
        fb::Statement &st = statement(&InvoiceItemStatements::stored, QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM NOTA WHERE ID = :NOTA_ID), (SELECT CODIGOF FROM NOTA WHERE ID = :NOTA_ID), "
            "(SELECT COUNT(*) FROM PRODUTO WHERE ID = :PRODUTO_ID), (SELECT COUNT(*) FROM EDICAO WHERE ID = :EDICAO_ID) "
            "FROM RDB$DATABASE"));
        StatementValues(st).value(r, c.NOTA_ID).value(r, c.PRODUTO_ID).value(r, c.EDICAO_ID);
        fb::QueryResult result;
        st.fetch(m_transaction, result);
        const QVariantList &row = result.rows.first();
        const QVariant number = row.value(1), itemNumber = r.value(c.NOTA_CODIGOF);
        return {row.value(0).toInt() > 0, row.value(2).toInt() > 0, row.value(3).toInt() > 0,
                number.isNull() != itemNumber.isNull() || wholeNumber(number) != wholeNumber(itemNumber)};
    }

    void execute(fb::Statement &st) { st.execute(m_transaction); }

    // An insert whose CODIGO (its second value) was the highest plus one when the row was
    // posted, taken again when another workstation stored it since; the own numbers left to
    // copy it follow. Returns whether it was taken again.
    bool insertTakingFreeCode(const QString &table, fb::Statement &st, const QList<dm::Follower> &followers)
    {
        return dm::insertWithFreeCode(m_transaction, table, st, 1, followers);
    }

private:
    TdmA &m_dm;
    fb::Transaction &m_transaction;
    InvoiceItemStatements &m_statements;
};

} // namespace

void TdmA::dspNotaItemBeforeUpdateRecord(const UpdateRecord &Registro, fb::Transaction &Transacao)
{
    // a deleted item takes only its own row; invoice, product and edition stay
    if (Registro.kind() == ChangeKind::Delete)
        return;
    // what the caller of this apply knows of its items (an import); a typed item has none of it
    auto *conhecidos = dynamic_cast<KnownInvoiceItems *>(Registro.context());
    if (conhecidos && &conhecidos->fields.dataSet != &Registro.dataSet())
        conhecidos = nullptr;
    std::optional<InvoiceItemFields> campos;
    const InvoiceItemFields &c = conhecidos ? conhecidos->fields : campos.emplace(Registro.dataSet());
    InvoiceItemStatements proprios;
    ItemWrite g(*this, Transacao, conhecidos ? conhecidos->statements : proprios);
    const UpdateRecord &r = Registro;

    // the order of the references: the edition points to the product and the invoice
    const KnownInvoiceItems::Item *importada = nullptr;
    if (conhecidos && Registro.kind() == ChangeKind::Insert) {
        const auto it = conhecidos->items.constFind(Registro.row());
        if (it != conhecidos->items.constEnd())
            importada = &it.value();
    }
    // an import found its items' invoice by the number they give
    const auto [notaExiste, produtoExiste, edicaoExiste, outroNumero] =
        importada ? ItemWrite::Stored{!importada->newInvoice, !importada->newProduct, false, false} : g.stored(r, c);
    // many items of one invoice: its number is written when it changes, not once per item
    if (notaExiste) {
        if (outroNumero) {
            fb::Statement &st = g.statement(&InvoiceItemStatements::invoiceNumber,
                                          QStringLiteral("UPDATE NOTA SET CODIGOF = :CODIGOF WHERE ID = :ID"));
            StatementValues(st).value(r, c.NOTA_CODIGOF).value(r, c.NOTA_ID);
            g.execute(st);
        }
    } else {
        fb::Statement &st =
            g.statement(&InvoiceItemStatements::invoiceInsert,
                      QStringLiteral("INSERT INTO NOTA(ID, CODIGO, CODIGOF) VALUES(:ID, :CODIGO, :CODIGOF)"));
        StatementValues(st).value(r, c.NOTA_ID).value(r, c.NOTA_CODIGO).value(r, c.NOTA_CODIGOF);
        if (g.insertTakingFreeCode(QStringLiteral("NOTA"), st, kNumberFollowsCode) && importada)
            conhecidos->invoiceRecoded = true;
    }
    bool recodificada = false;

    // an import writes each product once, at its first row, with the values of its last;
    // none when an earlier row of the import wrote it, or the stored product already holds them
    if (!importada || importada->productValues != NoBookmark) {
        const UpdateRecord p =
            importada ? UpdateRecord(Registro.dataSet(), importada->productValues, ChangeKind::Insert) : Registro;
        if (!importada || !produtoExiste || !storedProductHolds(p, c, importada->storedProduct)) {
            if (produtoExiste) {
                fb::Statement &st = g.statement(&InvoiceItemStatements::productUpdate, QStringLiteral(
                    "UPDATE PRODUTO SET CODIGOF = :CODIGOF, NOME = :NOME, FORNECEDOR_ID = :FORNECEDOR_ID, "
                    "EDITORA_ID = :EDITORA_ID, AUTOR_ID = :AUTOR_ID, ASSUNTO_ID = :ASSUNTO_ID, "
                    "GRUPO_ID = :GRUPO_ID, CODIGO_BARRAS = :CODIGO_BARRAS, ISBN = :ISBN, PRECO = :PRECO, "
                    "DESCONTO = :DESCONTO, MINIMO = :MINIMO, LOCALIZACAO = :LOCALIZACAO WHERE ID = :ID"));
                StatementValues v(st);
                productColumns(v, p, c);
                v.value(r, c.PRODUTO_ID);
                g.execute(st);
            } else {
                fb::Statement &st = g.statement(&InvoiceItemStatements::productInsert, QStringLiteral(
                    "INSERT INTO PRODUTO(ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, "
                    "AUTOR_ID, ASSUNTO_ID, GRUPO_ID, CODIGO_BARRAS, ISBN, PRECO, DESCONTO, MINIMO, "
                    "LOCALIZACAO) VALUES(:ID, :CODIGO, :CODIGOF, :NOME, :FORNECEDOR_ID, :EDITORA_ID, "
                    ":AUTOR_ID, :ASSUNTO_ID, :GRUPO_ID, :CODIGO_BARRAS, :ISBN, :PRECO, :DESCONTO, "
                    ":MINIMO, :LOCALIZACAO)"));
                StatementValues v(st);
                v.value(r, c.PRODUTO_ID).value(r, c.PRODUTO_CODIGO);
                productColumns(v, p, c);
                recodificada |= g.insertTakingFreeCode(QStringLiteral("PRODUTO"), st, kNumberFollowsCode);
            }
        }
    }

    // an edition keeps its product
    if (edicaoExiste) {
        fb::Statement &st = g.statement(&InvoiceItemStatements::editionUpdate, QStringLiteral(
            "UPDATE EDICAO SET CODIGOF = :CODIGOF, TITULO_CAPA = :TITULO_CAPA, "
            "EDICAO_CAPA = :EDICAO_CAPA, CODIGO_BARRAS = :CODIGO_BARRAS, ISBN = :ISBN, "
            "PRECO = :PRECO, LANCAMENTO = :LANCAMENTO, RECOLHIMENTO = :RECOLHIMENTO, "
            "TIPO_RECOLHIMENTO = :TIPO_RECOLHIMENTO, NOTA_ID = :NOTA_ID, CAPA = :CAPA, "
            "OBSERVACAO = :OBSERVACAO WHERE ID = :ID"));
        StatementValues v(st);
        v.value(r, c.EDICAO_CODIGOF);
        editionColumns(v, r, c);
        v.value(r, c.EDICAO_ID);
        g.execute(st);
    } else {
        fb::Statement &st = g.statement(&InvoiceItemStatements::editionInsert, QStringLiteral(
            "INSERT INTO EDICAO(ID, CODIGO, CODIGOF, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, "
            "CODIGO_BARRAS, ISBN, PRECO, LANCAMENTO, RECOLHIMENTO, TIPO_RECOLHIMENTO, NOTA_ID, "
            "CAPA, OBSERVACAO) VALUES(:ID, :CODIGO, :CODIGOF, :PRODUTO_ID, :TITULO_CAPA, "
            ":EDICAO_CAPA, :CODIGO_BARRAS, :ISBN, :PRECO, :LANCAMENTO, :RECOLHIMENTO, "
            ":TIPO_RECOLHIMENTO, :NOTA_ID, :CAPA, :OBSERVACAO)"));
        StatementValues v(st);
        v.value(r, c.EDICAO_ID).value(r, c.EDICAO_CODIGO).value(r, c.EDICAO_CODIGOF).value(r, c.PRODUTO_ID);
        editionColumns(v, r, c);
        recodificada |= g.insertTakingFreeCode(QStringLiteral("EDICAO"), st, kEditionNumbersFollow);
    }

    // An imported row whose product this row alone wrote, with its own values, and whose
    // codes all went in as the row holds them is stored as the dataset holds it: the triggers
    // fill only what the import gave (keys, codes, dates), and the registers' columns are
    // those the import's lookups found.
    if (importada && importada->productValues == Registro.row() && !recodificada && !conhecidos->invoiceRecoded)
        Registro.holdsStoredValues();
}
