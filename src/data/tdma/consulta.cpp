/*
 * Looks register rows up by code, own number or name and writes the hit into a referencing row.
 * consultarReferencia builds a ConsultaRegistro for the binding's table and picks porCodigo or
 * porNome. It then either clears every reference column, or runs accept, writes the copy pairs and
 * runs complete. LigarConsultaRegistro attaches this path to the typed columns' setText, and
 * RememberedLookups lets a repeated code lookup skip the database.
 */
#include "data/tdma/consulta.h"

#include "common/error.h"
#include "data/dataset/dataset.h"
#include "data/dataset/fieldtext.h"
#include "data/tdma/tdma.h"

namespace velto {

namespace {

// Only the first result row counts; its values are keyed by field name, and an empty result gives
// no map at all.
std::optional<QVariantMap> primeiraLinha(DataSet &r)
{
    if (r.isEmpty())
        return std::nullopt;
    r.first();
    QVariantMap linha;
    for (int i = 0; i < r.fieldCount(); ++i)
        linha.insert(r.field(i).name(), r.field(i).value());
    return linha;
}

} // namespace

RememberedLookups::RememberedLookups(fb::Connection &connection)
    : m_reading(connection, fb::Transaction::Access::ReadOnly)
{
}

// The newline separates query and value, giving one cache entry per query text and typed value.
static QString rememberedKey(const QString &sql, const QString &value)
{
    return sql + QLatin1Char('\n') + value;
}

const std::optional<QVariantMap> *RememberedLookups::find(const QString &sql, const QString &value) const
{
    const auto it = m_rows.constFind(rememberedKey(sql, value));
    // The pointer goes into the hash and may be invalidated by a later remember; a remembered miss
    // is a non-null pointer to an empty optional.
    return it == m_rows.constEnd() ? nullptr : &it.value();
}

void RememberedLookups::remember(const QString &sql, const QString &value, std::optional<QVariantMap> row)
{
    m_rows.insert(rememberedKey(sql, value), std::move(row));
}

ConsultaRegistro::ConsultaRegistro(QString tabela, QString colunas)
    : m_tabela(std::move(tabela)), m_colunas(std::move(colunas))
{
}

QString ConsultaRegistro::parteNome(const QString &texto)
{
    // "Silva" becomes "%Silva%"; only the first 28 characters are kept.
    return QLatin1Char('%') + texto.left(28) + QLatin1Char('%');
}

std::optional<QVariantMap> ConsultaRegistro::porCodigo(TdmA &dm, const QString &texto, const QString &coluna,
                                                       RememberedLookups *remembered) const
{
    if (texto.isEmpty())
        return std::nullopt;
    // The column name is part of the SQL text and the value is bound as :CODIGO or :CODIGOF, so
    // the cache key differs per column.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :%3").arg(m_colunas, m_tabela, coluna);
    if (remembered)
        if (const std::optional<QVariantMap> *found = remembered->find(sql, texto))
            return *found;
    const auto r = dm.Pesquisar(sql, {texto});
    std::optional<QVariantMap> linha = primeiraLinha(*r);
    // A miss is remembered too, so the same unknown code in later rows is not queried again.
    if (remembered)
        remembered->remember(sql, texto, linha);
    return linha;
}

std::optional<QVariantMap> ConsultaRegistro::porNome(TdmA &dm, const QString &texto) const
{
    if (texto.isEmpty())
        return std::nullopt;
    // Name lookups are never cached and take whichever row FIRST 1 returns for the LIKE pattern.
    const auto r = dm.Pesquisar(QStringLiteral("SELECT FIRST 1 %1 FROM %2 WHERE NOME LIKE :NOME").arg(m_colunas, m_tabela),
                                {parteNome(texto)});
    return primeiraLinha(*r);
}

QVariantMap ConsultaRegistro::codigoOuFalha(TdmA &dm, const QString &texto) const
{
    if (auto linha = porCodigo(dm, texto))
        return *linha;
    throw Error(QStringLiteral("Não encontrou"));
}

QVariantMap ConsultaRegistro::nomeOuFalha(TdmA &dm, const QString &texto) const
{
    if (auto linha = porNome(dm, texto))
        return *linha;
    throw Error(QStringLiteral("Não encontrou"));
}

QString LookupBinding::column(const QString &suffix) const
{
    return (prefix.isEmpty() ? table : prefix) + QLatin1Char('_') + suffix;
}

QStringList LookupBinding::typedColumns() const
{
    QStringList c{column(QStringLiteral("CODIGO"))};
    if (ownNumber)
        c << column(QStringLiteral("CODIGOF"));
    return c << column(QStringLiteral("NOME"));
}

QList<QPair<QString, QString>> LookupBinding::copyPairs() const
{
    QList<QPair<QString, QString>> pares{{column(QStringLiteral("ID")), QStringLiteral("ID")},
                                         {column(QStringLiteral("CODIGO")), QStringLiteral("CODIGO")}};
    if (ownNumber)
        pares.append({column(QStringLiteral("CODIGOF")), QStringLiteral("CODIGOF")});
    pares.append({column(QStringLiteral("NOME")), QStringLiteral("NOME")});
    return pares;
}

void consultarReferencia(TdmA &dm, DataSet &cds, const LookupBinding &b, LookupBy by, const QString &text,
                         RememberedLookups *remembered)
{
    // A disabled binding returns before any query or write.
    if (b.enabled && !b.enabled(cds))
        return;

    // The select list mirrors copyPairs plus extra, so every register column that the writes and
    // hooks read is present in the found row.
    QStringList colunas{QStringLiteral("ID"), QStringLiteral("CODIGO")};
    if (b.ownNumber)
        colunas << QStringLiteral("CODIGOF");
    colunas << QStringLiteral("NOME") << b.extra;
    const ConsultaRegistro consulta(b.table, colunas.join(QStringLiteral(", ")));

    std::optional<QVariantMap> linha;
    switch (by) {
    case LookupBy::Code:
        linha = consulta.porCodigo(dm, text, QStringLiteral("CODIGO"), remembered);
        break;
    case LookupBy::OwnNumber:
        linha = consulta.porCodigo(dm, text, QStringLiteral("CODIGOF"), remembered);
        break;
    case LookupBy::Name:
        linha = consulta.porNome(dm, text);
        break;
    }

    // A miss leaves no half reference: the key, codes and name go together.
    if (!linha) {
        for (const auto &[coluna, origem] : b.copyPairs())
            cds.fieldByName(coluna).clear();
        return;
    }

    // Everything that can refuse runs before the first write, so a refusal changes nothing.
    if (b.accept)
        b.accept(*linha);
    QVariantMap valores = *linha;
    // A name hit keeps the register's CODIGO; a code hit stores the typed text instead, parsed to
    // the field's type.
    if (by != LookupBy::Name) {
        // a code takes the number typed ("007" stores 7), converted as the field converts text
        const QString campo = by == LookupBy::Code ? QStringLiteral("CODIGO") : QStringLiteral("CODIGOF");
        valores.insert(campo, parseFieldText(text, cds.fieldByName(b.column(campo)).type()));
    }
    // ID, codes and name are each written from the found row's register column that they map to.
    for (const auto &[coluna, origem] : b.copyPairs())
        cds.fieldByName(coluna).setValue(valores.value(origem));
    if (b.complete)
        b.complete(cds, *linha);
}

void LigarConsultaRegistro(DataSet &cds, const LookupBinding &b, TdmA *dm)
{
    const auto ligar = [&cds, &b, dm](const QString &coluna, LookupBy by) {
        cds.fieldByName(coluna).setText = [b, dm, by](Field &campo, const QString &texto) {
            // A null dm is resolved each time text is typed, not at binding, so dmA is read when
            // the text arrives; these handlers pass no cache.
            consultarReferencia(dm ? *dm : *dmA, *campo.dataSet(), b, by, texto);
        };
    };
    ligar(b.column(QStringLiteral("CODIGO")), LookupBy::Code);
    if (b.ownNumber)
        ligar(b.column(QStringLiteral("CODIGOF")), LookupBy::OwnNumber);
    ligar(b.column(QStringLiteral("NOME")), LookupBy::Name);
}

void LigarConsultaRegistro(DataSet &cds, const QString &tabela, const QString &prefixo)
{
    LookupBinding b;
    b.table = tabela;
    b.prefix = prefixo;
    // No enabled, accept or complete hook and no own number, so only ID, CODIGO and NOME are
    // filled.
    LigarConsultaRegistro(cds, b);
}

} // namespace velto
