#include "stock/returncallimport.h"

#include "common/abort.h"
#include "common/error.h"
#include "data/dataset/dataset.h"
#include "data/dataset/provider.h"
#include "data/firebird/error.h"
#include "data/firebird/generators.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/firebird/unitofwork.h"
#include "data/tdma/editionlookup.h"
#include "data/tdma/freecode.h"
#include "data/tdma/returncallitemfields.h"
#include "data/tdma/tdma.h"
#include "stock/stagedrows.h"

#include <QScopeGuard>

#include <algorithm>
#include <exception>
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

// An item's own columns, as the write stores them.
const char *const kStoredColumns[] = {"ID", "ITEM", "REMESSA", "ENCALHE", "VENDA", "CE_ID", "EDICAO_ID"};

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

// The items an attempt of the write put into the list: each is appended before it is
// written and merged with the write, so when the unit of work rolls the attempt back they
// are taken out again, written or not.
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

// A batch of a staged row as the write takes it: its edition, and the item the rules filled
// and posted for it before anything was held, its values in the list's field order.
struct PreparedBatch
{
    qsizetype staged = 0;         // its staged row, in ITEM order
    Batch edition;
    bool last = false;            // the last batch of its staged row, where "Remessa: " is said
    std::vector<QVariant> item;   // none: the rules refused it (refusal says why)
    QString differences;          // the file's price and discount where the item's differ
    QString refusal;
};

// What the write does before it holds anything, in one read-only snapshot transaction: every
// staged row's batches in one consistent read (a batch committed after it is not in this
// return call, whichever line names it), the items' keys in one step, and for each batch an
// item filled as the edition lookup fills it and posted by the rules (the file's item number,
// recall kind and texts, the required check), then taken out of the list until the write puts
// it back. The copies the item settles depend on the edition's figures, which tills change:
// they are worked out again under the hold.
class ItemPreparation
{
public:
    ItemPreparation(TdmA &dm, const ReturnCallItemFields &item, const StagingFields &staged, qint32 n)
        : m_dm(dm), m_item(item), m_staged(staged), m_n(n), m_editions(dm)
    {
        m_ceId = fb::nextValue(m_reading, QStringLiteral("SEQ_CE"));
        // the rules want a code; the write takes the one it stores
        m_provisionalCode = dm::nextFreeCode(m_reading, QStringLiteral("CE"));
    }

    qint64 ceId() const { return m_ceId; }
    // The batches of `rows` (in ITEM order) and their items, the rows left out skipped.
    void prepare(const QList<StagedRow> &rows, const Progress &progress, std::vector<PreparedBatch> &batches);

private:
    void fill(const StagedRow &row, const ImportedEditions::Batch &found, qint64 key, PreparedBatch &batch);

    TdmA &m_dm;
    const ReturnCallItemFields &m_item;
    const StagingFields &m_staged;
    const qint32 m_n;
    const ImportedEditions m_editions;
    // one snapshot: the statements of the read and the keys see the database of one moment
    fb::Transaction m_reading{m_dm.sqlcPrincipal, fb::Transaction::Access::Snapshot};
    qint64 m_ceId = 0;
    QVariant m_provisionalCode;
};

void ItemPreparation::prepare(const QList<StagedRow> &rows, const Progress &progress,
                              std::vector<PreparedBatch> &batches)
{
    const StagingFields &s = m_staged;
    std::vector<qsizetype> written;   // the staged rows looked up, by place in `rows`
    std::vector<ImportedEditions::Numbers> numbers;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const StagedRow &row = rows.at(i);
        if (leftOut(row, s))
            continue;
        written.push_back(i);
        numbers.push_back({row.value(s.FORNECEDOR_CODIGO), row.value(s.PRODUTO_CODIGOF), row.value(s.EDICAO_CODIGOF)});
    }
    const std::vector<std::vector<ImportedEditions::Batch>> found = m_editions.read(m_reading, numbers);
    std::size_t count = 0;
    for (const auto &line : found)
        count += line.size();
    // the items' keys in one step; a batch left out leaves its key unused
    qint64 key = count > 0 ? fb::takeValues(m_reading, QStringLiteral("SEQ_CE_ITEM"), qint64(count)) : 0;
    m_reading.commit();   // all read: the items are filled from it
    batches.reserve(count);
    std::size_t next = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const StagedRow &row = rows.at(i);
        if (progress)
            progress(row.text(s.PRODUTO_NOME));
        if (next == written.size() || written[next] != i)
            continue;
        const std::vector<ImportedEditions::Batch> &line = found[next++];
        for (std::size_t b = 0; b < line.size(); ++b) {
            PreparedBatch &prepared = batches.emplace_back();
            prepared.staged = i;
            prepared.edition = Batch{line[b].code, line[b].id};
            prepared.last = b + 1 == line.size();
            fill(row, line[b], key++, prepared);
        }
    }
}

void ItemPreparation::fill(const StagedRow &row, const ImportedEditions::Batch &found, qint64 key,
                           PreparedBatch &batch)
{
    const ReturnCallItemFields &f = m_item;
    const StagingFields &s = m_staged;
    DataSet &cds = f.dataSet;
    cds.append();
    f.CE_ID.setValue(m_ceId);
    f.CE_CODIGO.setValue(m_provisionalCode);
    f.CE_CODIGOF.setValue(m_n);
    m_editions.fill(found);
    f.ID.setValue(key);
    f.ITEM.setValue(row.value(s.ITEM));
    f.TIPO_RECOLHIMENTO.setValue(row.value(s.TIPO_RECOLHIMENTO));
    for (const auto &[item, staged] : {std::pair<Field &, Field &>{f.TITULO_CAPA, s.TITULO_CAPA},
                                       {f.CODIGO_BARRAS, s.CODIGO_BARRAS}, {f.CAPA, s.CAPA}})
        if (item.asString().isEmpty())
            item.setValue(row.value(staged));
    const Money preco = row.value(s.PRECO).value<Money>();
    const Money desconto = row.value(s.DESCONTO).value<Money>();
    if (f.PRECO.asMoney().raw() != preco.raw())
        batch.differences += QStringLiteral(" Preço: ") + preco.format(u",##0.00");
    if (f.DESCONTO.asMoney().raw() != desconto.raw())
        batch.differences += QStringLiteral(" Desconto: ") + desconto.format(u",##0.00");

    try {
        cds.post();   // the required check; the item is written by the write
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        if (cds.isEditing())
            cds.cancel();
        batch.refusal = messageOf(e);
        return;
    }
    const RowId posted = cds.bookmark();
    batch.item.reserve(std::size_t(cds.fieldCount()));
    for (int i = 0; i < cds.fieldCount(); ++i)
        batch.item.push_back(cds.rowValue(posted, i));
    cds.revertRecord();
}

// One attempt of the write, in the transaction of the unit of work, the only part that holds
// the editions tills sell: the header stored first (it may wait for another workstation's
// import that took the same code, and then holds nothing a till needs), then every batch's
// edition held and its figures read, the recall kinds set, and every prepared item put into
// the list with the copies it settles worked out from the figures as held, and stored. An item
// the database refuses is left out alone: the others are put back and written again.
class FinalWrite
{
public:
    FinalWrite(TdmA &dm, fb::Transaction &t, AttemptRows &rows, const ReturnCallItemFields &item,
               const StagingFields &staged, const QList<StagedRow> &stagedRows)
        : m_dm(dm), m_t(t), m_rows(rows), m_item(item), m_staged(staged), m_stagedRows(stagedRows)
    {
    }

    // The header with the next free code, before anything a till sells is held.
    void header(qint64 id, qint32 n, WriteResult &result);
    // The batches' editions held, each taking the file's recall kind (the last row's that names
    // it), whether its item is stored or not.
    void holdEditions(const std::vector<PreparedBatch> &batches);
    // The items of `batches`, those refused by the database listed in `refused` by batch.
    void items(const std::vector<PreparedBatch> &batches, std::map<qsizetype, QString> &refused, WriteResult &result);

private:
    // Every item not refused, put into the list as the write will store it; the list's row of
    // each, by batch.
    std::map<RowId, qsizetype> append(const std::vector<PreparedBatch> &batches, const std::map<qsizetype, QString> &refused);
    // The list's `rows` stored as they stand, many a statement: every round trip to the server
    // is time the editions stay held. False when the database refused one of them (the
    // statements already run stay, for the caller to roll back); a conflict goes on to the
    // unit of work.
    bool store(const std::vector<RowId> &rows);
    void run(const char *sql) { m_dm.prepared(QLatin1String(sql))->execute(m_t); }

    TdmA &m_dm;
    fb::Transaction &m_t;
    AttemptRows &m_rows;
    const ReturnCallItemFields &m_item;
    const StagingFields &m_staged;
    const QList<StagedRow> &m_stagedRows;
    std::map<qint64, TdmA::EditionFigures> m_held;
    qint64 m_ceId = 0;
    QVariant m_ceCodigo;
};

void FinalWrite::holdEditions(const std::vector<PreparedBatch> &batches)
{
    std::map<qint64, std::pair<qint64, QString>> recallKinds;   // by key: code, recall kind
    std::vector<qint64> keys;
    for (const PreparedBatch &b : batches) {
        keys.push_back(b.edition.id);
        recallKinds[b.edition.id] = {b.edition.code, m_stagedRows.at(b.staged).text(m_staged.TIPO_RECOLHIMENTO)};
    }
    // held, the figures the items are worked out from stay as read until the commit, and no
    // sale of them is left out
    m_held = m_dm.holdEditions(m_t, std::move(keys));
    const fb::PreparedStatement setRecallKind = m_dm.prepared(
        QStringLiteral("UPDATE EDICAO SET TIPO_RECOLHIMENTO = :TIPO_RECOLHIMENTO WHERE CODIGO = :CODIGO"));
    for (auto &[id, figures] : m_held) {
        const auto &[code, kind] = recallKinds.at(id);
        if (figures.tipoRecolhimento == kind)
            continue;
        setRecallKind->setValues({kind, code});
        setRecallKind->execute(m_t);
        figures.tipoRecolhimento = kind;
    }
}

void FinalWrite::header(qint64 id, qint32 n, WriteResult &result)
{
    // the highest code plus one, taken in this transaction; another workstation's import that
    // stores it first makes this one take the next free code
    fb::Statement insert(m_dm.sqlcPrincipal,
                         QStringLiteral("INSERT INTO CE (ID, CODIGO, CODIGOF) VALUES (:ID, :CODIGO, :CODIGOF)"));
    insert.setValues({id, dm::nextFreeCode(m_t, QStringLiteral("CE")), n});
    dm::insertWithFreeCode(m_t, QStringLiteral("CE"), insert, 1);
    m_ceCodigo = insert.value(1);
    m_ceId = id;
    result.ceId = id;
    result.ceCodigo = m_ceCodigo.toLongLong();
    result.ceCodigof = n;
}

std::map<RowId, qsizetype> FinalWrite::append(const std::vector<PreparedBatch> &batches,
                                               const std::map<qsizetype, QString> &refused)
{
    const ReturnCallItemFields &f = m_item;
    std::map<qint64, TdmA::EditionFigures> figures = m_held;
    std::map<RowId, qsizetype> appended;
    DataSet::Appender list(f.dataSet, DataSet::Appender::AppendAs::Inserted);
    std::vector<QVariant> values;
    qint64 sum = 0;
    for (qsizetype i = 0; i < qsizetype(batches.size()); ++i) {
        const PreparedBatch &b = batches[std::size_t(i)];
        if (i == 0 || batches[std::size_t(i) - 1].staged != b.staged)
            sum = 0;
        const auto edition = figures.find(b.edition.id);
        TdmA::ItemCopies copies{};
        if (edition != figures.end())
            copies = TdmA::copiesToSettle(edition->second);
        sum += copies.remessa;
        if (b.item.empty() || edition == figures.end() || refused.count(i))
            continue;
        // a partial recall returns nothing by itself
        if (m_stagedRows.at(b.staged).text(m_staged.TIPO_RECOLHIMENTO) == QLatin1String("P"))
            copies.encalhe = 0;
        const qint32 remessa = m_stagedRows.at(b.staged).integer(m_staged.REMESSA);
        const QString mismatch = (b.last && remessa != sum ? QStringLiteral("Remessa: %1").arg(remessa) : QString())
                                 + b.differences;
        values = b.item;
        values[std::size_t(f.REMESSA.index())] = copies.remessa;
        values[std::size_t(f.ENCALHE.index())] = copies.encalhe;
        values[std::size_t(f.VENDA.index())] = copies.venda;
        values[std::size_t(f.ERRO.index())] = mismatch.isEmpty() ? QVariant() : QVariant(mismatch);
        values[std::size_t(f.CE_CODIGO.index())] = m_ceCodigo;
        appended.emplace(list.appendRow(values), i);
        // what the item's triggers do to its edition, for the next item of it
        edition->second.encalhe += copies.encalhe;
        edition->second.pago += copies.venda;
    }
    return appended;
}

// The statement that stores `rows` items, their own columns in kStoredColumns' order: one
// INSERT ... SELECT of the rows' values.
QString storeText(int rows)
{
    QStringList selects;
    for (int r = 0, v = 0; r < rows; ++r) {
        QStringList values;
        for (std::size_t c = 0; c < std::size(kStoredColumns); ++c)
            values << QStringLiteral("CAST(:V%1 AS INTEGER)").arg(v++);
        selects << QStringLiteral("SELECT ") + values.join(QStringLiteral(", ")) + QStringLiteral(" FROM RDB$DATABASE");
    }
    QStringList columns;
    for (const char *c : kStoredColumns)
        columns << QLatin1String(c);
    return QStringLiteral("INSERT INTO CE_ITEM (%1) ").arg(columns.join(QStringLiteral(", ")))
           + selects.join(QStringLiteral(" UNION ALL "));
}

bool FinalWrite::store(const std::vector<RowId> &rows)
{
    constexpr std::size_t kRows = 50;
    DataSet &cds = m_item.dataSet;
    int fields[std::size(kStoredColumns)];
    for (std::size_t c = 0; c < std::size(kStoredColumns); ++c)
        fields[c] = cds.fieldByName(QLatin1String(kStoredColumns[c])).index();
    try {
        for (std::size_t first = 0; first < rows.size(); first += kRows) {
            const std::size_t n = std::min(kRows, rows.size() - first);
            const fb::PreparedStatement insert = m_dm.prepared(storeText(int(n)));
            int v = 0;
            for (std::size_t r = first; r < first + n; ++r)
                for (const int f : fields)
                    insert->setInteger(v++, cds.rowValue(rows[r], f).toLongLong());
            insert->execute(m_t);
        }
    } catch (const fb::Error &e) {
        if (e.isTransient())
            throw;
        return false;
    }
    cds.mergeChangeLog();
    return true;
}

void FinalWrite::items(const std::vector<PreparedBatch> &batches, std::map<qsizetype, QString> &refused,
                       WriteResult &result)
{
    DataSet &cds = m_item.dataSet;
    for (qsizetype i = 0; i < qsizetype(batches.size()); ++i)
        if (!batches[std::size_t(i)].item.empty() && !m_held.count(batches[std::size_t(i)].edition.id))
            refused.emplace(i, QStringLiteral("Edição não encontrada"));
    for (bool inStatements = true;; inStatements = false) {
        run("SAVEPOINT ITENS_IMPORTADOS");
        const std::map<RowId, qsizetype> appended = append(batches, refused);
        std::vector<RowId> rows;
        rows.reserve(appended.size());
        for (const auto &[row, batch] : appended)
            rows.push_back(row);
        // The items go in as they stand, many a statement; only when the database refuses one
        // does the items' provider write them one by one, to find it and leave it out alone.
        bool written = inStatements && store(rows);
        if (!written) {
            run("ROLLBACK TO SAVEPOINT ITENS_IMPORTADOS");
            TdmA::StoredReturnCallHeader refusal;
            refusal.ceId = m_ceId;
            QString reason;
            std::exception_ptr failure;
            try {
                written = m_dm.provedor(cds).apply(cds, m_t, &refusal) == 0;
            } catch (const Error &e) {
                reason = e.message();
                failure = std::current_exception();
            }
            if (!written) {
                // anything but an item refused, in the data module's words, ends the attempt
                if (refusal.refusedRow == NoBookmark || !appended.count(refusal.refusedRow))
                    std::rethrow_exception(failure ? failure : std::make_exception_ptr(Error(reason)));
                run("ROLLBACK TO SAVEPOINT ITENS_IMPORTADOS");
                refused.emplace(appended.at(refusal.refusedRow), reason);
                cds.cancelUpdates();
                continue;
            }
        }
        for (const RowId row : rows)
            m_rows.written(row);
        result.written = int(rows.size());
        return;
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
    // each item is filled field after field: its amounts are worked out once, as it is posted
    cds.setAutoCalcFields(false);
    const auto enable = qScopeGuard([&] {
        cds.setAutoCalcFields(true);
        cds.enableControls();
    });
    const TdmA::UncheckedQuantities unchecked(dm);
    // the next item's values as they were, unless the write is committed
    TdmA::ItemBatch batch(dm);

    WriteResult result;
    std::vector<PreparedBatch> batches;
    qint64 ceId = 0;
    std::map<qsizetype, QString> refused;   // by the database, by batch
    AttemptRows attemptRows(cds);
    try {
        // What needs no lock first, so the tills selling the file's editions wait only for
        // the short write that follows.
        {
            ItemPreparation preparation(dm, item, s, n);
            ceId = preparation.ceId();
            preparation.prepare(rows, progress, batches);
        }

        // One unit of work: a conflict with a till or another workstation rolls the attempt
        // back and runs it again, holding the editions and reading their figures and the
        // header's code anew; past the unit's time the clerk reads its Portuguese message and
        // nothing is written.
        fb::runUnitOfWork(dm.sqlcPrincipal, [&](fb::Transaction &t) {
            attemptRows.undo();   // what an attempt rolled back had put into the list
            refused.clear();
            FinalWrite write(dm, t, attemptRows, item, s, rows);
            WriteResult done;
            write.header(ceId, n, done);
            write.holdEditions(batches);
            write.items(batches, refused, done);
            result = done;
        });
    } catch (...) {
        // nothing of it stays: the list shows what it showed
        attemptRows.undo();
        throw;
    }
    for (qsizetype i = 0; i < qsizetype(batches.size()); ++i) {
        const PreparedBatch &b = batches[std::size_t(i)];
        const auto byDatabase = refused.find(i);
        if (b.item.empty() || byDatabase != refused.end())
            result.failed << FailedBatch{rows.at(b.staged).item, b.edition.code,
                                         b.item.empty() ? b.refusal : byDatabase->second};
    }
    dm.returnCallHeaderStored(ceId, result.ceCodigo);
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
