#include "stock/returncallbulk.h"

#include "common/messages.h"
#include "data/firebird/keybatches.h"
#include "data/firebird/connection.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/firebird/unitofwork.h"
#include "data/tdma/returncallitemfields.h"
#include "data/tdma/tdma.h"

#include <QProgressDialog>
#include <QScopeGuard>
#include <QHash>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace velto::returncall {

namespace {

bool totalRecall(const ReturnCallItemFields &item)
{
    return item.TIPO_RECOLHIMENTO.asString() == QLatin1String("T");
}

// The places of the item's own figures a command works from and writes: REMESSA, ENCALHE, VENDA.
std::vector<int> itemFigures(const ReturnCallItemFields &item)
{
    return {item.REMESSA.index(), item.ENCALHE.index(), item.VENDA.index()};
}

using RowValues = std::vector<std::pair<int, QVariant>>;

// The item's figures of every listed row as the list shows them when a command starts, put
// back when an attempt is rolled back: its rows were edited, and merged when its write went
// through before the commit failed, so nothing of it stays in memory.
class ListedFigures
{
public:
    explicit ListedFigures(const ReturnCallItemFields &item) : m_cds(item.dataSet)
    {
        DataSet &cds = item.dataSet;
        const std::vector<int> fields = itemFigures(item);
        m_rows.reserve(std::size_t(cds.recordCount()));
        for (int pos = 0; pos < cds.rowCount(); ++pos) {
            const RowId row = cds.rowAt(pos);
            if (row == NoBookmark)
                continue;
            RowValues values;
            for (const int f : fields)
                values.emplace_back(f, cds.rowValue(row, f));
            m_rows.emplace_back(row, std::move(values));
        }
    }

    void putBack()
    {
        m_cds.disableControls();
        const auto enable = qScopeGuard([this] { m_cds.enableControls(); });
        m_cds.cancelUpdates();
        for (const auto &[row, values] : m_rows)
            m_cds.refreshRow(row, values);
    }

private:
    DataSet &m_cds;
    std::vector<std::pair<RowId, RowValues>> m_rows;
};

// What an attempt works from, read in its transaction before anything is written: each listed
// item's figures as stored, put into the list (another workstation may have changed them
// since it was read) without counting as changes; and what the item's edition has sold and
// not settled once every listed row is zeroed: its VENDA - PAGO with the copies the listed
// items hold settled given back (the edition's figures follow the stored rows). Each row
// settled takes its copies off its edition's figure, so the next row of that edition sees
// what is left.
class StoredItems
{
public:
    StoredItems(fb::Connection &connection, fb::Transaction &transaction, const ReturnCallItemFields &item)
    {
        DataSet &cds = item.dataSet;
        const int id = item.ID.index();
        const std::vector<int> fields = itemFigures(item);
        QVariantList ids;
        QHash<qint64, RowId> rowOf;
        for (int pos = 0; pos < cds.rowCount(); ++pos) {
            const RowId row = cds.rowAt(pos);
            if (row == NoBookmark)
                continue;
            ids << cds.rowValue(row, id);
            rowOf.insert(ids.constLast().toLongLong(), row);
        }
        if (ids.isEmpty())
            return;
        constexpr int kBatch = 200;
        cds.disableControls();
        const auto enable = qScopeGuard([&cds] { cds.enableControls(); });
        const auto text = [](const QString &marks, int) {
            return QStringLiteral("SELECT I.ID, I.EDICAO_ID, I.REMESSA, I.ENCALHE, I.VENDA, E.VENDA - E.PAGO FROM CE_ITEM I "
                                  "JOIN EDICAO E ON E.ID = I.EDICAO_ID WHERE I.ID IN (%1)")
                .arg(marks);
        };
        fb::forEachKeyBatch(connection, ids, kBatch, {}, text, [&](fb::Statement &st, qsizetype) {
            fb::QueryResult r;
            st.fetch(transaction, r);
            for (const QVariantList &l : std::as_const(r.rows)) {
                const qint64 item = l.at(0).toLongLong();
                const qint64 edition = l.at(1).toLongLong();
                if (m_editionOf.contains(item))
                    continue;   // the last batch repeats its last key
                m_editionOf.insert(item, edition);
                if (!m_unsettled.contains(edition))
                    m_unsettled.insert(edition, l.at(5).toLongLong());
                m_unsettled[edition] += l.at(4).toLongLong();

                const RowId row = rowOf.value(item);
                RowValues stored;
                for (std::size_t f = 0; f < fields.size(); ++f)
                    if (cds.rowValue(row, fields[f]).toLongLong() != l.at(qsizetype(f) + 2).toLongLong())
                        stored.emplace_back(fields[f], l.at(qsizetype(f) + 2));
                if (!stored.empty())
                    cds.refreshRow(row, stored);
            }
        });
    }

    // The unsettled sales the item's edition has left; none when the item or its edition is gone.
    std::optional<qint64> unsettled(qint64 item) const
    {
        const auto e = m_editionOf.constFind(item);
        if (e == m_editionOf.constEnd())
            return std::nullopt;
        return m_unsettled.value(*e);
    }

    void settle(qint64 item, qint64 sold)
    {
        const auto e = m_editionOf.constFind(item);
        if (e != m_editionOf.constEnd())
            m_unsettled[*e] -= sold;
    }

private:
    QHash<qint64, qint64> m_editionOf;   // item -> its edition, as stored
    QHash<qint64, qint64> m_unsettled;   // edition -> sold and not settled
};

// One attempt of a command, in the transaction of its unit of work: the rows are posted in the
// list and written by the items' provider once, after every pass; the unit commits them, or
// rolls them back and runs a new attempt or gives up.
class Attempt
{
public:
    Attempt(TdmA &dm, fb::Transaction &transaction, const ReturnCallItemFields &item)
        : m_dm(dm), m_item(item), m_transaction(transaction), m_stored(dm.sqlcPrincipal, transaction, item)
    {
    }

    StoredItems &stored() { return m_stored; }
    const ReturnCallItemFields &item() const { return m_item; }

    // The current row is edited, changed by `assign` and posted; it is written by write().
    void change(const std::function<void(const ReturnCallItemFields &)> &assign)
    {
        m_item.dataSet.edit();
        assign(m_item);
        m_item.dataSet.post();
    }

    void write() { m_dm.provedor(m_item.dataSet).apply(m_item.dataSet, m_transaction); }

private:
    TdmA &m_dm;
    const ReturnCallItemFields &m_item;
    fb::Transaction &m_transaction;
    StoredItems m_stored;
};

// What a command does to the current row.
using Pass = std::function<void(Attempt &)>;

// One row of "Zerar Encalhe Venda": both to 0, in this order, through the validators.
void zeroBoth(Attempt &attempt)
{
    attempt.change([](const ReturnCallItemFields &item) {
        item.ENCALHE.setValue(0);
        item.VENDA.setValue(0);
    });
}

// Runs `passes` over every row, each over the list as the pass before left it, and writes the
// rows, all in one unit of work: a conflict with another workstation rolls the attempt back
// and runs it again from the list as it was and the figures as stored then, within the unit's
// time. Any failure that ends it leaves every row as it was, in the list and stored, and goes
// on to the caller (a conflict past that time in the unit's own Portuguese words).
void settle(QWidget *parent, const QString &caption, const QList<Pass> &passes)
{
    TdmA &dm = *dmA;
    DataSet &cds = dm.cdsCEItem;
    if (!cds.isActive() || cds.isEmpty())
        return;
    if (!messages().confirm(caption, caption + QLatin1Char('?')))
        return;

    // What the user left unsaved goes first, so a failure below undoes this command only.
    cds.checkBrowseMode();
    if (cds.changeCount() > 0)
        dm.Aplicar(cds);

    // the item's fields, found once for every row of every pass
    const ReturnCallItemFields item(cds);
    const QVariant currentId = item.ID.value();
    ListedFigures listed(item);
    // each row is written by the attempt, not by the save after each post
    DataSet::Hook save = std::exchange(cds.afterPost, nullptr);
    const auto rebind = qScopeGuard([&] { cds.afterPost = save; });

    QProgressDialog progress(caption, QString(), 0, cds.recordCount() * int(passes.size()) + 1, parent);
    progress.setWindowTitle(caption);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);

    int attempts = 0;
    try {
        fb::runUnitOfWork(dm.sqlcPrincipal, [&](fb::Transaction &transaction) {
            if (attempts++ > 0)
                listed.putBack();
            int done = 0;
            progress.setValue(0);
            Attempt attempt(dm, transaction, item);
            for (const Pass &pass : passes) {
                dm.ForEach(cds, [&] {
                    pass(attempt);
                    if (++done % 50 == 0)
                        progress.setValue(done);
                });
            }
            progress.setValue(done);
            attempt.write();
        });
    } catch (...) {
        // the unit's transaction is rolled back by now; the list follows it
        try {
            if (cds.isEditing())
                cds.cancel();
            listed.putBack();
            if (!currentId.isNull())
                cds.locate(QStringLiteral("ID"), {currentId});
        } catch (...) {
            // the command's own failure says more
        }
        throw;
    }
    progress.setValue(progress.maximum());
}

} // namespace

void zeroReturns(QWidget *parent)
{
    settle(parent, QStringLiteral("Zerar Encalhe"), {[](Attempt &attempt) {
               attempt.change([](const ReturnCallItemFields &item) {
                   if (!totalRecall(item))
                       return;
                   item.ENCALHE.setValue(0);
                   item.VENDA.setValue(item.REMESSA.value());
               });
           }});
}

void zeroSales(QWidget *parent)
{
    settle(parent, QStringLiteral("Zerar Venda"), {[](Attempt &attempt) {
               attempt.change([](const ReturnCallItemFields &item) {
                   if (!totalRecall(item))
                       return;
                   item.ENCALHE.setValue(item.REMESSA.value());
                   item.VENDA.setValue(0);
               });
           }});
}

void zeroReturnsAndSales(QWidget *parent)
{
    settle(parent, QStringLiteral("Zerar Encalhe Venda"), {zeroBoth});
}

void updateReturnsAndSales(QWidget *parent)
{
    // Nothing is written before every row is settled: each edition's unsettled sales are read
    // once per attempt, before its first write, and settled in memory row by row, as the
    // database would see them with every row zeroed and the rows before this one settled.
    const Pass update = [](Attempt &attempt) {
        const qint64 id = attempt.item().ID.asInteger();
        const std::optional<qint64> unsettled = attempt.stored().unsettled(id);
        if (!unsettled)
            return;   // the edition is gone: the row stays as the first pass left it
        qint64 sold = 0;
        attempt.change([&](const ReturnCallItemFields &item) {
            const qint64 remessa = item.REMESSA.asInteger();
            item.VENDA.setValue(remessa < *unsettled ? remessa : *unsettled);
            if (item.TIPO_RECOLHIMENTO.asString() == QLatin1String("P"))
                item.ENCALHE.setValue(0);
            sold = item.VENDA.asInteger();
        });
        attempt.stored().settle(id, sold);
    };
    settle(parent, QStringLiteral("Atualizar Encalhe Venda"), {zeroBoth, update});
}

} // namespace velto::returncall
