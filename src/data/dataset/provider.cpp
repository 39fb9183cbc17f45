#include "data/dataset/provider.h"

#include "common/abort.h"
#include "common/money.h"
#include "data/dataset/dataerror.h"
#include "data/dataset/fetchsink.h"
#include "data/firebird/connection.h"
#include "data/firebird/cursor.h"
#include "data/firebird/error.h"
#include "data/firebird/keybatches.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/firebird/unitofwork.h"

#include <QHash>

#include <algorithm>
#include <iterator>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace velto {

namespace {
const QString kNotFound = QStringLiteral("Registro não encontrado ou alterado por outro usuário");

QString writtenName(const Field &f)
{
    return f.def().updateName.isEmpty() ? f.name() : f.def().updateName;
}

// The rows an apply's statements return whole, as the database stored them: kept in the
// fields' own form, in a dataset of their own, until the apply has committed (a failure leaves
// the rows as they were). Each row is read where the client left it, with no value on the way.
class ReturnedRows : public fb::RowSink
{
public:
    // `fields` in the order the statements return them; the key at `keyAt`
    ReturnedRows(const std::vector<const Field *> &fields, int keyAt) : m_keyAt(keyAt)
    {
        for (const Field *f : fields) {
            FieldDef def = f->def();
            def.name = writtenName(*f);
            def.kind = FieldKind::Data;
            m_rows.addField(def);
        }
    }

    // The row the last statement returned has a key: an update or delete found its row.
    bool keyReturned() const { return m_found; }
    RowId last() const { return RowId(m_count - 1); }
    // Writes the k-th row returned over the row rows[k] of `target` (none for NoBookmark), its
    // columns into `fields`; while the statements are still cached. Rows kept raw go there
    // straight.
    void finish(DataSet &target, std::vector<RowId> rows, const std::vector<int> &fields)
    {
        if (m_keep) {
            FetchSink sink(target, std::move(rows), fields);
            m_kept.handTo(sink);
            return;
        }
        m_sink.reset();
        for (std::size_t k = 0; k < rows.size(); ++k)
            if (rows[k] != NoBookmark)
                target.refreshRow(rows[k], m_rows, RowId(k), fields);
    }

    void begin(const QList<fb::Column> &columns) override
    {
        m_found = false;
        if (m_started)
            return;
        m_started = true;
        // rows without blobs are only copied now and read into the fields after the writes
        m_keep = fb::KeptRows::canKeep(columns);
        if (m_keep) {
            m_kept.begin(columns);
            return;
        }
        m_sink.emplace(m_rows, QString());
        m_sink->begin(columns);
    }
    std::span<QVariant> addRow() override { return {}; }   // rows come raw
    bool wantsRawRows() const override { return true; }
    void addRawRow(const fb::RawRow &row) override
    {
        m_found = !row.isNull(m_keyAt);
        if (m_keep)
            m_kept.addRawRow(row);
        else
            m_sink->addRawRow(row);
        ++m_count;
    }

private:
    DataSet m_rows;
    fb::KeptRows m_kept;
    std::optional<FetchSink> m_sink;
    int m_keyAt;
    qsizetype m_count = 0;
    bool m_started = false;
    bool m_keep = false;
    bool m_found = false;
};

} // namespace

QVariant UpdateRecord::value(const QString &field) const
{
    if (m_kind == ChangeKind::Delete)
        return {};
    return m_dataSet.rowValue(m_row, m_dataSet.fieldByName(field).index());
}

QVariant UpdateRecord::oldValue(const QString &field) const
{
    return m_dataSet.rowOldValue(m_row, m_dataSet.fieldByName(field).index());
}

QVariant UpdateRecord::value(QLatin1StringView field) const
{
    if (m_kind == ChangeKind::Delete)
        return {};
    return m_dataSet.rowValue(m_row, m_dataSet.fieldByName(field).index());
}

QVariant UpdateRecord::oldValue(QLatin1StringView field) const
{
    return m_dataSet.rowOldValue(m_row, m_dataSet.fieldByName(field).index());
}

namespace {

// A statement's parameter set to a stored cell in the type the column keeps it: the value
// Column::value gives, without the QVariant.
void setCellParameter(fb::Statement &statement, int index, const Column &column, RowId row)
{
    if (column.isNull(row)) {
        statement.setNull(index);
        return;
    }
    switch (column.type()) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
        statement.setText(index, column.textAt(row));
        return;
    case FieldType::Integer:
    case FieldType::LargeInt:
        statement.setInteger(index, column.intAt(row));
        return;
    case FieldType::Money:
        statement.setMoney(index, Money::fromRaw(column.intAt(row)));
        return;
    case FieldType::Float:
        statement.setDouble(index, column.floatAt(row));
        return;
    case FieldType::Date:
        statement.setDate(index, QDate::fromJulianDay(column.intAt(row)));
        return;
    case FieldType::Boolean:
    case FieldType::Time:
    case FieldType::DateTime:
        break;
    }
    statement.setValue(index, column.value(row));
}

} // namespace

void UpdateRecord::setParameter(fb::Statement &statement, int index, const Field &field) const
{
    Q_ASSERT(field.dataSet() == &m_dataSet);
    if (m_kind == ChangeKind::Delete)
        statement.setNull(index);
    else
        setCellParameter(statement, index, m_dataSet.storedColumn(field.index()), m_row);
}

Provider::Provider(fb::Connection &connection, const QString &sql) : m_connection(connection)
{
    setSql(sql);
}

void Provider::setSql(const QString &sql)
{
    // a search run again with other values keeps its text, and what was read of it
    if (!sql.isEmpty() && sql == m_sql)
        return;
    m_sql = sql;
    m_text = SqlQueryText::parse(sql);
}

QString Provider::updateTable() const
{
    return m_updateTable.isEmpty() ? m_text.table : m_updateTable;
}

void Provider::open(DataSet &dataSet, fb::Transaction::Access access)
{
    fetch(dataSet, [&](fb::Statement &statement, FetchSink &sink) {
        fb::Transaction transaction(m_connection, access);
        statement.fetch(transaction, sink);
        transaction.commit();
    });
}

void Provider::open(DataSet &dataSet, fb::Transaction &transaction)
{
    fetch(dataSet, [&](fb::Statement &statement, FetchSink &sink) { statement.fetch(transaction, sink); });
}

fb::PreparedStatement Provider::statementWithValues() const
{
    fb::PreparedStatement statement = m_connection.prepared(m_sql);
    try {
        if (!m_paramValues.isEmpty())
            statement->setValues(m_paramValues);
        for (auto it = m_params.cbegin(); it != m_params.cend(); ++it)
            statement->setValue(it.key(), it.value());
    } catch (const fb::Error &e) {
        throw DataError(e.message());
    }
    return statement;
}

void Provider::fetch(DataSet &dataSet, const std::function<void(fb::Statement &, FetchSink &)> &run)
{
    dataSet.close();
    const fb::PreparedStatement statement = statementWithValues();
    FetchSink sink(dataSet, updateTable());
    try {
        run(*statement, sink);
    } catch (const fb::Error &e) {
        sink.abandon();
        dataSet.close();
        throw DataError(e.message());
    } catch (...) {
        sink.abandon();
        dataSet.close();
        throw;
    }
    dataSet.setReadOnly(m_readOnly);
    dataSet.setModificationsAllowed(m_modificationsAllowed);
}

namespace {

// The rest of a query read in slices into a dataset, through the cursor that read its first.
class QueryFeed : public DataSet::RowFeed
{
public:
    QueryFeed(std::unique_ptr<fb::Cursor> cursor, std::unique_ptr<FetchSink> sink, int rows, int milliseconds)
        : m_cursor(std::move(cursor)), m_sink(std::move(sink)), m_rows(rows), m_milliseconds(milliseconds)
    {
    }

    bool readSlice() override { return read(m_rows, QDeadlineTimer(m_milliseconds)); }
    void readAll() override { read(-1, QDeadlineTimer(QDeadlineTimer::Forever)); }

private:
    // A failure keeps the rows read before it and ends the read.
    bool read(int rows, QDeadlineTimer deadline)
    {
        m_sink->startSlice();
        try {
            m_cursor->fetch(*m_sink, rows, deadline);
        } catch (const fb::Error &e) {
            m_sink->finishSlice();
            m_cursor->close();
            throw DataError(e.message());
        } catch (...) {
            m_sink->finishSlice();
            m_cursor->close();
            throw;
        }
        m_sink->finishSlice();
        return !m_cursor->atEnd();
    }

    std::unique_ptr<fb::Cursor> m_cursor;
    std::unique_ptr<FetchSink> m_sink;
    int m_rows;
    int m_milliseconds;
};

} // namespace

void Provider::openInSlices(DataSet &dataSet)
{
    openInSlices(dataSet, nullptr);
}

void Provider::openInSlices(DataSet &dataSet, std::unique_ptr<fb::Transaction> transaction)
{
    dataSet.close();
    fb::PreparedStatement statement = statementWithValues();
    bool rows = false;
    // a statement not prepared yet is prepared in the transaction that goes on to read its
    // rows: one of its own would cost two more round trips
    try {
        if (!statement->isPrepared()) {
            if (!transaction)
                transaction = std::make_unique<fb::Transaction>(m_connection, fb::Transaction::Access::ReadOnly);
            statement->prepare(*transaction);
        }
        rows = statement->returnsRows();
    } catch (const fb::Error &e) {
        throw DataError(e.message());
    }
    if (!rows || !dataSet.isNaturalOrder()) {
        // read whole: the statement goes back to the cache, for the read to take it again
        // instead of preparing a copy of its own
        statement = {};
        if (!transaction) {
            open(dataSet, fb::Transaction::Access::ReadOnly);
            return;
        }
        open(dataSet, *transaction);
        try {
            transaction->commit();
        } catch (const fb::Error &e) {
            throw DataError(e.message());
        }
        return;
    }
    auto sink = std::make_unique<FetchSink>(dataSet, updateTable());
    std::unique_ptr<fb::Cursor> cursor;
    try {
        cursor = std::make_unique<fb::Cursor>(std::move(statement), *sink, std::move(transaction));
        cursor->fetch(*sink, m_sliceRows, QDeadlineTimer(m_sliceMilliseconds));
    } catch (const fb::Error &e) {
        sink->abandon();
        cursor.reset();
        dataSet.close();
        throw DataError(e.message());
    } catch (...) {
        sink->abandon();
        cursor.reset();
        dataSet.close();
        throw;
    }
    sink->end();
    dataSet.setReadOnly(m_readOnly);
    dataSet.setModificationsAllowed(m_modificationsAllowed);
    if (!cursor->atEnd())
        dataSet.startFeed(std::make_unique<QueryFeed>(std::move(cursor), std::move(sink), m_sliceRows,
                                                      m_sliceMilliseconds));
}

std::vector<std::pair<QVariant, Provider::RowValues>> Provider::readBack(DataSet &dataSet, fb::Transaction &transaction,
                                                                         const QVariantList &keys)
{
    std::vector<std::pair<QVariant, RowValues>> out;
    if (m_text.selectBase.isEmpty() || m_text.hasParameters || m_text.tableStart < 0 || keys.isEmpty())
        return out;
    const Field *key = dataSet.findField(m_keyField);
    if (!key)
        return out;
    // The rows by their keys stand in the first table's place, as a stream of their own that
    // the other tables are joined to by their keys: the plan holds whatever the index statistics
    // say (on figures taken before these rows came, the server may start from a whole other
    // table, reading it all for every batch). FIRST keeps the server from merging it back.
    const QString own = quoteIdentifier(writtenName(*key));
    const QString before = m_text.selectBase.left(m_text.tableStart);
    const QString after = m_text.selectBase.mid(m_text.tableEnd);
    // rows in batches, keys as parameters of prepared statements of a few batch sizes
    constexpr int kBatch = 200;
    bool keyRead = true;
    fb::forEachKeyBatch(
        m_connection, keys, kBatch, {},
        [&](const QString &marks, int size) {
            return before + QStringLiteral("(SELECT FIRST %1 * FROM %2 WHERE %3 IN (%4)) %5")
                                .arg(QString::number(size), m_text.tableAsWritten, own, marks, m_text.aliasAsWritten)
                + after;
        },
        [&](fb::Statement &st, qsizetype) {
            if (!keyRead)
                return;
            fb::QueryResult result;
            st.fetch(transaction, result);
            QList<int> target;
            int keyColumn = -1;
            for (const fb::Column &c : result.columns) {
                const Field *f = dataSet.findField(c.alias);
                target << (f && !f->isCalculated() ? f->index() : -1);
                if (f == key)
                    keyColumn = int(target.size() - 1);
            }
            if (keyColumn < 0) {
                keyRead = false;
                return;
            }
            for (const QVariantList &row : std::as_const(result.rows)) {
                RowValues values;
                for (int c = 0; c < target.size(); ++c)
                    if (target[c] >= 0)
                        values.emplace_back(target[c], row[c]);
                out.emplace_back(row[keyColumn], std::move(values));
            }
        });
    if (!keyRead)
        return {};
    return out;
}

int Provider::apply(DataSet &dataSet, ApplyContext *context)
{
    return applyIn(dataSet, nullptr, context);
}

int Provider::apply(DataSet &dataSet, fb::Transaction &transaction, ApplyContext *context)
{
    return applyIn(dataSet, &transaction, context);
}

int Provider::applyIn(DataSet &dataSet, fb::Transaction *outer, ApplyContext *context)
{
    dataSet.checkBrowseMode();
    if (context)
        context->refusedRow = NoBookmark;
    // the apply and the read-back of its rows work on every row
    dataSet.fetchAll();
    const std::vector<PendingChange> changes = dataSet.pendingChanges();
    if (changes.empty())
        return 0;
    if (m_readOnly)
        throw DataError(QStringLiteral("Não é possível aplicar alterações a um conjunto de dados somente leitura"));
    const QString table = updateTable();
    if (table.isEmpty())
        throw DataError(QStringLiteral("Não foi possível identificar a tabela a atualizar"));

    // the table's own columns, in field order
    std::vector<const Field *> own;
    for (int i = 0; i < dataSet.fieldCount(); ++i)
        if (dataSet.field(i).kind() == FieldKind::Data)
            own.push_back(&dataSet.field(i));
    const Field *key = dataSet.findField(m_keyField);
    if (m_locate == Locate::ByKey && (!key || key->kind() != FieldKind::Data))
        throw DataError(QStringLiteral("Campo chave '%1' não encontrado").arg(m_keyField));
    const QString quotedTable = quoteIdentifier(table);

    // An insert refused for a number the database computed and another workstation took
    // meanwhile runs again (the failed statement alone was undone); the database then sees
    // that number and gives the next one.
    const Field *number = m_numberField.isEmpty() ? nullptr : dataSet.findField(m_numberField);
    const auto execute = [&](fb::Statement &st, fb::Transaction &tr, const PendingChange &change, fb::RowSink *returned) {
        constexpr int kNumberAttempts = 20;
        for (int attempt = 1;; ++attempt) {
            try {
                if (returned)
                    st.fetch(tr, *returned);
                else
                    st.execute(tr);
                return;
            } catch (const fb::Error &e) {
                if (!number || change.kind != ChangeKind::Insert || attempt >= kNumberAttempts
                    || !dataSet.rowValue(change.row, number->index()).isNull() || !e.isUniqueViolation()
                    || !e.message().contains(m_numberConstraint))
                    throw;
            }
        }
    };

    // A write can return the table's own columns whole, as stored (what the server filled
    // included), so its row is not read back after: an insert when the dataset reads nothing
    // else, an update also when the joined columns stay as they are (it writes no column the
    // query joins other tables by).
    const bool returnsRow = m_locate == Locate::ByKey && key && key->kind() == FieldKind::Data;
    bool ownColumnsOnly = true;
    for (int i = 0; i < dataSet.fieldCount() && ownColumnsOnly; ++i)
        ownColumnsOnly = dataSet.field(i).kind() != FieldKind::Joined;
    int keyInRow = -1;
    QString returningRow;
    if (returnsRow) {
        QStringList names;
        for (const Field *f : own) {
            if (f == key)
                keyInRow = int(names.size());
            names << quoteIdentifier(writtenName(*f));
        }
        returningRow = QStringLiteral(" RETURNING ") + names.join(QStringLiteral(", "));
    }

    // The statement of each shape of change (its kind, the columns it writes, the original
    // values that are null where every one locates the row) is written and taken once per
    // apply, not once per row: an apply of thousands of edits has a handful of shapes.
    struct Shape
    {
        QString sql;                 // empty: nothing to write
        std::vector<int> written;    // fields whose values are written, in order
        std::vector<int> located;    // fields whose original values locate the row, in order
        std::vector<int> guarded;    // written fields whose original values must still stand
        bool returnsKey = false;     // the key returned says the row was there
        bool wholeRow = false;       // the row returned whole, as stored
        fb::PreparedStatement statement;
    };
    std::unordered_map<std::string, Shape> shapes;
    std::string signature;
    std::vector<bool> changed;
    const auto shapeOf = [&](const PendingChange &change) -> Shape & {
        signature.assign(1, char(change.kind));
        if (change.kind == ChangeKind::Modify) {
            dataSet.rowChangedFields(change.row, changed);
            for (const Field *f : own)
                signature += changed[std::size_t(f->index())] ? '1' : '0';
        }
        // an insert whose key is given needs it back from nobody
        const bool keyGiven = change.kind == ChangeKind::Insert && key && key->kind() == FieldKind::Data
                              && !dataSet.rowValue(change.row, key->index()).isNull();
        if (keyGiven)
            signature += 'k';
        if (change.kind != ChangeKind::Insert && m_locate == Locate::ByAllValues)
            for (const Field *f : own)
                signature += f->type() == FieldType::Memo ? 'm' : dataSet.rowOldValue(change.row, f->index()).isNull() ? 'n' : 'v';
        const auto [it, isNew] = shapes.try_emplace(signature);
        Shape &shape = it->second;
        if (!isNew)
            return shape;

        // where the row stands: by its key, or by every original value (null-safe)
        QStringList where;
        if (change.kind != ChangeKind::Insert) {
            if (m_locate == Locate::ByKey) {
                where << quoteIdentifier(writtenName(*key)) + QStringLiteral(" = :W0");
                shape.located.push_back(key->index());
            } else {
                for (const Field *f : own) {
                    if (f->type() == FieldType::Memo)
                        continue;
                    if (dataSet.rowOldValue(change.row, f->index()).isNull()) {
                        where << quoteIdentifier(writtenName(*f)) + QStringLiteral(" IS NULL");
                    } else {
                        where << quoteIdentifier(writtenName(*f)) + QStringLiteral(" = :W%1").arg(shape.located.size());
                        shape.located.push_back(f->index());
                    }
                }
            }
        }
        QString &sql = shape.sql;
        if (change.kind == ChangeKind::Insert) {
            QStringList names, marks;
            for (const Field *f : own) {
                names << quoteIdentifier(writtenName(*f));
                marks << QStringLiteral(":V%1").arg(shape.written.size());
                shape.written.push_back(f->index());
            }
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quotedTable, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
            shape.wholeRow = returnsRow && ownColumnsOnly;
            if (shape.wholeRow)
                sql += returningRow;
            else if (key && key->kind() == FieldKind::Data && !keyGiven)
                sql += QStringLiteral(" RETURNING ") + quoteIdentifier(writtenName(*key));
        } else if (change.kind == ChangeKind::Modify) {
            QStringList sets;
            shape.wholeRow = returnsRow;
            for (const Field *f : own) {
                if (!changed[std::size_t(f->index())])
                    continue;
                sets << quoteIdentifier(writtenName(*f)) + QStringLiteral(" = :V%1").arg(shape.written.size());
                shape.written.push_back(f->index());
                if (!ownColumnsOnly && (m_text.joinedThrough.contains(writtenName(*f))
                                        || m_text.joinedThrough.contains(writtenName(*f).toUpper())))
                    shape.wholeRow = false;   // the joined columns follow it: read back after
                // a column the database keeps from other rows goes only over the value read
                if (f->def().writtenIfUnchanged && m_locate == Locate::ByKey) {
                    where << quoteIdentifier(writtenName(*f))
                                 + QStringLiteral(" IS NOT DISTINCT FROM :G%1").arg(shape.guarded.size());
                    shape.guarded.push_back(f->index());
                }
            }
            if (!sets.isEmpty())
                sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(quotedTable, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
        } else {
            sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(quotedTable, where.join(QStringLiteral(" AND ")));
        }
        // by key, the key returned says the row was there, without a round trip more
        shape.returnsKey = change.kind != ChangeKind::Insert && m_locate == Locate::ByKey && !sql.isEmpty();
        shape.wholeRow = shape.wholeRow && !sql.isEmpty();
        if (shape.wholeRow && change.kind == ChangeKind::Modify)
            sql += returningRow;
        else if (shape.returnsKey)
            sql += QStringLiteral(" RETURNING ") + quoteIdentifier(writtenName(*key));
        if (!sql.isEmpty())
            shape.statement = m_connection.prepared(sql);
        return shape;
    };

    // A row not written is gone, unless its guarded columns changed since they were read.
    bool changedSinceRead = false;
    const auto notFound = [&](const PendingChange &change, const Shape &shape, fb::Transaction &tr) {
        if (!shape.guarded.empty()) {
            const fb::PreparedStatement exists = m_connection.prepared(
                QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :K").arg(quotedTable, quoteIdentifier(writtenName(*key))));
            exists->setValue(0, dataSet.rowOldValue(change.row, key->index()));
            fb::QueryResult found;
            exists->fetch(tr, found);
            changedSinceRead = !found.rows.isEmpty();
        }
        throw DataError(kNotFound);
    };

    std::size_t failed = 0;   // index of the change being written
    std::vector<Shape *> shapeOfChange;
    std::optional<ReturnedRows> returned;               // rows returned whole
    std::vector<std::pair<RowId, RowId>> returnedRow;   // each row and its row in `returned`
    std::vector<std::pair<QVariant, RowValues>> refreshed;   // rows read back after, by key
    std::vector<std::pair<RowId, QVariant>> keyOfRow;
    QVariantList toRead;   // keys of written rows not returned whole
    const auto work = [&](fb::Transaction &tr) {
        returned.reset();
        changedSinceRead = false;
        returnedRow.clear();
        refreshed.clear();
        keyOfRow.clear();
        toRead.clear();
        // every row's shape first, in one pass over the rows: between two round trips to the
        // server little of the rows is left in the processor's caches
        for (std::size_t c = shapeOfChange.size(); c < changes.size(); ++c) {
            failed = c;
            shapeOfChange.push_back(&shapeOf(changes[c]));
        }
        failed = 0;
        if (beforeApply)
            beforeApply(dataSet, tr);
        for (std::size_t c = 0; c < changes.size(); ++c) {
            failed = c;
            const PendingChange &change = changes[c];
            const UpdateRecord record(dataSet, change.row, change.kind, context);
            if (beforeUpdateRecord)
                beforeUpdateRecord(record, tr);
            if (change.kind != ChangeKind::Insert && m_locate == Locate::ByKey
                && dataSet.rowOldValue(change.row, key->index()).isNull())
                throw DataError(kNotFound);

            Shape &shape = *shapeOfChange[c];
            if (!shape.sql.isEmpty()) {
                fb::Statement &st = *shape.statement;
                int i = 0;
                for (const int f : shape.written)
                    setCellParameter(st, i++, dataSet.storedColumn(f), change.row);
                for (const int f : shape.located)
                    st.setValue(i++, dataSet.rowOldValue(change.row, f));
                for (const int f : shape.guarded)
                    st.setValue(i++, dataSet.rowOldValue(change.row, f));
                if (shape.wholeRow) {
                    if (!returned)
                        returned.emplace(own, keyInRow);
                    execute(st, tr, change, &*returned);
                    if (shape.returnsKey && !returned->keyReturned())
                        notFound(change, shape, tr);
                    returnedRow.emplace_back(change.row, returned->last());
                    continue;
                }
                execute(st, tr, change, nullptr);
                if (shape.returnsKey ? (st.returned().isEmpty() || st.returned().first().isNull())
                                     : (change.kind != ChangeKind::Insert && st.rowsAffected() != 1))
                    notFound(change, shape, tr);
                if (change.kind == ChangeKind::Insert && key && key->kind() == FieldKind::Data
                    && !record.holdsStored()) {
                    // the key the database gave, or the one the row gave it
                    const QVariant written =
                        st.returned().isEmpty() ? dataSet.rowValue(change.row, key->index()) : st.returned().first();
                    keyOfRow.emplace_back(change.row, written);
                    toRead << written;
                }
            }
            if (change.kind == ChangeKind::Modify && key && !record.holdsStored()) {
                keyOfRow.emplace_back(change.row, dataSet.rowValue(change.row, key->index()));
                toRead << keyOfRow.back().second;
            }
        }
        failed = changes.size();
        // read the written rows back before committing: a failure here fails nothing
        QVariantList keys;
        for (const QVariant &k : std::as_const(toRead))
            if (!k.isNull())
                keys << k;
        try {
            auto read = readBack(dataSet, tr, keys);
            std::move(read.begin(), read.end(), std::back_inserter(refreshed));
        } catch (const fb::Error &) {
            // the rows keep what the dataset holds
        }
    };

    // Whatever a hook throws fails the apply the same way, so the reconcile hook always hears
    // of it; only the silent abort passes through.
    QString message;
    bool refused = true;
    try {
        if (outer)
            work(*outer);
        else
            fb::runUnitOfWork(m_connection, work);
        refused = false;
    } catch (const Abort &) {
        throw;
    } catch (const fb::Error &e) {
        // the unit of work whose transaction this is runs everything again, this apply included
        if (outer && e.isTransient() && fb::isUnitOfWork(*outer))
            throw;
        message = e.message();
    } catch (const Error &e) {
        message = e.message();
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Erro desconhecido.");
    }
    if (refused) {
        const std::size_t at = std::min(failed, changes.size() - 1);
        const PendingChange &change = changes[at];
        // not a transient conflict to run again: the clerk sees the new values and decides,
        // for every row of the apply another workstation changed since, at once
        if (changedSinceRead) {
            std::vector<GuardedRow> guarded;
            for (std::size_t c = 0; c < shapeOfChange.size(); ++c)
                if (changes[c].kind == ChangeKind::Modify && !shapeOfChange[c]->guarded.empty())
                    guarded.push_back({changes[c].row, &shapeOfChange[c]->guarded});
            message = takeStoredValues(dataSet, guarded, change.row);
        }
        const UpdateRecord record(dataSet, change.row, change.kind, context);
        if (context)
            context->refusedRow = change.row;
        if (!reconcileError)
            throw DataError(message);
        reconcileError(record, message);
        return 1;
    }

    dataSet.mergeChangeLog();
    if (!returnedRow.empty()) {
        std::vector<int> fields;
        for (const Field *f : own)
            fields.push_back(f->index());
        std::vector<RowId> rows(std::size_t(returned->last()) + 1, NoBookmark);
        for (const auto &[row, stored] : returnedRow)
            rows[stored] = row;
        returned->finish(dataSet, std::move(rows), fields);
    }
    if (!refreshed.empty()) {
        QHash<QString, RowId> rowOfKey;
        for (const auto &[row, k] : keyOfRow)
            rowOfKey.insert(k.toString(), row);
        for (const auto &[k, values] : refreshed) {
            const auto it = rowOfKey.constFind(k.toString());
            if (it != rowOfKey.constEnd())
                dataSet.refreshRow(it.value(), values);
        }
    }
    return 0;
}

void Provider::refreshRow(DataSet &dataSet)
{
    const Bookmark row = dataSet.bookmark();
    const Field *key = dataSet.findField(m_keyField);
    if (row == NoBookmark || !key)
        return;
    if (dataSet.rowStateOf(row) != RowState::Unchanged)
        throw DataError(QStringLiteral("Aplique as alterações antes de atualizar o registro"));
    fb::Transaction tr(m_connection, fb::Transaction::Access::ReadOnly);
    std::vector<std::pair<QVariant, RowValues>> values;
    try {
        values = readBack(dataSet, tr, {dataSet.rowValue(row, key->index())});
        tr.commit();
    } catch (const fb::Error &e) {
        throw DataError(e.message());
    }
    if (!values.empty())
        dataSet.refreshRow(row, values.front().second);
}

} // namespace velto
