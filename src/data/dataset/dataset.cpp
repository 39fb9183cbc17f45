/*
 * Holds rows in a RowStore of typed columns and shows them through m_order, which maps each
 * position to a store row id; a cursor m_pos with bof and eof flags walks that order. Fields are
 * set while closed; a Loader fills an emptied store and opens the dataset, an Appender adds rows
 * later, and a RowFeed reads rows in timer-driven slices that any call needing every row first
 * finishes through fetchAll. Edits go into m_buffer in Edit or Insert state, and an insert holds
 * PendingRow in the order until post writes the buffer into the store and logs the change, or
 * cancel drops it. Field reads pass through valueSource, which RowReader and the calculated-field
 * passes point at another row or the buffer, saving and restoring that read state.
 */
#include "data/dataset/dataset.h"

#include "common/log.h"
#include "common/messages.h"

#include "data/dataset/dataerror.h"
#include "data/dataset/fieldvalue.h"
#include "data/dataset/keylookup.h"

#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <utility>

namespace velto {

namespace {
const QString kNotEditing = QStringLiteral("Conjunto de dados não está em modo de edição ou inserção");
const QString kClosed = QStringLiteral("Operação não permitida em um conjunto de dados fechado");
const QString kEmpty = QStringLiteral("Operação não permitida em um conjunto de dados vazio");
const QString kReadOnly = QStringLiteral("Não é possível modificar um conjunto de dados somente leitura");

// Draws from one process-wide atomic counter, so two datasets never get the same number; each
// change to a field list takes a new one, and a saved generation that differs from
// m_fieldsGeneration shows the fields changed.
quint64 newFieldsGeneration()
{
    static std::atomic<quint64> last{0};
    return ++last;
}
} // namespace

// Each dataset starts on a store of its own, registered as its only cursor.
DataSet::DataSet(const QString &name, QObject *parent) : QObject(parent), m_fieldsGeneration(newFieldsGeneration())
{
    setObjectName(name);
    attachStore(std::make_shared<RowStore>());
}

DataSet::~DataSet()
{
    m_feed.reset();   // its cursor and transaction close; no slice is left to run
    detachStore();
}

// ---- fields ----

Field &DataSet::addField(const FieldDef &def)
{
    // Fields change only while closed. Names are unique regardless of case, since findField folds
    // to upper case, and a field's index is its place in m_fields.
    if (isActive())
        throw DataError(QStringLiteral("Não é possível alterar os campos de um conjunto de dados aberto"));
    if (findField(def.name))
        throw DataError(QStringLiteral("Campo '%1' duplicado").arg(def.name));
    m_fields.push_back(std::make_unique<Field>(this, int(m_fields.size()), def));
    indexField(*m_fields.back());
    return *m_fields.back();
}

void DataSet::indexField(const Field &field)
{
    m_fieldsGeneration = newFieldsGeneration();
    // Both maps are keyed by the upper-cased name; the Latin-1 one serves findFieldByHash.
    m_fieldByName.insert(field.name().toUpper(), field.index());
    m_latin1Names.push_back(field.name().toUpper().toLatin1());
    m_fieldByLatin1.insert(m_latin1Names.back(), field.index());
}

// Clears everything built from the field list, and the new generation tells holders of the old one
// that it changed.
void DataSet::forgetFields()
{
    m_fieldsGeneration = newFieldsGeneration();
    m_keyLookups.clear();
    m_fields.clear();
    m_fieldByName.clear();
    m_fieldByLatin1.clear();
    m_latin1Names.clear();
}

Field &DataSet::addField(const QString &name, FieldType type, int size, const QString &label)
{
    FieldDef def;
    def.name = name;
    def.type = type;
    def.size = size;
    def.label = label;
    return addField(def);
}

// Index definitions name fields, so they go with them.
void DataSet::clearFields()
{
    if (isActive())
        throw DataError(QStringLiteral("Não é possível alterar os campos de um conjunto de dados aberto"));
    forgetFields();
    m_indexes.clear();
    m_indexName.clear();
    m_indexFieldNames.clear();
    m_activeIndex = IndexDef();
}

// Tries the name as given before folding it; the maps hold upper-case keys, so "Name" and "NAME"
// find the same field. Returns null when absent; fieldByName is the throwing form.
Field *DataSet::findField(const QString &name) const
{
    // names are mostly written in upper case already, which spares the folding
    auto it = m_fieldByName.constFind(name);
    if (it == m_fieldByName.cend())
        it = m_fieldByName.constFind(name.toUpper());
    return it == m_fieldByName.cend() ? nullptr : m_fields[std::size_t(*it)].get();
}

Field &DataSet::fieldByName(const QString &name) const
{
    if (Field *f = findField(name))
        return *f;
    throw DataError(QStringLiteral("Campo '%1' não encontrado").arg(name));
}

// A hit in the Latin-1 map records the name's data pointer and field index at placeOf(name),
// moving the entry that was there one place on. A miss falls back to findField, so case folding
// still applies.
Field *DataSet::findFieldByHash(QLatin1StringView name) const
{
    const auto it = m_fieldByLatin1.constFind(QByteArray::fromRawData(name.data(), name.size()));
    if (it != m_fieldByLatin1.cend()) {
        // the one found last stays, the one before moves to the neighbour
        const std::size_t at = placeOf(name);
        m_namePlaces[at + 1] = m_namePlaces[at];
        m_namePlaces[at] = {name.data(), *it};
        return m_fields[std::size_t(*it)].get();
    }
    return findField(QString(name));
}

QList<FieldDef> DataSet::fieldDefs() const
{
    QList<FieldDef> defs;
    for (const auto &f : m_fields)
        defs << f->def();
    return defs;
}

// ---- opening and closing ----

void DataSet::buildColumns()
{
    // the columns of an emptied store serve fields of the same types as they are
    std::vector<Column> &columns = m_store->columns;
    // Columns are kept only when count and types match field by field: an emptied store with
    // Integer and String columns keeps them for the same two fields, and any difference rebuilds
    // them all.
    if (columns.size() == m_fields.size()
        && std::equal(columns.begin(), columns.end(), m_fields.begin(),
                      [](const Column &c, const auto &f) { return c.type() == f->type(); }))
        return;
    columns.clear();
    columns.reserve(m_fields.size());
    for (const auto &f : m_fields)
        columns.emplace_back(f->type());
}

// The store's cursor list is how emptyStore tells whether another dataset still reads it.
void DataSet::attachStore(std::shared_ptr<RowStore> store)
{
    detachStore();
    m_store = std::move(store);
    m_store->cursors.push_back(this);
}

// A store no clone shares is emptied where it is, so the next read finds its columns and their
// first blocks ready (a window reads its dataset again at every search); a shared one stays
// with the clones and this dataset takes a new one.
void DataSet::emptyStore()
{
    m_keyLookups.clear();   // gathered again from the next rows, if searched
    // Neither another shared owner nor another cursor means this dataset alone sees the store.
    if (m_store && m_store.use_count() == 1 && m_store->cursors.size() == 1)
        m_store->clearRows();
    else
        attachStore(std::make_shared<RowStore>());
}

void DataSet::detachStore()
{
    if (!m_store)
        return;
    auto &c = m_store->cursors;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
    m_store.reset();
}

// The Loader is destroyed at once: its constructor empties the store and builds columns, its
// destructor opens the dataset in Browse with no rows.
void DataSet::createDataSet()
{
    if (m_fields.empty())
        throw DataError(QStringLiteral("Conjunto de dados sem campos"));
    if (isActive())
        close();
    Loader loader(*this);
}

// A read going on is stopped first, before its store is emptied. Afterwards the cursor is -1 with
// both bof and eof set, and no edit buffer is kept.
void DataSet::close()
{
    stopLoading();
    if (!isActive())
        return;
    if (!quiet())
        emit aboutToReset();
    emptyStore();
    m_order.clear();
    m_positionsValid = false;
    m_buffer.clear();
    m_modified = false;
    m_pos = -1;
    m_bof = m_eof = true;
    m_state = DataSetState::Inactive;
    if (!quiet()) {
        emit reset();
        emit stateChanged(m_state);
    }
}

// Appends one cell per column: missing values become nulls and values past the last column are
// ignored, so three columns given two values get a null third. If a cell throws, the rest get
// nulls and the row is still registered before rethrowing, so every column keeps the same length.
RowId DataSet::RowWriter::appendRow(std::span<const QVariant> values)
{
    RowStore &store = *m_dataSet.m_store;
    const std::size_t n = store.columns.size();
    std::size_t i = 0;
    try {
        for (; i < n; ++i) {
            if (i < values.size())
                store.columns[i].appendValue(values[i]);
            else
                store.columns[i].appendNull();
        }
    } catch (...) {
        // the failed value's cell is in; the row stays whole
        for (++i; i < n; ++i)
            store.columns[i].appendNull();
        m_row = store.appendAppendedRow();
        throw;
    }
    m_row = store.appendAppendedRow();
    return m_row;
}

// Runs the calculate hook for rows from..to-1 only; a row whose hook fails is logged and skipped
// so the others still get their values.
void DataSet::RowWriter::calculate(RowId from, RowId to)
{
    DataSet &ds = m_dataSet;
    if (!ds.onCalcFields)
        return;
    for (RowId r = from; r < to; ++r) {
        try {
            ds.calculate(r);
        } catch (...) {
            // a calculate hook that fails leaves that row's calculated fields empty
            qCWarning(lcHandled) << "calculated fields left blank:" << ds.name() << "row" << r;
        }
    }
}

// The state goes to Inactive while filling, and the store is emptied before columns are built so
// they are built in the store that will hold the rows.
DataSet::Loader::Loader(DataSet &dataSet) : RowWriter(dataSet)
{
    if (m_dataSet.m_fields.empty())
        throw DataError(QStringLiteral("Conjunto de dados sem campos"));
    m_dataSet.stopLoading();
    if (!m_dataSet.quiet())
        emit m_dataSet.aboutToReset();
    m_dataSet.m_state = DataSetState::Inactive;
    m_dataSet.emptyStore();
    m_dataSet.buildColumns();
    m_dataSet.m_order.clear();
    m_dataSet.m_positionsValid = false;
    m_dataSet.m_buffer.clear();
    m_dataSet.m_modified = false;
}

// Calculates every slot, opens in Browse and lets resort build the order; the cursor goes to the
// first row or -1, bof is always set, and eof only when there are no rows.
DataSet::Loader::~Loader()
{
    DataSet &ds = m_dataSet;
    calculate(0, RowId(ds.m_store->slotCount()));
    ds.m_state = DataSetState::Browse;
    ds.resort(false);
    ds.m_pos = ds.m_order.empty() ? -1 : 0;
    ds.m_bof = true;
    ds.m_eof = ds.m_order.empty();
    if (!ds.quiet()) {
        emit ds.reset();
        emit ds.stateChanged(ds.m_state);
        emit ds.currentChanged(ds.m_pos);
    }
}

// In Inserted mode the dataset must be open and allowed to insert, and checkBrowseMode posts or
// cancels any edit first. m_firstSlot marks where this appender's rows begin.
DataSet::Appender::Appender(DataSet &dataSet, AppendAs as) : RowWriter(dataSet), m_as(as)
{
    if (as == AppendAs::Inserted) {
        dataSet.checkActive();
        dataSet.checkBrowseMode();
        dataSet.checkCanChange(dataSet.m_allowInsert, QStringLiteral("Inclusões não são permitidas"));
        // a read going on is read to its end first: its rows are not this appender's
        dataSet.fetchAll();
    }
    m_firstSlot = RowId(dataSet.m_store->slotCount());
}

// Frees every slot from m_firstSlot on, which leaves the destructor nothing to do.
void DataSet::Appender::discard()
{
    for (RowId r = m_firstSlot; r < RowId(m_dataSet.m_store->slotCount()); ++r)
        m_dataSet.m_store->setState(r, RowState::Free);
    m_discarded = true;
}

// Rows appended as Inserted are marked and logged as changes; others stay as read. A sorted
// dataset re-sorts; in natural order the new ids go to the end of the order and an empty dataset's
// cursor moves to the first row.
DataSet::Appender::~Appender()
{
    DataSet &ds = m_dataSet;
    const RowId end = RowId(ds.m_store->slotCount());
    if (end == m_firstSlot || m_discarded)
        return;
    calculate(m_firstSlot, end);
    if (m_as == AppendAs::Inserted) {
        for (RowId r = m_firstSlot; r < end; ++r) {
            ds.m_store->setState(r, RowState::Inserted);
            ds.m_store->logChange(r);
        }
    }
    const auto tellClones = [&] {
        if (m_as == AppendAs::Inserted)
            for (RowId r = m_firstSlot; r < end; ++r)
                ds.broadcastAdded(r);
    };
    if (!ds.isNaturalOrder()) {
        // rows read into a sorted dataset take their places in one re-sort
        ds.resort(true);
        tellClones();
        return;
    }
    // The first new position; ten rows before and three appended give rowsAppended(10, 12).
    const int first = int(ds.m_order.size());
    for (RowId r = m_firstSlot; r < end; ++r)
        ds.m_order.push_back(r);
    ds.m_positionsValid = false;
    const bool wasEmpty = ds.m_pos < 0;
    if (wasEmpty) {
        ds.m_pos = 0;
        ds.m_bof = true;
    }
    ds.m_eof = false;
    if (!ds.quiet()) {
        emit ds.rowsAppended(first, int(ds.m_order.size()) - 1);
        if (wasEmpty)
            emit ds.currentChanged(ds.m_pos);
    }
    tellClones();
}

// ---- a read going on ----

void DataSet::startFeed(std::unique_ptr<RowFeed> feed)
{
    // Stopping the earlier read emits loadFinished for it before the new one begins.
    stopLoading();
    m_feed = std::move(feed);
    scheduleSlice();
}

void DataSet::scheduleSlice()
{
    // A timer of its own, not a posted call: the event loop then takes its other timers and
    // paints between two slices instead of running slice after slice. It belongs to the
    // dataset, so nothing runs into a dataset that is gone.
    if (!m_sliceTimer) {
        m_sliceTimer = new QTimer(this);
        m_sliceTimer->setSingleShot(true);
        m_sliceTimer->setInterval(0);
        // The check covers a timeout that comes after stopLoading or fetchAll took the feed.
        connect(m_sliceTimer, &QTimer::timeout, this, [this] {
            if (m_feed)
                readSlice();
        });
    }
    m_sliceTimer->start();
}

// Reads one slice; true means more rows are coming. Library errors and std::exception end the read
// with their message shown, keeping the rows already read.
void DataSet::readSlice()
{
    bool more = false;
    QString failure;
    try {
        more = m_feed->readSlice();
    } catch (const Error &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (more) {
        scheduleSlice();
        return;
    }
    // the end, or a failure: the rows read stay, the read stops
    m_feed.reset();
    if (!failure.isEmpty())
        messages().error(QStringLiteral("Velto"), failure);
    emit loadFinished();
}

void DataSet::fetchAll() const
{
    if (!m_feed)
        return;
    // Callers such as recordCount are const but still need every row.
    auto &self = const_cast<DataSet &>(*this);
    // the feed goes first, so nothing it does can start the same read again; a failure
    // keeps the rows read and goes to the caller
    std::unique_ptr<RowFeed> feed = std::move(self.m_feed);
    if (self.m_sliceTimer)
        self.m_sliceTimer->stop();
    // The guard emits loadFinished even when readAll throws.
    const auto finished = qScopeGuard([&self] { emit self.loadFinished(); });
    feed->readAll();
}

void DataSet::stopLoading()
{
    if (!m_feed)
        return;
    // The feed is destroyed without reading further; rows already read stay in the store.
    std::unique_ptr<RowFeed> feed = std::move(m_feed);
    if (m_sliceTimer)
        m_sliceTimer->stop();
    feed.reset();
    emit loadFinished();
}

// ---- cursor ----

void DataSet::checkActive() const
{
    if (!isActive())
        throw DataError(kClosed);
}

int DataSet::recordCount() const
{
    // every row counts, also those a read going on has not reached yet
    fetchAll();
    return postedRows();
}

// A pending insert is no posted row: five positions with the cursor on PendingRow in Insert give
// 4.
int DataSet::postedRows() const
{
    const int n = int(m_order.size());
    return (m_state == DataSetState::Insert && m_pos >= 0 && m_order[std::size_t(m_pos)] == PendingRow) ? n - 1 : n;
}

void DataSet::moveTo(int pos)
{
    // No signal when the position is unchanged.
    if (pos == m_pos)
        return;
    m_pos = pos;
    if (!quiet())
        emit currentChanged(m_pos);
}

// checkBrowseMode posts or cancels an open edit first. No fetchAll, since only the first row is
// needed; an empty dataset ends at -1 with bof and eof both set.
void DataSet::first()
{
    checkActive();
    checkBrowseMode();
    moveTo(m_order.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_order.empty();
}

void DataSet::last()
{
    checkActive();
    checkBrowseMode();
    // The last row is known only once the read has ended.
    fetchAll();
    moveTo(int(m_order.size()) - 1);
    m_eof = true;
    m_bof = m_order.empty();
}

void DataSet::next()
{
    checkActive();
    checkBrowseMode();
    // past the rows read, a read going on gives the rest: a walk to eof sees every row
    if (m_pos + 1 >= int(m_order.size()))
        fetchAll();
    if (m_pos + 1 < int(m_order.size())) {
        moveTo(m_pos + 1);
        m_bof = false;
        m_eof = false;
    } else {
        // At the last row the cursor stays and only eof is set.
        m_eof = true;
    }
}

void DataSet::prior()
{
    checkActive();
    checkBrowseMode();
    if (m_pos > 0) {
        moveTo(m_pos - 1);
        m_bof = false;
        m_eof = false;
    } else {
        // At the first row, or -1, the cursor stays and only bof is set.
        m_bof = true;
    }
}

void DataSet::setRecNo(int pos)
{
    checkActive();
    // The row at pos now (a click on a row of the list) is the one gone to, wherever posting
    // the row being edited moves the rows; the row being inserted is the one posted.
    const bool shown = pos >= 0 && pos < int(m_order.size());
    // Taken before checkBrowseMode, which may post and so move rows.
    const RowId wanted = shown ? m_order[std::size_t(pos)] : PendingRow;
    const bool pending = shown && wanted == PendingRow;
    checkBrowseMode();
    // A click on the row being inserted lands where that row stands once posted.
    if (pending)
        pos = m_pos;
    else if (shown && (pos >= int(m_order.size()) || m_order[std::size_t(pos)] != wanted))
        pos = positionOf(wanted);
    // A position outside the rows is ignored without an error.
    if (pos < 0 || pos >= int(m_order.size()))
        return;
    moveTo(pos);
    m_bof = m_eof = false;
}

// Reads every row first, then compares in order and moves to the first match. Values are
// normalized to their field types; text fields compare with the case option, and partialKey
// matches by prefix, when both sides are non-null; other values go through sameValue. A count of
// values that differs from the count of fields throws.
bool DataSet::locate(const QString &fieldNames, const QVariantList &values, bool caseInsensitive, bool partialKey)
{
    checkActive();
    checkBrowseMode();
    fetchAll();
    QList<Field *> fields;
    for (const QString &n : IndexDef::splitNames(fieldNames))
        fields << &fieldByName(n);
    if (fields.size() != values.size())
        throw DataError(QStringLiteral("Número de valores diferente do número de campos"));
    QVariantList wanted;
    for (int i = 0; i < fields.size(); ++i)
        wanted << normalizeValue(values[i], fields[i]->type(), fields[i]->name());
    const auto cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int pos = 0; pos < int(m_order.size()); ++pos) {
        const RowId row = m_order[std::size_t(pos)];
        bool match = true;
        for (int i = 0; i < fields.size() && match; ++i) {
            const QVariant v = storedValue(row, fields[i]->index());
            if (isTextType(fields[i]->type()) && !v.isNull() && !wanted[i].isNull()) {
                const QString a = v.toString(), b = wanted[i].toString();
                match = partialKey ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
            } else {
                match = sameValue(v, wanted[i]);
            }
        }
        if (match) {
            moveTo(pos);
            m_bof = m_eof = false;
            return true;
        }
    }
    return false;
}

Bookmark DataSet::bookmark() const
{
    // The row being inserted has no store row yet, so it has no bookmark.
    if (m_pos < 0 || m_order[std::size_t(m_pos)] == PendingRow)
        return NoBookmark;
    return m_order[std::size_t(m_pos)];
}

int DataSet::positionOf(Bookmark mark) const
{
    // Ids past the store's slots, or rows left out of the order (deleted or freed), give -1.
    if (mark == NoBookmark || mark >= m_store->slotCount())
        return -1;
    // rebuilt once after the order changed, so a run of look-ups costs one pass
    if (!m_positionsValid) {
        // With four slots and order [2, 0] the table is [1, -1, 0, -1].
        m_positions.assign(m_store->slotCount(), -1);
        for (std::size_t i = 0; i < m_order.size(); ++i)
            if (m_order[i] != PendingRow)
                m_positions[m_order[i]] = int(i);
        m_positionsValid = true;
    }
    return mark < m_positions.size() ? m_positions[mark] : -1;
}

Bookmark DataSet::rowAt(int pos) const
{
    if (pos < 0 || pos >= int(m_order.size()))
        return NoBookmark;
    return m_order[std::size_t(pos)];
}

bool DataSet::bookmarkValid(Bookmark mark) const
{
    return positionOf(mark) >= 0;
}

void DataSet::gotoBookmark(Bookmark mark)
{
    checkActive();
    checkBrowseMode();
    const int pos = positionOf(mark);
    // A bookmark whose row is no longer shown throws rather than leaving the cursor where it was.
    if (pos < 0)
        throw DataError(QStringLiteral("Registro não encontrado"));
    moveTo(pos);
    m_bof = m_eof = false;
}

// ---- states ----

void DataSet::setState(DataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    if (!quiet())
        emit stateChanged(state);
}

void DataSet::checkCanChange(bool allowed, const QString &refusal) const
{
    // Read-only is checked before the given refusal and wins over it.
    if (m_readOnly)
        throw DataError(kReadOnly);
    if (!allowed)
        throw DataError(refusal);
}

void DataSet::setAllowedChanges(bool insert, bool modify, bool remove)
{
    m_allowInsert = insert;
    m_allowModify = modify;
    m_allowDelete = remove;
}

// pos must lie between 0 and the count of rows. The order holds PendingRow at pos and the buffer
// starts all null. If onNewRecord or the calculation throws, cancel removes the placeholder before
// rethrowing.
void DataSet::newRow(int pos)
{
    checkActive();
    checkBrowseMode();
    checkCanChange(m_allowInsert, QStringLiteral("Inclusões não são permitidas"));
    // a new row takes its place among every row, never among the first ones read
    fetchAll();
    if (!quiet())
        emit rowAboutToBeInserted(pos);
    m_order.insert(m_order.begin() + pos, PendingRow);
    m_positionsValid = false;
    m_buffer.assign(m_fields.size(), QVariant());
    m_pos = pos;
    m_bof = m_eof = false;
    setState(DataSetState::Insert);
    if (!quiet()) {
        emit rowInserted(pos);
        emit currentChanged(pos);
    }
    try {
        if (onNewRecord)
            onNewRecord(*this);
        calculateBuffer();
    } catch (...) {
        cancel();
        throw;
    }
    // defaults alone do not make a row worth posting
    m_modified = false;
}

void DataSet::insert()
{
    checkActive();
    checkBrowseMode();
    // The new row goes before the current one; an empty dataset takes it at 0.
    newRow(m_pos < 0 ? 0 : m_pos);
}

void DataSet::append()
{
    checkActive();
    checkBrowseMode();
    fetchAll();
    newRow(int(m_order.size()));
}

// Does nothing while editing. An empty dataset appends instead, entering Insert, and both
// m_allowModify and m_modificationsAllowed must hold before the current row is copied into the
// buffer.
void DataSet::edit()
{
    checkActive();
    if (isEditing())
        return;
    if (m_order.empty()) {
        append();
        return;
    }
    checkCanChange(m_allowModify && m_modificationsAllowed, QStringLiteral("Modificações não são permitidas"));
    const RowId row = m_order[std::size_t(m_pos)];
    m_buffer.resize(m_fields.size());
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        m_buffer[i] = m_store->columns[i].value(row);
    m_modified = false;
    setState(DataSetState::Edit);
}

// A value is missing when it is null or an empty string; the field's control gets focus before the
// throw so the user lands on it.
void DataSet::requireField(const Field &field) const
{
    const bool missing = withFieldValue(field.index(), [](const QVariant &v) {
        const int id = heldTypeId(v);
        return id == QMetaType::UnknownType || (id == QMetaType::QString && static_cast<const QString *>(v.constData())->isEmpty());
    });
    if (missing) {
        const_cast<Field &>(field).focusControl();
        throw DataError(QStringLiteral("O campo '%1' deve ter um valor").arg(field.displayLabel()));
    }
}

void DataSet::writeBuffer(RowId row)
{
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        m_store->columns[i].setValue(row, m_buffer[i]);
    m_store->rewrote(row);
}

// Pulls values from the controls, lets beforePost refuse by throwing, requires every required
// non-calculated field, and calculates once if that does not happen on each change. An edit saves
// the original on a row's first change and writes only when something changed; an insert takes a
// new store row that replaces PendingRow. Either way the row then takes its place in the order.
void DataSet::post()
{
    checkActive();
    if (!isEditing())
        return;
    updateRecord();
    if (beforePost)
        beforePost(*this);
    for (const auto &f : m_fields)
        if (f->isRequired() && !f->isCalculated())
            requireField(*f);
    if (!m_autoCalcFields)
        calculateBuffer();

    RowId row;
    if (m_state == DataSetState::Edit) {
        row = m_order[std::size_t(m_pos)];
        if (m_modified) {
            // Only the first change keeps an original, so fieldOldValue shows the value from
            // before all edits.
            if (m_store->state(row) == RowState::Unchanged) {
                m_store->originals[row] = m_store->copyRow(row, RowState::Original);
                m_store->setState(row, RowState::Modified);
            }
            m_store->logChange(row);
            writeBuffer(row);
        }
        m_buffer.clear();
        m_modified = false;
        setState(DataSetState::Browse);
        if (!quiet())
            emit rowChanged(m_pos);
        // an edited row takes its place in the order as a new one does, the cursor with it
        takePlace(m_pos);
        broadcastPosted(row);
    } else {
        row = m_store->appendRow();
        writeBuffer(row);
        m_store->setState(row, RowState::Inserted);
        m_store->logChange(row);
        m_buffer.clear();
        m_modified = false;
        // the new row takes its place in the order
        m_order[std::size_t(m_pos)] = row;
        m_positionsValid = false;
        setState(DataSetState::Browse);
        if (!quiet())
            emit rowChanged(m_pos);
        takePlace(m_pos);
        broadcastAdded(row);
    }
    if (afterPost)
        afterPost(*this);
}

// A pending insert is removed from the order and the cursor keeps its position or moves to the
// last row: at position 3 of four rows it ends at 2, and at -1 when none remain. Otherwise only
// the buffer goes.
void DataSet::cancel()
{
    if (!isEditing())
        return;
    const bool inserting = m_state == DataSetState::Insert;
    m_buffer.clear();
    m_modified = false;
    if (inserting && m_pos >= 0 && m_order[std::size_t(m_pos)] == PendingRow) {
        const int pos = m_pos;
        if (!quiet())
            emit rowAboutToBeRemoved(pos);
        m_order.erase(m_order.begin() + pos);
        m_positionsValid = false;
        m_pos = std::min(pos, int(m_order.size()) - 1);
        setState(DataSetState::Browse);
        if (!quiet()) {
            emit rowRemoved(pos);
            emit currentChanged(m_pos);
        }
    } else {
        setState(DataSetState::Browse);
        if (!quiet())
            emit rowChanged(m_pos);
    }
    m_bof = m_pos <= 0;
    m_eof = m_order.empty();
}

int DataSet::addRecordUpdater(std::function<void()> updater)
{
    // Ids only grow and are never reused, so removing one never takes another's.
    m_updaters.emplace_back(m_nextUpdater, std::move(updater));
    return m_nextUpdater++;
}

void DataSet::removeRecordUpdater(int id)
{
    std::erase_if(m_updaters, [id](const auto &u) { return u.first == id; });
}

void DataSet::updateRecord()
{
    if (!isEditing())
        return;
    // A copy, so an updater may add or remove updaters while they run.
    for (const auto &[id, updater] : std::vector(m_updaters)) {
        Q_UNUSED(id);
        updater();
    }
}

// An untouched edit or insert is cancelled, a changed one posted, and a refused post throws to the
// caller.
void DataSet::checkBrowseMode()
{
    if (!isEditing())
        return;
    updateRecord();
    if (m_modified)
        post();
    else
        cancel();
}

void DataSet::deleteRecord()
{
    checkActive();
    // Deleting the row being inserted only cancels it.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (isEmpty())
        throw DataError(kEmpty);
    checkCanChange(m_allowDelete, QStringLiteral("Exclusões não são permitidas"));
    if (beforeDelete)
        beforeDelete(*this);
    if (m_state == DataSetState::Edit) {
        m_buffer.clear();
        m_modified = false;
        setState(DataSetState::Browse);
    }
    const RowId row = m_order[std::size_t(m_pos)];
    // A row inserted since the last save leaves nothing to save and is freed; any other is marked
    // Deleted and logged.
    switch (m_store->state(row)) {
    case RowState::Inserted:
        m_store->forget(row);
        m_store->setState(row, RowState::Free);
        break;
    default:
        m_store->setState(row, RowState::Deleted);
        m_store->logChange(row);
        break;
    }
    storeRowRemoved(row);
    broadcastRemoved(row);
}

// ---- values ----

QVariant DataSet::storedValue(RowId row, int field) const
{
    return m_store->columns[std::size_t(field)].value(row);
}

// Inside a read, RowReader or calculate chooses the buffer, a store row or nothing. Otherwise an
// edit reads its buffer and browsing reads the current row; a closed dataset or a cursor at -1
// gives nothing.
DataSet::ValueSource DataSet::valueSource(int field) const
{
    if (m_readDepth > 0) {
        if (m_readNothing || (m_readBuffer && std::size_t(field) >= m_buffer.size()))
            return {};
        return m_readBuffer ? ValueSource{&m_buffer[std::size_t(field)], 0, false} : ValueSource{nullptr, m_readRow, false};
    }
    if (isEditing())
        return std::size_t(field) < m_buffer.size() ? ValueSource{&m_buffer[std::size_t(field)], 0, false} : ValueSource{};
    if (m_pos < 0 || m_state == DataSetState::Inactive)
        return {};
    return {nullptr, m_order[std::size_t(m_pos)], false};
}

QVariant DataSet::fieldValue(int field) const
{
    const ValueSource s = valueSource(field);
    return s.held ? *s.held : s.none ? QVariant() : storedValue(s.row, field);
}

bool DataSet::fieldIsNull(int field) const
{
    // edit buffers hold normalized values: null is an empty variant
    const ValueSource s = valueSource(field);
    // A store cell answers its own null test, without building the value.
    return s.held ? heldTypeId(*s.held) == QMetaType::UnknownType
                  : s.none || m_store->columns[std::size_t(field)].isNull(s.row);
}

QVariant DataSet::fieldOldValue(int field) const
{
    // Inserts, and rows inserted since the last save, have no old value.
    if (m_state == DataSetState::Insert || m_pos < 0)
        return {};
    const RowId row = m_order[std::size_t(m_pos)];
    if (row == PendingRow || m_store->state(row) == RowState::Inserted)
        return {};
    return storedValue(m_store->originalOf(row), field);
}

// In CalcFields only calculated fields are set, straight into the buffer or the store row, without
// validation, the modified flag or signals. Otherwise the value is normalized and cut to size,
// validate may refuse it before the buffer changes, and only non-calculated fields mark the row
// modified and trigger a recalculation. Inside setFieldsTogether the change signal waits for the
// end.
void DataSet::setFieldValue(int index, const QVariant &value)
{
    Field &f = field(index);
    QVariant converted;
    const QVariant *v = &value;
    if (m_state == DataSetState::CalcFields) {
        if (!f.isCalculated())
            throw DataError(kNotEditing);
        v = &normalizedValue(value, f.type(), converted);
        if (m_readBuffer)
            m_buffer[std::size_t(index)] = *v;
        else
            m_store->columns[std::size_t(index)].setValue(m_readRow, *v);
        return;
    }
    if (!isEditing())
        throw DataError(kNotEditing);
    v = &takenValue(f, value, converted);
    if (f.validate)
        f.validate(f, *v);
    m_buffer[std::size_t(index)] = *v;
    if (m_writes)
        m_writes->emplace_back(index, *v);
    if (!f.isCalculated())
        m_modified = true;
    if (f.changed)
        f.changed(f);
    if (!f.isCalculated() && m_autoCalcFields)
        calculateBuffer();
    if (m_togetherDepth > 0)
        m_changedTogether = true;
    else if (!quiet())
        emit rowChanged(m_pos);
}

// Normalizes to the field's type and cuts sized text other than Memo to the field size: a size 5
// field given "abcdefg" takes "abcde". The result is the input itself or converted.
const QVariant &DataSet::takenValue(const Field &f, const QVariant &value, QVariant &converted)
{
    const QVariant *v = &normalizedValue(value, f.type(), converted);
    if (f.size() > 0 && isTextType(f.type()) && f.type() != FieldType::Memo && heldTypeId(*v) == QMetaType::QString) {
        const QString &text = *static_cast<const QString *>(v->constData());
        if (text.size() > f.size()) {
            converted = text.left(f.size());
            v = &converted;
        }
    }
    return *v;
}

// True when takenValue would return the value unchanged; a null always qualifies.
bool DataSet::takenAsItIs(const Field &f, const QVariant &value)
{
    const int id = heldTypeId(value);
    if (id == QMetaType::UnknownType)
        return true;
    if (!isNormalized(value, f.type()))
        return false;
    return !(f.size() > 0 && id == QMetaType::QString && f.type() != FieldType::Memo
             && static_cast<const QString *>(value.constData())->size() > f.size());
}

QVariant DataSet::takenValue(const Field &f, const QVariant &value)
{
    QVariant converted;
    const QVariant &taken = takenValue(f, value, converted);
    // converted is moved out only when it was used; otherwise the input is copied.
    return &taken == &converted ? std::move(converted) : taken;
}

QVariant DataSet::takenValue(const Field &f, QVariant &&value)
{
    QVariant converted;
    const QVariant &taken = takenValue(f, value, converted);
    return &taken == &converted ? std::move(converted) : std::move(value);
}

// Gathers the writes setFieldValue makes during setFields; a nested call also hands them to the
// outer one, and the guard restores the outer list even when setFields throws.
DataSet::FieldWrites DataSet::fieldWritesOf(const std::function<void()> &setFields)
{
    FieldWrites writes;
    FieldWrites *outer = std::exchange(m_writes, &writes);
    const auto restore = qScopeGuard([&] { m_writes = outer; });
    setFields();
    if (outer)
        outer->insert(outer->end(), writes.begin(), writes.end());
    return writes;
}

void DataSet::setFieldsTogether(const std::function<void()> &setFields)
{
    ++m_togetherDepth;
    const auto tell = [this] {
        // Only the outermost call signals, once, and only if some field changed.
        if (--m_togetherDepth == 0 && std::exchange(m_changedTogether, false) && !quiet() && m_pos >= 0)
            emit rowChanged(m_pos);
    };
    try {
        setFields();
    } catch (...) {
        tell();   // what was set before the failure shows
        throw;
    }
    tell();
}

// CalcFields makes setFieldValue write calculated fields into this store row. The read state is
// saved and restored, so a calculation inside a RowReader leaves the reader pointing where it was.
void DataSet::calculate(RowId row)
{
    if (!onCalcFields)
        return;
    const DataSetState saved = m_state;
    ++m_readDepth;
    const RowId savedRow = m_readRow;
    const bool savedBuffer = m_readBuffer;
    const bool savedNothing = m_readNothing;
    m_readRow = row;
    m_readBuffer = false;
    m_readNothing = false;
    m_state = DataSetState::CalcFields;
    auto restore = qScopeGuard([&] {
        m_state = saved;
        m_readNothing = savedNothing;
        m_readRow = savedRow;
        m_readBuffer = savedBuffer;
        --m_readDepth;
    });
    onCalcFields(*this);
}

// The same pass against the edit buffer; outside an edit there is no buffer to fill.
void DataSet::calculateBuffer()
{
    if (!onCalcFields || !isEditing())
        return;
    const DataSetState saved = m_state;
    ++m_readDepth;
    const bool savedBuffer = m_readBuffer;
    const bool savedNothing = m_readNothing;
    m_readBuffer = true;
    m_readNothing = false;
    m_state = DataSetState::CalcFields;
    auto restore = qScopeGuard([&] {
        m_state = saved;
        m_readNothing = savedNothing;
        m_readBuffer = savedBuffer;
        --m_readDepth;
    });
    onCalcFields(*this);
}

QVariant DataSet::valueAt(int pos, int field) const
{
    RowReader reader(*this, pos);
    return fieldValue(field);
}

// A position out of range, or on PendingRow outside an edit of it, reads as nothing; the row being
// edited reads from the buffer. Row 0 only fills m_readRow when nothing is read.
DataSet::RowReader::RowReader(const DataSet &dataSet, int pos)
    : m_dataSet(dataSet), m_savedRow(dataSet.m_readRow), m_savedBuffer(dataSet.m_readBuffer),
      m_savedNothing(dataSet.m_readNothing)
{
    const bool inRange = pos >= 0 && pos < int(dataSet.m_order.size());
    const RowId row = inRange ? dataSet.m_order[std::size_t(pos)] : PendingRow;
    // the row being edited is read from the edit buffer
    dataSet.m_readBuffer = inRange && dataSet.isEditing() && pos == dataSet.m_pos;
    dataSet.m_readNothing = !dataSet.m_readBuffer && row == PendingRow;
    dataSet.m_readRow = row == PendingRow ? 0 : row;
    ++dataSet.m_readDepth;
}

DataSet::RowReader::~RowReader()
{
    m_dataSet.m_readRow = m_savedRow;
    m_dataSet.m_readBuffer = m_savedBuffer;
    m_dataSet.m_readNothing = m_savedNothing;
    --m_dataSet.m_readDepth;
}

// ---- views ----

void DataSet::disableControls()
{
    // Calls nest: each disable needs its enable.
    ++m_disabled;
}

void DataSet::enableControls()
{
    // An enable without a disable is ignored, and only the last enable sends the full reset.
    if (m_disabled == 0)
        return;
    if (--m_disabled == 0)
        notifyReset();
}

void DataSet::notifyReset()
{
    // Sent regardless of quiet() so views catch up on everything held back.
    emit aboutToReset();
    emit reset();
    emit stateChanged(m_state);
    emit currentChanged(m_pos);
}

} // namespace velto
