#pragma once

#include "data/dataset/field.h"
#include "data/dataset/indexdef.h"
#include "data/dataset/rowstore.h"

#include <QHash>
#include <QObject>

class QTimer;

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace velto {

class KeyLookup;

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields };
enum class ChangeKind { Insert, Modify, Delete };

using Bookmark = RowId;
constexpr Bookmark NoBookmark = RowId(-1);

struct PendingChange
{
    RowId row;
    ChangeKind kind;
};

// An in-memory table: fields, rows with their current and original values, a change log,
// an order (natural or by an index) and a cursor with the browse/edit/insert states.
// Clone cursors share the rows and the change log but keep their own order and position.
// Views listen to its signals; while controls are disabled they hear nothing, and one reset
// follows when they are enabled again.
class DataSet : public QObject
{
    Q_OBJECT

public:
    using Hook = std::function<void(DataSet &)>;

    explicit DataSet(const QString &name = QString(), QObject *parent = nullptr);
    ~DataSet() override;

    QString name() const { return objectName(); }

    // fields (changed only while closed)
    Field &addField(const FieldDef &def);
    Field &addField(const QString &name, FieldType type, int size = 0, const QString &label = QString());
    void clearFields();
    int fieldCount() const { return int(m_fields.size()); }
    Field &field(int index) const { return *m_fields[std::size_t(index)]; }
    Field *findField(const QString &name) const;
    Field &fieldByName(const QString &name) const;   // throws "Campo '%1' não encontrado"
    // The same for a name written in the code, found without making a QString of it: first
    // by the place it stands at in memory (a name in the code mostly stands at one place),
    // checked against the name's bytes.
    Field *findField(QLatin1StringView name) const;
    Field &fieldByName(QLatin1StringView name) const;
    QList<FieldDef> fieldDefs() const;
    // Changes whenever fields are added or cleared, to a value no dataset had before: a
    // field found once stays right while this stays the same (FieldHandle).
    quint64 fieldsGeneration() const { return m_fieldsGeneration; }

    // opening and closing
    void createDataSet();    // open with no rows (fields given in code)
    void close();            // drops rows and changes; clones keep theirs
    bool isActive() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }
    bool isEditing() const { return m_state == DataSetState::Edit || m_state == DataSetState::Insert; }
    bool isModified() const { return m_modified; }

    // cursor over the current order
    void first();
    void last();
    void next();
    void prior();
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool isEmpty() const { return postedRows() == 0; }   // of the rows read so far
    int recordCount() const;      // posted rows, deleted ones hidden; reads the rest of a load
    int rowCount() const { return int(m_order.size()); }   // as a view shows them (a new row included)
    int recNo() const { return m_pos; }                  // 0-based position, -1 when none
    void setRecNo(int pos);
    bool locate(const QString &fieldNames, const QVariantList &values, bool caseInsensitive = false,
                bool partialKey = false);
    // locate() by one field, for a dataset searched by it again and again (a scanner's
    // barcodes): through the rows by their values of that field, gathered at the first search
    // and kept up to date as rows are edited, added, deleted, read again or sorted, instead of
    // a walk over every row. A calculated field is followed as its row changes.
    bool locateByKey(const QString &field, const QVariant &value, bool caseInsensitive = false,
                     bool partialKey = false);
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark mark) const;
    void gotoBookmark(Bookmark mark);   // throws "Registro não encontrado"
    int positionOf(Bookmark mark) const;
    Bookmark rowAt(int pos) const;   // NoBookmark for a row not posted yet

    // states
    void insert();
    void append();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    void checkBrowseMode();   // posts a modified row, cancels an untouched one
    // Controls holding typed text not yet written register here; post and every move
    // write it first, so nothing typed is lost or skipped by the checks.
    int addRecordUpdater(std::function<void()> updater);
    void removeRecordUpdater(int id);
    void updateRecord();
    // Runs `setFields`; the fields it sets tell the views once, as it ends, instead of at each
    // one: a row filled from a lookup is one change to them.
    void setFieldsTogether(const std::function<void()> &setFields);

    // change log
    int changeCount() const { return int(m_store->changeOrder.size()); }
    RowState rowState() const;   // of the current row
    void cancelUpdates();        // deleted rows return, inserted rows go, edits revert
    // The current row's pending change undone: an inserted row goes, an edited one gets its
    // original values back. No hook runs and no right is asked: nothing reaches the database.
    void revertRecord();
    void mergeChangeLog();       // the current values become the original ones

    // order
    void addIndex(const IndexDef &index);      // replaces one of the same name
    void deleteIndex(const QString &name);
    QList<IndexDef> indexDefs() const { return m_indexes; }
    const IndexDef *findIndex(const QString &name) const;
    void setIndexName(const QString &name);    // empty: natural order
    QString indexName() const { return m_indexName; }
    void setIndexFieldNames(const QString &names);   // "A;B": ascending, case-sensitive
    QString indexFieldNames() const { return m_indexFieldNames; }

    // clone cursors
    void cloneCursor(DataSet &source);   // share source's rows, order and position
    std::unique_ptr<DataSet> clone() const;

    // views
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }
    QVariant valueAt(int pos, int field) const;
    // While one lives, the fields read the row at pos (views, exports, colour hooks).
    class RowReader
    {
    public:
        RowReader(const DataSet &dataSet, int pos);
        ~RowReader();
        RowReader(const RowReader &) = delete;
        RowReader &operator=(const RowReader &) = delete;

    private:
        const DataSet &m_dataSet;
        RowId m_savedRow;
        bool m_savedBuffer;
        bool m_savedNothing;
    };

    // refusals (read-only providers, rights)
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    void setAllowedChanges(bool insert, bool modify, bool remove);   // the user's rights
    // Stored rows stay as they are (a provider that refuses modifications); new rows and
    // deletions still go.
    void setModificationsAllowed(bool allowed) { m_modificationsAllowed = allowed; }
    bool canInsert() const { return !m_readOnly && m_allowInsert; }
    bool canModify() const { return !m_readOnly && m_allowModify && m_modificationsAllowed; }
    bool canDelete() const { return !m_readOnly && m_allowDelete; }

    // hooks, in the order they run: new row (insert), before post, after post, before delete;
    // calculate runs whenever a row's calculated fields need values
    Hook onNewRecord;
    Hook beforePost;
    Hook afterPost;
    Hook beforeDelete;
    Hook onCalcFields;
    // Off: a row being edited gets its calculated fields once, as it is posted, instead of at
    // every field set (a program filling thousands of rows field by field).
    void setAutoCalcFields(bool on) { m_autoCalcFields = on; }

    // A read that goes on after the dataset opened: the rest of a long query, a slice at a
    // time between turns of the event loop. Anything that needs every row (last, next past
    // the rows read, the record count, locate, a sort, a new row, a clone, apply, export)
    // reads the rest first; close and a new load stop it. Edits of rows read go on meanwhile.
    class RowFeed
    {
    public:
        virtual ~RowFeed() = default;
        virtual bool readSlice() = 0;   // appends a slice; false once the last row is read
        virtual void readAll() = 0;     // appends every row left
    };
    void startFeed(std::unique_ptr<RowFeed> feed);
    bool isLoading() const { return m_feed != nullptr; }
    // Reads the rest of a read going on now. Const: the query's rows are the dataset's
    // content, reading them in changes none of it.
    void fetchAll() const;
    void stopLoading();   // the rows read stay; nothing more is read
    bool isNaturalOrder() const { return m_activeIndex.fields.isEmpty(); }

    // for providers and data packets
    class RowWriter;
    class Loader;
    class Appender;
    class Refresher;
    std::vector<PendingChange> pendingChanges() const;   // in the order they were made
    QVariant rowValue(RowId row, int field) const;
    QVariant rowOldValue(RowId row, int field) const;
    bool rowFieldChanged(RowId row, int field) const;
    // rowFieldChanged() of every field of the row at once, as one flag per field
    std::vector<bool> rowChangedFields(RowId row) const;
    void rowChangedFields(RowId row, std::vector<bool> &changed) const;   // into the caller's flags
    RowState rowStateOf(RowId row) const { return m_store->state(row); }
    void refreshRow(RowId row, const std::vector<std::pair<int, QVariant>> &values);   // not logged
    // A changed row whose change was refused because the database holds other values now: the
    // row takes `stored` as its original values, and as its current ones except where the
    // change still stands (its changed fields not in `dropped`). With nothing left changed it
    // is no longer pending.
    void rebaseRow(RowId row, const std::vector<std::pair<int, QVariant>> &stored, const std::vector<int> &dropped);
    // The same from a row of another dataset whose fields are of the types of `fields`, in order.
    void refreshRow(RowId row, const DataSet &source, RowId sourceRow, const std::vector<int> &fields);
    // calculated fields and the views, after a row's stored values were written over
    void rowRefreshed(RowId row);
    // Rows whose write was merged and then rolled back with the rest of its transaction leave
    // the dataset, as the database never kept them; not logged.
    void forgetRows(const std::vector<RowId> &rows);
    std::size_t memoryBytes() const;
    // The stored values of a field, calculated ones included, by row (rowAt() of a position);
    // for readers of many rows, such as exports.
    const Column &storedColumn(int field) const { return m_store->columns[std::size_t(field)]; }

    // fields call these
    QVariant fieldValue(int field) const;
    // f(the value) without copying one held in the edit buffer
    template<typename F>
    auto withFieldValue(int field, F &&f) const
    {
        const ValueSource s = valueSource(field);
        if (s.held)
            return f(*s.held);
        return f(s.none ? QVariant() : storedValue(s.row, field));
    }
    bool fieldIsNull(int field) const;
    QVariant fieldOldValue(int field) const;
    void setFieldValue(int field, const QVariant &value);
    // `value` as `f` would hold it once set: converted to its type, a text cut to its size.
    static QVariant takenValue(const Field &f, const QVariant &value);
    static QVariant takenValue(const Field &f, QVariant &&value);   // moved when taken as it is
    // Whether `f` would hold `value` as it is (null included): no conversion, no cut.
    static bool takenAsItIs(const Field &f, const QVariant &value);
    // The values `setFields` set on the edit row, in order (a clear as null), as they were taken.
    using FieldWrites = std::vector<std::pair<int, QVariant>>;
    FieldWrites fieldWritesOf(const std::function<void()> &setFields);

signals:
    void aboutToReset();
    void reset();
    void rowAboutToBeInserted(int pos);
    void rowInserted(int pos);
    void rowAboutToBeRemoved(int pos);
    void rowRemoved(int pos);
    void rowChanged(int pos);
    void currentChanged(int pos);
    void stateChanged(velto::DataSetState state);
    void focusRequested(velto::Field *field);
    // rows read after the open, at the end of the order
    void rowsAppended(int first, int last);
    void loadFinished();

private:
    friend class Field;
    friend class RowWriter;
    friend class Loader;
    friend class Appender;
    friend class Refresher;
    static constexpr RowId PendingRow = RowId(-1);

    void checkActive() const;
    int postedRows() const;
    void scheduleSlice();
    void readSlice();
    void checkCanChange(bool allowed, const QString &refusal) const;
    void setState(DataSetState state);
    void moveTo(int pos);
    void newRow(int pos);
    void attachStore(std::shared_ptr<RowStore> store);
    void detachStore();
    void emptyStore();
    void buildColumns();
    void resort(bool notifyViews);
    void sortOrder();   // m_order by the active index
    bool lessThan(RowId a, RowId b) const;
    // Where `row` goes in the order; the entry at skipPos (a row being inserted) stays put.
    int sortedPosition(RowId row, int skipPos) const;
    // The posted row at pos goes where the active index puts it; a cursor on it follows it.
    void takePlace(int pos);
    void calculate(RowId row);
    void calculateBuffer();
    void writeBuffer(RowId row);
    void requireField(const Field &field) const;
    QVariant storedValue(RowId row, int field) const;
    // where a field reads its value now: a value held in the edit buffer, a stored row, or none
    struct ValueSource
    {
        const QVariant *held = nullptr;
        RowId row = 0;
        bool none = true;
    };
    ValueSource valueSource(int field) const;

    // what other cursors on the same rows hear
    void storeRowAdded(RowId row);
    void storeRowRemoved(RowId row);
    void storeRowChanged(RowId row);
    void storeRowPosted(RowId row);   // changed by a post: it also takes its place
    void storeReset();
    void broadcastAdded(RowId row);
    void broadcastRemoved(RowId row);
    void broadcastChanged(RowId row);
    void broadcastPosted(RowId row);

    // view notifications, silent while controls are disabled
    bool quiet() const { return m_disabled > 0; }
    void notifyReset();

    void indexField(const Field &field);
    void forgetFields();

    std::vector<std::unique_ptr<Field>> m_fields;
    quint64 m_fieldsGeneration;
    QHash<QString, int> m_fieldByName;   // upper-case name -> index: hooks look fields up per row
    QHash<QByteArray, int> m_fieldByLatin1;   // the same names in Latin-1
    std::vector<QByteArray> m_latin1Names;    // by field
    // The last fields found for a name at places in memory: checked against the field's
    // name, so a place reused for another text only misses.
    struct NamePlace
    {
        const char *place = nullptr;
        int field = -1;
    };
    mutable std::array<NamePlace, 256> m_namePlaces{};
    // The first of the two places a name may be remembered at, mixed from every bit of where
    // it stands (names in the code stand a few bytes apart), so that few names share them.
    static std::size_t placeOf(QLatin1StringView name)
    {
        const auto at = quint64(reinterpret_cast<quintptr>(name.data())) * 0x9E3779B97F4A7C15ull;
        return std::size_t(at >> 57) * 2;   // 128 pairs
    }
    Field *findFieldByHash(QLatin1StringView name) const;
    std::shared_ptr<RowStore> m_store;
    std::vector<std::unique_ptr<KeyLookup>> m_keyLookups;   // locateByKey's, by field
    std::vector<RowId> m_order;
    mutable std::vector<int> m_positions;   // position of each row in m_order
    mutable bool m_positionsValid = false;
    int m_pos = -1;
    bool m_bof = true;
    bool m_eof = true;
    DataSetState m_state = DataSetState::Inactive;
    std::vector<QVariant> m_buffer;
    FieldWrites *m_writes = nullptr;   // while fieldWritesOf records
    static const QVariant &takenValue(const Field &f, const QVariant &value, QVariant &converted);
    bool m_modified = false;
    bool m_autoCalcFields = true;

    QList<IndexDef> m_indexes;
    QString m_indexName;
    QString m_indexFieldNames;
    IndexDef m_activeIndex;

    int m_disabled = 0;
    int m_togetherDepth = 0;      // setFieldsTogether running
    bool m_changedTogether = false;
    std::vector<std::pair<int, std::function<void()>>> m_updaters;
    int m_nextUpdater = 1;
    bool m_readOnly = false;
    bool m_allowInsert = true;
    bool m_allowModify = true;
    bool m_allowDelete = true;
    bool m_modificationsAllowed = true;

    // the row fields read while a view, an export or the calculate hook looks at one row
    mutable int m_readDepth = 0;
    mutable RowId m_readRow = 0;
    mutable bool m_readBuffer = false;
    mutable bool m_readNothing = false;

    std::unique_ptr<RowFeed> m_feed;
    QTimer *m_sliceTimer = nullptr;
};

inline Field *DataSet::findField(QLatin1StringView name) const
{
    const std::size_t at = placeOf(name);
    for (const std::size_t way : {at, at + 1}) {
        const NamePlace &seen = m_namePlaces[way];
        if (seen.place == name.data() && std::size_t(seen.field) < m_latin1Names.size()) {
            const QByteArray &known = m_latin1Names[std::size_t(seen.field)];
            if (known.size() == name.size() && std::memcmp(known.constData(), name.data(), std::size_t(name.size())) == 0)
                return m_fields[std::size_t(seen.field)].get();
        }
    }
    return findFieldByHash(name);
}

inline Field &DataSet::fieldByName(QLatin1StringView name) const
{
    if (Field *f = findField(name))
        return *f;
    return fieldByName(QString(name));
}

// Writes posted, unchanged rows into a dataset's store (a query's result, a data-packet file).
class DataSet::RowWriter
{
public:
    RowWriter(const RowWriter &) = delete;
    RowWriter &operator=(const RowWriter &) = delete;

    void beginRow() { m_row = m_dataSet.m_store->appendRow(); }
    // A row appended column by column instead: each of the dataset's columns gets exactly one
    // value or null appended (Column::append…), then endAppendedRow() adds the row.
    RowId appendingRow() const { return RowId(m_dataSet.m_store->slotCount()); }
    void endAppendedRow() { m_row = m_dataSet.m_store->appendAppendedRow(); }
    Column &column(int field) { return m_dataSet.m_store->columns[std::size_t(field)]; }
    RowId row() const { return m_row; }
    void setValue(int field, const QVariant &value) { column(field).setValue(m_row, value); }
    // A whole row at once, its values in field order (those missing null). A value that does
    // not convert throws, and its row is left with nulls from that value on.
    RowId appendRow(std::span<const QVariant> values);

protected:
    explicit RowWriter(DataSet &dataSet) : m_dataSet(dataSet) {}
    ~RowWriter() = default;
    void calculate(RowId from, RowId to);

    DataSet &m_dataSet;
    RowId m_row = 0;
};

// Fills a dataset in one go. The fields must be defined; the rows replace what the dataset
// held (a read still going on stops).
class DataSet::Loader : public DataSet::RowWriter
{
public:
    explicit Loader(DataSet &dataSet);
    ~Loader();   // finishes: calculated fields, order, browse state, one reset
};

// Adds rows to the end of an open dataset: the views hear of them in one rowsAppended, never
// a reset. Stored: rows read later, unchanged. Inserted: new rows whose values were filled as
// its rules fill a row, pending as if each had been appended and posted (no hook runs).
class DataSet::Appender : public DataSet::RowWriter
{
public:
    enum class AppendAs { Stored, Inserted };
    explicit Appender(DataSet &dataSet, AppendAs as = AppendAs::Stored);
    ~Appender();   // calculated fields, the order, the change log, rowsAppended
    // The rows written so far never show: their slots are left free.
    void discard();

private:
    RowId m_firstSlot;
    AppendAs m_as;
    bool m_discarded = false;
};

// Writes over the stored values of rows already there, not logged; the caller tells
// rowRefreshed() of each row it is done with.
class DataSet::Refresher : public DataSet::RowWriter
{
public:
    explicit Refresher(DataSet &dataSet) : RowWriter(dataSet) {}
    void toRow(RowId row) { m_row = row; }
};

} // namespace velto

Q_DECLARE_METATYPE(velto::DataSetState)
