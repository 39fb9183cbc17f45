#pragma once

#include "data/dataset/dataset.h"
#include "data/dataset/sqlquerytext.h"
#include "data/firebird/preparedstatementcache.h"
#include "data/firebird/transaction.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace velto {

namespace fb {
class Connection;
class Error;
class Statement;
} // namespace fb

class FetchSink;

// What the caller of one apply tells its before-update hook, such as what it knows already of
// the rows it hands over, and what the apply tells the caller back. The provider carries it to
// each row of that one apply.
class ApplyContext
{
public:
    virtual ~ApplyContext() = default;

    // The row the apply failed at (refused by the database or the before-update hook), set
    // before the reconcile hook runs; none while nothing failed. The row is still pending, so
    // a caller that writes many rows can say which of its own it was.
    RowId refusedRow = NoBookmark;
};

// One changed row as the apply sees it, for the before-update hook and the reconcile hook.
class UpdateRecord
{
public:
    UpdateRecord(DataSet &dataSet, RowId row, ChangeKind kind, ApplyContext *context = nullptr)
        : m_dataSet(dataSet), m_row(row), m_kind(kind), m_context(context)
    {
    }
    DataSet &dataSet() const { return m_dataSet; }
    RowId row() const { return m_row; }
    ChangeKind kind() const { return m_kind; }
    // What the caller handed the apply; null when nothing.
    ApplyContext *context() const { return m_context; }
    QVariant value(const QString &field) const;      // current (null for a deleted row's new value)
    QVariant oldValue(const QString &field) const;   // before the change (null for an insert)
    QVariant value(QLatin1StringView field) const;
    QVariant oldValue(QLatin1StringView field) const;
    // By a field of dataSet() found once, for a hook that reads many rows.
    QVariant value(const Field &field) const
    {
        Q_ASSERT(field.dataSet() == &m_dataSet);
        if (m_kind == ChangeKind::Delete)
            return {};
        return m_dataSet.storedColumn(field.index()).value(m_row);
    }
    // A text field's value as the dataset keeps it, UTF-8, for a statement to send as it is
    // (fb::Statement::setText): no text decoded only to be encoded again. Empty when null;
    // valid until the dataset is written.
    QByteArrayView text(const Field &field) const
    {
        Q_ASSERT(field.dataSet() == &m_dataSet && isTextType(field.type()));
        const Column &column = m_dataSet.storedColumn(field.index());
        if (m_kind == ChangeKind::Delete || column.isNull(m_row))
            return {};
        return column.textAt(m_row);
    }
    // Sets a statement's parameter to the field's value in the type the dataset keeps it (a
    // text as its UTF-8, money, a date...), with no QVariant in between; null when null.
    void setParameter(fb::Statement &statement, int index, const Field &field) const;
    // Said by the hook that writes the row: it goes in exactly as the dataset holds it, every
    // column the query reads included (nothing the server fills, nothing another row writes
    // over), so it is not read back after the apply.
    void holdsStoredValues() const { m_holdsStored = true; }
    bool holdsStored() const { return m_holdsStored; }

private:
    DataSet &m_dataSet;
    RowId m_row;
    ChangeKind m_kind;
    ApplyContext *m_context;
    mutable bool m_holdsStored = false;
};

// Reads a query into a dataset and writes the dataset's change log back to the query's first
// table, in one transaction: INSERT of the table's own columns, UPDATE of only the changed
// ones, DELETE, each row found by its key (or, for free SQL, by all its original values).
// On the first failure everything is rolled back and every change stays pending; on success
// the change log is merged and the written rows hold what the database stored (values the
// server filled, joined columns) without counting as changes: an update returns the row's own
// columns with its write, and only a row whose joined columns may have changed with it (an
// insert, an update of a column the query joins by) is read again before the commit. A
// changed column whose field is written only if unchanged goes over the value read alone: when
// another workstation changed it since, the apply fails the same way, except that every row of
// the apply whose such columns changed since takes what the database holds now (its other
// changes kept pending), all said in one message, for the user to see before typing the
// change again.
class Provider
{
public:
    enum class Locate { ByKey, ByAllValues };

    explicit Provider(fb::Connection &connection, const QString &sql = QString());

    void setSql(const QString &sql);
    const QString &sql() const { return m_sql; }
    void setParam(const QString &name, const QVariant &value) { m_params[name] = value; }
    // Values for the distinct parameter names in order of first appearance (instead of names).
    void setParamValues(const QVariantList &values) { m_paramValues = values; }
    void clearParams()
    {
        m_params.clear();
        m_paramValues.clear();
    }
    const QVariantMap &params() const { return m_params; }

    // The table written to: the query's first FROM table unless set.
    void setUpdateTable(const QString &table) { m_updateTable = table; }
    QString updateTable() const;
    void setKeyField(const QString &name) { m_keyField = name; }
    void setLocate(Locate locate) { m_locate = locate; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }                // nothing is written
    void setModificationsAllowed(bool allowed) { m_modificationsAllowed = allowed; }   // stored rows stay as they are
    // A row inserted with `field` empty leaves that number to the database (the highest plus
    // one). When `constraint` refuses it, another workstation stored the same number first:
    // the insert runs again and the database gives the next one. A number typed is never
    // changed.
    void setNumberFromDatabase(const QString &field, const QString &constraint)
    {
        m_numberField = field;
        m_numberConstraint = constraint;
    }

    // Runs in the apply's transaction before each row is written; may write other tables
    // through the transaction. Throwing anything fails the apply like a server error (the
    // reconcile hook gets its text), except Abort, which stops it silently.
    std::function<void(const UpdateRecord &, fb::Transaction &)> beforeUpdateRecord;
    // Runs in the apply's transaction before any row is written, at every attempt of it (a
    // unit of work runs an attempt again whole): takes what the rows' writes will need, such
    // as the rows their triggers write, in an order of its own. Fails the apply as the
    // before-update hook does.
    std::function<void(DataSet &, fb::Transaction &)> beforeApply;
    // Called once, after the rollback, with the row that failed and the server's text.
    // Without it the failure is thrown as a DataError.
    std::function<void(const UpdateRecord &, const QString &message)> reconcileError;

    // Runs the query into the dataset. A dataset without fields gets one per column; one with
    // fields takes the columns of the same names (every data and joined field must be there).
    // A read-only transaction lets the query read and nothing else, whatever its text says.
    void open(DataSet &dataSet, fb::Transaction::Access access = fb::Transaction::Access::ReadOnly);
    // The same inside the caller's transaction, which stays open, so several queries can read
    // one snapshot.
    void open(DataSet &dataSet, fb::Transaction &transaction);
    // Reads a first slice of rows now and the rest between turns of the event loop, in a
    // read-only transaction of the read's own (see DataSet::RowFeed). A result that fits in
    // one slice, a query that is no SELECT or a sorted dataset is read at once.
    void openInSlices(DataSet &dataSet);
    // The same in a read-only transaction the caller started and hands over (one that already
    // read what the query needed, so both read one snapshot without a transaction more).
    void openInSlices(DataSet &dataSet, std::unique_ptr<fb::Transaction> transaction);
    // A slice is at most `rows` rows, read in at most about `milliseconds`.
    void setSlice(int rows, int milliseconds)
    {
        m_sliceRows = rows;
        m_sliceMilliseconds = milliseconds;
    }
    // Writes the change log; returns the number of rows that failed (0 or 1). `context` goes to
    // the before-update hook with every row of this apply.
    int apply(DataSet &dataSet, ApplyContext *context = nullptr);
    // The same inside the caller's transaction, which stays open and is not retried: on a
    // failure the statements already run stay in it, for the caller to roll back (to a
    // savepoint, or all of it); on success the change log is merged before the caller commits.
    // In the transaction of a unit of work (fb::runUnitOfWork) an update conflict or a lock
    // time-out is thrown as it came, without the reconcile hook, for the unit to run again.
    int apply(DataSet &dataSet, fb::Transaction &transaction, ApplyContext *context = nullptr);
    // Reads the current row again from the database. A row with pending changes is refused.
    void refreshRow(DataSet &dataSet);

private:
    int applyIn(DataSet &dataSet, fb::Transaction *outer, ApplyContext *context = nullptr);
    void fetch(DataSet &dataSet, const std::function<void(fb::Statement &, FetchSink &)> &run);
    fb::PreparedStatement statementWithValues() const;

    using RowValues = std::vector<std::pair<int, QVariant>>;
    std::vector<std::pair<QVariant, RowValues>> readBack(DataSet &dataSet, fb::Transaction &transaction,
                                                         const QVariantList &keys);
    // A changed row and its changed columns that are written only if unchanged.
    struct GuardedRow
    {
        RowId row;
        const std::vector<int> *guarded;
    };
    // Each of `rows` whose guarded columns changed since they were read (and `found`, the one
    // the write found so) takes what the database holds now, those columns' change dropped;
    // read again in one go. Returns the message saying what changed.
    QString takeStoredValues(DataSet &dataSet, const std::vector<GuardedRow> &rows, RowId found);

    fb::Connection &m_connection;
    QString m_sql;
    SqlQueryText m_text;
    QVariantMap m_params;
    QVariantList m_paramValues;
    QString m_updateTable;
    QString m_keyField = QStringLiteral("ID");
    Locate m_locate = Locate::ByKey;
    bool m_readOnly = false;
    bool m_modificationsAllowed = true;
    QString m_numberField;
    QString m_numberConstraint;
    int m_sliceRows = 5000;
    int m_sliceMilliseconds = 40;
};

} // namespace velto
