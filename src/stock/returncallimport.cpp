#include "stock/returncallimport.h"

#include "common/abort.h"
#include "common/error.h"
#include "data/dataset/dataset.h"
#include "data/dataset/provider.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/firebird/unitofwork.h"
#include "data/tdma/freecode.h"
#include "data/tdma/returncallitemfields.h"
#include "data/tdma/tdma.h"
#include "stock/stagedrows.h"

#include <QScopeGuard>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace velto::returncallimport {

namespace {

// The batches of an edition: every edition row of the supplier, product number and edition
// number (its code and key), in the order of their codes.
const QString kBatches = QStringLiteral(
    "SELECT E.CODIGO, E.ID "
    "FROM EDICAO E "
    "JOIN PRODUTO P ON (P.ID = E.PRODUTO_ID) "
    "JOIN FORNECEDOR F ON (F.ID = P.FORNECEDOR_ID) "
    "WHERE F.CODIGO = :FORNECEDOR_CODIGO AND P.CODIGOF = :PRODUTO_CODIGOF AND E.CODIGOF = :EDICAO_CODIGOF "
    "ORDER BY E.CODIGO");

QString messageOf(const std::exception &e)
{
    if (const auto *error = dynamic_cast<const Error *>(&e))
        return error->message();
    return QString::fromUtf8(e.what());
}

// The staged columns the check and the write read, found once.
struct StagingFields
{
    explicit StagingFields(const DataSet &s)
        : ITEM(s.fieldByName(QLatin1String("ITEM"))),
          ERRO(s.fieldByName(QLatin1String("ERRO"))),
          CE_CODIGOF(s.fieldByName(QLatin1String("CE_CODIGOF"))),
          FORNECEDOR_CODIGO(s.fieldByName(QLatin1String("FORNECEDOR_CODIGO"))),
          PRODUTO_CODIGOF(s.fieldByName(QLatin1String("PRODUTO_CODIGOF"))),
          PRODUTO_NOME(s.fieldByName(QLatin1String("PRODUTO_NOME"))),
          EDICAO_CODIGO(s.fieldByName(QLatin1String("EDICAO_CODIGO"))),
          EDICAO_CODIGOF(s.fieldByName(QLatin1String("EDICAO_CODIGOF"))),
          TIPO_RECOLHIMENTO(s.fieldByName(QLatin1String("TIPO_RECOLHIMENTO"))),
          TITULO_CAPA(s.fieldByName(QLatin1String("TITULO_CAPA"))),
          CODIGO_BARRAS(s.fieldByName(QLatin1String("CODIGO_BARRAS"))),
          CAPA(s.fieldByName(QLatin1String("CAPA"))),
          REMESSA(s.fieldByName(QLatin1String("REMESSA"))),
          PRECO(s.fieldByName(QLatin1String("PRECO"))),
          DESCONTO(s.fieldByName(QLatin1String("DESCONTO")))
    {
    }

    Field &ITEM, &ERRO, &CE_CODIGOF, &FORNECEDOR_CODIGO, &PRODUTO_CODIGOF, &PRODUTO_NOME, &EDICAO_CODIGO,
        &EDICAO_CODIGOF, &TIPO_RECOLHIMENTO, &TITULO_CAPA, &CODIGO_BARRAS, &CAPA, &REMESSA, &PRECO, &DESCONTO;
};

using StagedRow = stagedrows::Row;

// A staged row the write leaves out: its edition was not found, or its ERRO says why.
bool leftOut(const StagedRow &row, const StagingFields &s)
{
    return row.integer(s.EDICAO_CODIGO) == 0 || !row.text(s.ERRO).isEmpty();
}

// An edition row of a staged row: its code and key.
struct Batch
{
    qint64 code = 0;
    qint64 id = 0;
};

QList<Batch> batchesOf(fb::Statement &batchQuery, fb::Transaction &t, const StagedRow &row, const StagingFields &s)
{
    batchQuery.setValues({row.value(s.FORNECEDOR_CODIGO), row.value(s.PRODUTO_CODIGOF), row.value(s.EDICAO_CODIGOF)});
    fb::QueryResult r;
    batchQuery.fetch(t, r);
    QList<Batch> batches;
    for (const QVariantList &found : r.rows)
        batches << Batch{found.value(0).toLongLong(), found.value(1).toLongLong()};
    return batches;
}

// The items an attempt of the write put into the list: each is merged as it is written, so
// when the unit of work rolls the attempt back they are taken out again, with the row being
// filled and the one waiting for its write.
class AttemptRows
{
public:
    explicit AttemptRows(DataSet &cds) : m_cds(cds) {}
    void written(RowId row) { m_rows.push_back(row); }
    void undo()
    {
        if (m_cds.isEditing())
            m_cds.cancel();
        m_cds.cancelUpdates();
        m_cds.forgetRows(m_rows);
        m_rows.clear();
    }

private:
    DataSet &m_cds;
    std::vector<RowId> m_rows;
};

// One attempt of the write, in the transaction of the unit of work: the editions held, the
// header, then item after item; an item the rules or the database refuse is undone alone,
// back to the savepoint before it.
class ItemWriter
{
public:
    ItemWriter(TdmA &dm, fb::Transaction &t, AttemptRows &rows, const ReturnCallItemFields &item,
               const StagingFields &staged)
        : m_dm(dm), m_t(t), m_rows(rows), m_item(item), m_staged(staged)
    {
    }

    // The batches of every staged row written, each taking the file's recall kind (the last
    // row's that names it), whether its item is stored or not.
    void holdEditions(const QList<StagedRow> &rows);
    void header(qint32 n, WriteResult &result);
    // The items of the staged row at `index` of holdEditions()'s, one per batch of its edition.
    void write(qsizetype index, const StagedRow &row, WriteResult &result);

private:
    DataSet &cds() { return m_item.dataSet; }
    void fill(const StagedRow &row, qint64 code, bool last, qint32 &sum);
    void store(const StagedRow &row, qint64 code, WriteResult &result);
    void run(const char *sql);

    TdmA &m_dm;
    fb::Transaction &m_t;
    AttemptRows &m_rows;
    const ReturnCallItemFields &m_item;
    const StagingFields &m_staged;
    fb::Statement m_batchQuery{m_dm.sqlcPrincipal, kBatches};
    fb::Statement m_lock{m_dm.sqlcPrincipal, QStringLiteral("SELECT ID FROM EDICAO WHERE ID = :ID WITH LOCK")};
    fb::Statement m_setRecallKind{
        m_dm.sqlcPrincipal,
        QStringLiteral("UPDATE EDICAO SET TIPO_RECOLHIMENTO = :TIPO_RECOLHIMENTO WHERE CODIGO = :CODIGO")};
    QList<QList<Batch>> m_batches;   // of each staged row
    QVariant m_ceId, m_ceCodigo;
    qint32 m_n = 1;
};

void ItemWriter::holdEditions(const QList<StagedRow> &rows)
{
    std::map<qint64, std::pair<qint64, QVariant>> recallKinds;   // by key: code, recall kind
    m_batches.clear();
    for (const StagedRow &row : rows) {
        m_batches << (leftOut(row, m_staged) ? QList<Batch>() : batchesOf(m_batchQuery, m_t, row, m_staged));
        for (const Batch &b : std::as_const(m_batches.constLast()))
            recallKinds[b.id] = {b.code, row.value(m_staged.TIPO_RECOLHIMENTO)};
    }
    // Every edition is held before anything else, in the order of the keys, as a sale takes
    // them, so neither waits for an edition the other holds while holding one it needs. A lock
    // taken explicitly waits for a sale in flight and then holds the edition as that sale left
    // it, where an update would fail on it; held, the edition's figures the items are filled
    // from stay as read until the commit, and no sale of it is left out of them.
    for (auto it = recallKinds.cbegin(); it != recallKinds.cend(); ++it) {
        m_lock.setValues({it->first});
        fb::QueryResult locked;
        m_lock.fetch(m_t, locked);
        const auto &[code, kind] = it->second;
        m_setRecallKind.setValues({kind, code});
        m_setRecallKind.execute(m_t);
    }
}

void ItemWriter::run(const char *sql)
{
    m_dm.prepared(QLatin1String(sql))->execute(m_t);
}

void ItemWriter::header(qint32 n, WriteResult &result)
{
    m_n = n;
    // the highest code plus one, taken in this transaction; another workstation's import that
    // stores it first makes this one take the next free code
    fb::Statement next(m_dm.sqlcPrincipal, QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM CE"));
    fb::QueryResult code;
    next.fetch(m_t, code);
    fb::Statement insert(m_dm.sqlcPrincipal,
                         QStringLiteral("INSERT INTO CE (CODIGO, CODIGOF) VALUES (:CODIGO, :CODIGOF) RETURNING ID"));
    insert.setValues({code.rows.first().first(), n});
    dm::insertWithFreeCode(m_t, QStringLiteral("CE"), insert, 0);
    // read back by the key the insert returned: another header of the same number and day,
    // from this workstation or another, is never taken for this one
    fb::Statement readBack(m_dm.sqlcPrincipal, QStringLiteral("SELECT ID, CODIGO FROM CE WHERE ID = :ID"));
    readBack.setValues({insert.returned().value(0)});
    fb::QueryResult r;
    readBack.fetch(m_t, r);
    if (r.rows.isEmpty())
        throw Error(QStringLiteral("Não encontrou chamada encalhe: %1").arg(n));
    m_ceId = r.rows.first().value(0);
    m_ceCodigo = r.rows.first().value(1);
    result.ceId = m_ceId.toLongLong();
    result.ceCodigo = m_ceCodigo.toLongLong();
    result.ceCodigof = n;
}

void ItemWriter::fill(const StagedRow &row, qint64 code, bool last, qint32 &sum)
{
    const ReturnCallItemFields &f = m_item;
    const StagingFields &s = m_staged;
    cds().append();
    f.CE_ID.setValue(m_ceId);
    f.CE_CODIGO.setValue(m_ceCodigo);
    f.CE_CODIGOF.setValue(m_n);
    // read in the attempt's transaction: an earlier batch of the edition counts for the prefill
    m_dm.lookUpImportedEdition(f.EDICAO_CODIGO, QString::number(code), m_t);
    f.ITEM.setValue(row.value(s.ITEM));
    f.TIPO_RECOLHIMENTO.setValue(row.value(s.TIPO_RECOLHIMENTO));
    for (const auto &[item, staged] : {std::pair<Field &, Field &>{f.TITULO_CAPA, s.TITULO_CAPA},
                                       {f.CODIGO_BARRAS, s.CODIGO_BARRAS}, {f.CAPA, s.CAPA}})
        if (item.asString().isEmpty())
            item.setValue(row.value(staged));

    sum += qint32(f.REMESSA.asInteger());
    const qint32 remessa = row.integer(s.REMESSA);
    const Money preco = row.value(s.PRECO).value<Money>();
    const Money desconto = row.value(s.DESCONTO).value<Money>();
    QString mismatch;
    if (last && remessa != sum)
        mismatch = QStringLiteral("Remessa: %1").arg(remessa);
    if (f.PRECO.asMoney().raw() != preco.raw())
        mismatch += QStringLiteral(" Preço: ") + preco.format(u",##0.00");
    if (f.DESCONTO.asMoney().raw() != desconto.raw())
        mismatch += QStringLiteral(" Desconto: ") + desconto.format(u",##0.00");
    f.ERRO.setValue(mismatch.isEmpty() ? QVariant() : QVariant(mismatch));
    // a partial recall returns nothing by itself
    if (f.TIPO_RECOLHIMENTO.asString() == QLatin1String("P"))
        f.ENCALHE.setValue(0);
}

void ItemWriter::store(const StagedRow &row, qint64 code, WriteResult &result)
{
    const auto leaveOut = [&](const QString &reason) {
        result.failed << FailedBatch{row.item, code, reason};
    };
    try {
        cds().post();   // keys and the required check; the item is not written yet
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        if (cds().isEditing())
            cds().cancel();
        leaveOut(messageOf(e));
        return;
    }

    run("SAVEPOINT ITEM_IMPORTADO");
    const RowId posted = cds().bookmark();
    ApplyContext refusal;
    QString reason;
    try {
        if (m_dm.provedor(cds()).apply(cds(), m_t, &refusal) == 0) {
            m_rows.written(posted);
            ++result.written;
            return;
        }
    } catch (const Error &e) {
        // the item refused is left out, in the data module's words; anything else ends the attempt
        if (refusal.refusedRow == NoBookmark)
            throw;
        reason = e.message();
    }
    run("ROLLBACK TO SAVEPOINT ITEM_IMPORTADO");
    cds().cancelUpdates();
    leaveOut(reason);
}

void ItemWriter::write(qsizetype index, const StagedRow &row, WriteResult &result)
{
    const QList<Batch> &batches = m_batches.at(index);
    qint32 sum = 0;
    for (qsizetype i = 0; i < batches.size(); ++i) {
        fill(row, batches.at(i).code, i == batches.size() - 1, sum);
        store(row, batches.at(i).code, result);
    }
}

} // namespace

void prepareStaging(DataSet &staging)
{
    stagedrows::prepare(staging, distributor::ReturnCallStagingLayout);
}

void stageRows(DataSet &staging, const QList<distributor::ReturnCallStagingRow> &rows)
{
    stagedrows::append(staging, rows);
}

void VerificarImportacao(TdmA &dm, DataSet &staging, const Progress &progress)
{
    fb::Transaction reading(dm.sqlcPrincipal, fb::Transaction::Access::ReadOnly);
    fb::Statement batchQuery(dm.sqlcPrincipal, kBatches);
    const StagingFields s(staging);

    staging.disableControls();
    const auto enable = qScopeGuard([&] { staging.enableControls(); });
    for (staging.first(); !staging.eof(); staging.next()) {
        if (progress)
            progress(QStringLiteral("Verificar ") + s.PRODUTO_NOME.asString());
        batchQuery.setValues({s.FORNECEDOR_CODIGO.value(), s.PRODUTO_CODIGOF.value(), s.EDICAO_CODIGOF.value()});
        fb::QueryResult r;
        batchQuery.fetch(reading, r);
        QString problems = stagedrows::valueProblems(staging);
        staging.edit();
        if (!r.rows.isEmpty()) {
            s.EDICAO_CODIGO.setValue(r.rows.first().value(0));
        } else {
            s.EDICAO_CODIGO.setValue(0);
            problems = QStringLiteral("Edição não encontrada")
                       + (problems.isEmpty() ? QString() : QStringLiteral("; ") + problems);
        }
        s.ERRO.setValue(problems.isEmpty() ? QVariant() : QVariant(problems.left(stagedrows::ErrorSize)));
        staging.post();
    }
    reading.commit();
    staging.first();
}

WriteResult GravarImportacao(TdmA &dm, DataSet &staging, const Progress &progress)
{
    DataSet &cds = dm.cdsCEItem;
    if (!cds.isActive())
        dm.Abrir(cds);
    cds.checkBrowseMode();
    if (cds.changeCount() > 0)
        throw Error(QStringLiteral("Aplique ou cancele as alterações pendentes dos itens antes de importar."));

    // the fields of the many rows, found once
    const StagingFields s(staging);
    const ReturnCallItemFields item(cds);
    const QList<StagedRow> rows = stagedrows::rowsByItem(staging, s.ITEM);
    const qint32 first = rows.isEmpty() ? 0 : rows.first().integer(s.CE_CODIGOF);
    const qint32 n = first < 1 ? 1 : first;

    cds.disableControls();
    const auto enable = qScopeGuard([&] { cds.enableControls(); });
    const TdmA::UncheckedQuantities unchecked(dm);
    // the next item's values as they were, unless the write is committed
    TdmA::ItemBatch batch(dm);

    // One unit of work: a conflict with a till or another workstation rolls the attempt back
    // and runs it again, reading the batches, the editions' figures and the header's number
    // anew; past the unit's time the clerk reads its Portuguese message and nothing is written.
    WriteResult result;
    AttemptRows attemptRows(cds);
    try {
        fb::runUnitOfWork(dm.sqlcPrincipal, [&](fb::Transaction &t) {
            attemptRows.undo();   // what an attempt rolled back had put into the list
            // the last item's values an attempt leaves go back with it
            TdmA::ItemBatch attempt(dm);
            ItemWriter writer(dm, t, attemptRows, item, s);
            writer.holdEditions(rows);
            WriteResult done;
            writer.header(n, done);
            for (qsizetype i = 0; i < rows.size(); ++i) {
                const StagedRow &row = rows.at(i);
                if (progress)
                    progress(row.text(s.PRODUTO_NOME));
                if (!leftOut(row, s))
                    writer.write(i, row, done);
            }
            attempt.keep();
            result = done;
        });
    } catch (...) {
        // nothing of it stays: the list shows what it showed
        attemptRows.undo();
        throw;
    }
    batch.keep();
    // the server plans the searches by figures worked out before these rows came
    if (result.written > 0)
        dm.refreshIndexStatisticsInBackground({QStringLiteral("CE"), QStringLiteral("CE_ITEM")});
    return result;
}

QString failedBatchesText(const QList<FailedBatch> &failed)
{
    if (failed.isEmpty())
        return {};
    QStringList lines{QStringLiteral("Itens não gravados:")};
    for (const FailedBatch &f : failed)
        lines << QStringLiteral("Item %1, edição %2: %3").arg(f.item).arg(f.edicaoCodigo).arg(f.reason);
    return lines.join(u'\n');
}

} // namespace velto::returncallimport
