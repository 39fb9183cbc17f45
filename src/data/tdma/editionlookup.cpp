/*
 * Finds, for each staged line of supplier code, product number and edition number, every matching
 * edition row, along with the columns the item's edition lookup reads, many lines per statement.
 * The list of (item field, source expression) pairs is built once and shared by everything below.
 * statementText selects from it, the constructor resolves the same fields of cdsCEItem in the same
 * order, and fill hands a batch's values to TdmA::fillEditionHit against those fields. read splits
 * the lines into statements, binds three parameters per line and files each row under its line by
 * the place number the row carries first.
 */
#include "data/tdma/editionlookup.h"

#include "data/dataset/dataset.h"
#include "data/firebird/keybatches.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/tdma/tdma.h"

#include <QStringList>

#include <algorithm>

namespace velto {

namespace dm {

const QList<QPair<QString, QString>> &editionLookupColumns()
{
    // Built on the first call and kept. It has 34 pairs: the edition's key, code and number, nine
    // edition columns, six of the product, then sixteen of the registers.
    static const QList<QPair<QString, QString>> columns = [] {
        QList<QPair<QString, QString>> c{
            {"EDICAO_ID", "E.ID"},
            {"EDICAO_CODIGO", "E.CODIGO"},
            {"EDICAO_CODIGOF", "E.CODIGOF"},
        };
        for (const char *e : {"TITULO_CAPA", "EDICAO_CAPA", "CODIGO_BARRAS", "ISBN", "PRECO", "LANCAMENTO",
                              "RECOLHIMENTO", "CAPA", "OBSERVACAO"})
            c.append({QLatin1String(e), QStringLiteral("E.") + QLatin1String(e)});
        for (const char *p : {"ID", "CODIGO", "CODIGOF", "NOME"})
            c.append({QStringLiteral("PRODUTO_") + QLatin1String(p), QStringLiteral("P.") + QLatin1String(p)});
        c.append(qMakePair(QStringLiteral("DESCONTO"), QStringLiteral("P.DESCONTO")));
        c.append(qMakePair(QStringLiteral("LOCALIZACAO"), QStringLiteral("P.LOCALIZACAO")));
        const QList<QPair<QString, QStringList>> registers{
            {"FORNECEDOR F", {"ID", "CODIGO", "CODIGOF", "NOME"}},
            {"EDITORA D", {"ID", "CODIGO", "NOME"}},
            {"AUTOR U", {"ID", "CODIGO", "NOME"}},
            {"ASSUNTO A", {"ID", "CODIGO", "NOME"}},
            {"GRUPO G", {"ID", "CODIGO", "NOME"}},
        };
        // A register's first word names the field and its alias names the source, so "EDITORA D"
        // with NOME gives ("EDITORA_NOME", "D.NOME").
        for (const auto &[table, fields] : registers)
            for (const QString &field : fields)
                c.append({table.section(' ', 0, 0) + '_' + field, table.section(' ', 1) + '.' + field});
        return c;
    }();
    return columns;
}

const QString &editionLookupTail()
{
    static const QString tail = QStringLiteral("E.TIPO_RECOLHIMENTO TIPO_RECOLHIMENTO, E.REMESSA E_REMESSA, "
                                               "E.ENCALHE E_ENCALHE, E.VENDA E_VENDA, E.PAGO E_PAGO");
    return tail;
}

} // namespace dm

namespace {

// Where EDICAO_ID and EDICAO_CODIGO stand among the lookup's columns.
constexpr int kIdColumn = 0;
constexpr int kCodeColumn = 1;

} // namespace

ImportedEditions::ImportedEditions(TdmA &dm) : m_dm(dm)
{
    // These are in the same order as the selected columns, so the i-th field matches the i-th
    // value of a batch's found. TIPO_RECOLHIMENTO, the first of the tail, closes the list, and the
    // four figures after it get no field.
    for (const auto &[field, source] : dm::editionLookupColumns())
        m_fields.push_back(&dm.cdsCEItem.fieldByName(field));
    m_fields.push_back(&dm.cdsCEItem.fieldByName(QStringLiteral("TIPO_RECOLHIMENTO")));
}

QString ImportedEditions::statementText(int lines)
{
    // The lines' numbers stand first, as a stream of their own, and the tables follow by
    // outer joins, which keep that order whatever the index statistics say: the supplier by
    // its code, its product by number, the product's batches of the edition's number, then the
    // registers by key. Every key followed is required and checked by the database, so they find
    // what the lookup's inner joins find.
    QStringList numbers;
    // With lines = 2 the stream is "SELECT 0 L, ... :F0 ..., :P0 ..., :E0 ... UNION ALL SELECT 1
    // L, ...". The parameters run F, P, E per line, which is the order read binds them in.
    for (int i = 0; i < lines; ++i)
        numbers << QStringLiteral("SELECT %1 L, CAST(:F%1 AS INTEGER) F, CAST(:P%1 AS INTEGER) P, "
                                  "CAST(:E%1 AS INTEGER) E FROM RDB$DATABASE")
                       .arg(i);
    QStringList selected{QStringLiteral("K.L")};
    for (const auto &[field, source] : dm::editionLookupColumns())
        selected << source + QLatin1Char(' ') + field;
    selected << dm::editionLookupTail();
    // A line with no matching edition is left with a null E.ID and is dropped by the WHERE.
    // Sorting by L, then E.CODIGO, gives each line's batches in code order.
    return QStringLiteral("SELECT ") + selected.join(QStringLiteral(", ")) + QStringLiteral(" FROM (")
           + numbers.join(QStringLiteral(" UNION ALL "))
           + QStringLiteral(") K "
                            "LEFT JOIN FORNECEDOR F ON F.CODIGO = K.F "
                            "LEFT JOIN PRODUTO P ON P.FORNECEDOR_ID = F.ID AND P.CODIGOF = K.P "
                            "LEFT JOIN EDICAO E ON E.PRODUTO_ID = P.ID AND E.CODIGOF = K.E "
                            "LEFT JOIN EDITORA D ON D.ID = P.EDITORA_ID "
                            "LEFT JOIN AUTOR U ON U.ID = P.AUTOR_ID "
                            "LEFT JOIN ASSUNTO A ON A.ID = P.ASSUNTO_ID "
                            "LEFT JOIN GRUPO G ON G.ID = P.GRUPO_ID "
                            "WHERE E.ID IS NOT NULL "
                            "ORDER BY K.L, E.CODIGO");
}

std::vector<std::vector<ImportedEditions::Batch>> ImportedEditions::read(fb::Transaction &transaction,
                                                                         const std::vector<Numbers> &lines) const
{
    std::vector<std::vector<Batch>> batches(lines.size());
    const qsizetype count = qsizetype(lines.size());
    for (qsizetype first = 0; first < count;) {
        // a few statement sizes only, each prepared once; the places past the lines match nothing
        const int size = fb::keyBatchSize(count - first, kLines);
        const fb::PreparedStatement statement = m_dm.prepared(statementText(size));
        QVariantList values;
        values.reserve(3 * size);
        for (qsizetype i = first; i < first + size; ++i) {
            const Numbers none;
            // Padding places take null numbers, which no equality join matches, so they yield no
            // rows.
            const Numbers &l = i < count ? lines[std::size_t(i)] : none;
            values << l.fornecedorCodigo << l.produtoCodigof << l.edicaoCodigof;
        }
        statement->setValues(std::move(values));
        fb::QueryResult r;
        statement->fetch(transaction, r);
        for (QVariantList &row : r.rows) {
            Batch b;
            // Skips the leading K.L, so found holds the lookup columns followed by the tail.
            b.found.assign(std::make_move_iterator(row.begin() + 1), std::make_move_iterator(row.end()));
            b.id = b.found[kIdColumn].toLongLong();
            b.code = b.found[kCodeColumn].toLongLong();
            batches[std::size_t(first + row.first().toLongLong())].push_back(std::move(b));
        }
        first += size;
    }
    return batches;
}

void ImportedEditions::fill(const Batch &batch) const
{
    m_dm.fillEditionHit(m_fields, batch.found);
}

} // namespace velto
