/*
 * Runs one SQL text with named parameters on a Connection. Each parameter slot holds either a
 * QVariant in m_values or a TypedValue in m_typed, and the typed one wins while its kind is set.
 * The text is prepared on first need into a Prepared record tied to the connection's generation,
 * and prepared again once that generation moves on. Before each execute or cursor open, bindInput
 * writes the values into an input message whose wire layout follows the values' types and is
 * rebuilt only when they no longer fit. Failures pass through rethrow, which marks a lost
 * connection or attaches the current values to the error.
 */
#include "data/firebird/statement.h"

#include "common/utf8.h"
#include "data/firebird/client.h"
#include "data/firebird/connection.h"
#include "data/firebird/error.h"
#include "data/firebird/message.h"
#include "data/firebird/transaction.h"
#include "data/firebird/unitofwork.h"

#include <algorithm>
#include <cstring>

namespace velto::fb {

using namespace Firebird;
using message::Field;

// What one prepare produced, plus the input and output buffers reused by every execution until the
// statement is prepared again.
struct Statement::Prepared
{
    // The connection's generation at prepare time; isPrepared compares it, so a statement prepared
    // under an earlier generation is prepared again before use.
    quint64 generation = 0;
    IStatement *statement = nullptr;
    bool cursor = false;
    client::Status status;   // for each call on the statement: a status of its own costs an allocation

    client::Ref<IMessageMetadata> inDeclaredMeta;
    std::vector<Field> inDeclared;
    client::Ref<IMessageMetadata> inWireMeta;   // the types the current values travel as
    std::vector<Field> inWire;
    std::vector<int> inWireValueType;           // the value type each wire field was chosen for
    bool inBlob = false;                        // a wire field is a blob
    QByteArray inBuffer;
    // For each input field the server sees, in order, the index of the slot in m_values that gives
    // its value.
    QList<int> slotOfMarker;

    client::Ref<IMessageMetadata> outMeta;
    std::vector<Field> out;
    QByteArray outBuffer;
    QList<Column> columns;

    // A successful free ends the statement and lets the object go; when free fails, release still
    // drops the client's reference.
    ~Prepared()
    {
        if (!statement)
            return;
        client::Status st;
        statement->free(&st);
        if (st.failed())
            statement->release();
    }
};

namespace {

// Invalid QVariant handed out by reference for markers with no value, so it must outlive each
// call.
const QVariant kNoValue;

unsigned char *bytes(QByteArray &b)
{
    return reinterpret_cast<unsigned char *>(b.data());
}

// Rows of a query run for its effects only.
struct DiscardingSink : RowSink
{
    // One row buffer reused for every row, so rows read through execute are overwritten, never
    // kept.
    QVariantList row;
    void begin(const QList<Column> &columns) override { row.resize(columns.size()); }
    std::span<QVariant> addRow() override { return {row.data(), size_t(row.size())}; }
};

} // namespace

Statement::Statement(Connection &connection, const QString &sql)
    : m_connection(connection)
    , m_parsed(NamedParameters::parse(sql))
{
    // One QVariant and one TypedValue per distinct name, all starting empty.
    m_values.resize(m_parsed.names.size());
    m_typed.resize(std::size_t(m_values.size()));
}

Statement::~Statement() = default;

const QString &Statement::sql() const
{
    return m_parsed.sql;
}

const QStringList &Statement::parameterNames() const
{
    return m_parsed.names;
}

void Statement::setValue(const QString &name, const QVariant &value)
{
    // Names are matched upper-cased, so setValue("id", 5) fills slot "ID"; an empty name fails
    // like an unknown one.
    const qsizetype slot = name.isEmpty() ? -1 : m_parsed.names.indexOf(name.toUpper());
    if (slot < 0)
        throw Error(QStringLiteral("Parâmetro desconhecido: %1").arg(name));
    valueAt(slot) = value;
}

void Statement::setText(int index, QByteArrayView utf8)
{
    // Bytes that are not valid UTF-8 are decoded by utf8::decode and stored as a QVariant instead
    // of typed text.
    if (!utf8.isValidUtf8()) {
        valueAt(index) = utf8::decode(utf8);
        return;
    }
    // the room of the last text set here is reused: no allocation per value
    TypedValue &v = typedAt(index);
    v.kind = TypedValue::Kind::Text;
    v.text.resize(utf8.size());
    if (!utf8.isEmpty())
        std::memcpy(v.text.data(), utf8.data(), std::size_t(utf8.size()));
}

QVariant Statement::value(int index) const
{
    checkIndex(index);
    // After clearValues every value reads as invalid, even though the old values are still held.
    return m_valuesCleared ? QVariant() : plainValueAt(index);
}

QVariant Statement::plainValueAt(qsizetype index) const
{
    const TypedValue &typed = m_typed[std::size_t(index)];
    // The typed value, when set, shadows the QVariant in the same slot.
    return message::plainValue(typed.kind == TypedValue::Kind::None ? m_values.at(index) : message::variantOf(typed));
}

void Statement::forgetTyped()
{
    // the texts' room is kept for the next texts
    for (TypedValue &v : m_typed)
        v.kind = TypedValue::Kind::None;
}

void Statement::typedAsVariants()
{
    // Cleared values count as absent, so nothing is converted.
    if (m_valuesCleared)
        return;
    for (std::size_t i = 0; i < m_typed.size(); ++i) {
        // Each typed value becomes a QVariant and its kind is reset, leaving only QVariants for
        // the layout code.
        if (m_typed[i].kind != TypedValue::Kind::None) {
            m_values[qsizetype(i)] = message::variantOf(m_typed[i]);
            m_typed[i].kind = TypedValue::Kind::None;
        }
    }
}

void Statement::checkIndex(qsizetype index) const
{
    if (index < 0 || index >= m_values.size())
        throw Error(QStringLiteral("Parâmetro %1 não existe (o comando tem %2).").arg(index).arg(m_values.size()));
}

QVariant &Statement::valueAtChecked(qsizetype index)
{
    checkIndex(index);
    // The first value set after clearValues empties every slot, so the values not set again bind
    // as null rather than as the old ones.
    if (m_valuesCleared) {
        for (QVariant &v : m_values)
            v = QVariant();
        forgetTyped();
        m_valuesCleared = false;
    }
    // Setting a slot through here makes its QVariant the one that binds.
    m_typed[std::size_t(index)].kind = TypedValue::Kind::None;
    return m_values[index];
}

void Statement::setValues(const QVariantList &values)
{
    setValues(QVariantList(values));
}

void Statement::setValues(QVariantList &&values)
{
    // The list must give exactly one value per distinct name.
    if (values.size() != m_values.size())
        throw Error(QStringLiteral("O comando tem %1 parâmetros e recebeu %2 valores.")
                        .arg(m_values.size())
                        .arg(values.size()));
    m_values = std::move(values);
    // Typed values left over would otherwise shadow the new list.
    forgetTyped();
    m_valuesCleared = false;
}

void Statement::clearValues()
{
    // the values go when others are set: most uses set them all at once, replacing the list
    m_valuesCleared = true;
}

bool Statement::isPrepared() const
{
    // False after the connection's generation has changed, even if a Prepared record is still
    // held.
    return m_prepared && m_prepared->generation == m_connection.generation();
}

void Statement::prepare()
{
    // A read-only transaction used only for the prepare and committed right after.
    Transaction t(m_connection, Transaction::Access::ReadOnly);
    prepare(t);
    t.commit();
}

void Statement::prepare(Transaction &transaction)
{
    transaction.ensureAttached();
    try {
        // The old record goes first, so a failed prepare leaves the statement unprepared rather
        // than half-updated.
        m_prepared.reset();
        auto p = std::make_unique<Prepared>();
        client::Status st;
        const QByteArray text = m_parsed.sql.toUtf8();
        // The 3 is the SQL dialect argument of IAttachment::prepare.
        p->statement = m_connection.handle()->prepare(&st, transaction.handle(), unsigned(text.size()),
                                                      text.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
        st.check();
        p->generation = m_connection.generation();
        // a cached statement holds its tables: a change of the schema would find them in use
        if (p->statement->getType(&st) == isc_info_sql_stmt_ddl)
            m_connection.dropPreparedStatements();
        st.check();
        // Only statements with a cursor give a result set; the others give at most one output row.
        p->cursor = p->statement->getFlags(&st) & IStatement::FLAG_HAS_CURSOR;
        p->inDeclaredMeta.reset(p->statement->getInputMetadata(&st));
        st.check();
        p->outMeta.reset(p->statement->getOutputMetadata(&st));
        st.check();

        p->inDeclared = message::describe(p->inDeclaredMeta.get());
        if (m_parsed.psql) {
            // A PSQL text's own "?" (if any) take the values in order.
            for (int i = 0; i < int(p->inDeclared.size()); ++i)
                p->slotOfMarker.append(i);
        } else if (qsizetype(p->inDeclared.size()) != m_parsed.slotOfMarker.size()) {
            throw Error(QStringLiteral("O servidor vê %1 parâmetros onde o comando tem %2.")
                            .arg(p->inDeclared.size())
                            .arg(m_parsed.slotOfMarker.size()));
        } else {
            p->slotOfMarker = m_parsed.slotOfMarker;
        }
        // The wire fields start as declared with no value type chosen; inWireMeta is still empty,
        // so the first bindInput builds the layout.
        p->inWire = p->inDeclared;
        p->inWireValueType.assign(p->inDeclared.size(), QMetaType::UnknownType);

        p->out = message::describe(p->outMeta.get());
        p->columns = message::columns(p->outMeta.get());
        // The output buffer is sized once here; run and readRows read every row into it.
        p->outBuffer.resize(p->outMeta->getMessageLength(&st));
        st.check();
        m_prepared = std::move(p);
    } catch (const Error &e) {
        rethrow(e);
    }
}

void Statement::ensurePrepared(Transaction &transaction)
{
    if (!isPrepared())
        prepare(transaction);
}

const QList<Column> &Statement::columns()
{
    if (!isPrepared())
        prepare();
    return m_prepared->columns;
}

bool Statement::returnsRows()
{
    if (!isPrepared())
        prepare();
    return m_prepared->cursor;
}

QString Statement::plan()
{
    if (!isPrepared())
        prepare();
    client::Status st;
    // false asks for the plain plan text rather than the detailed one.
    const char *text = m_prepared->statement->getPlan(&st, false);
    st.check();
    return QString::fromUtf8(text).trimmed();
}

const QVariantList &Statement::returned() const
{
    return m_returned;
}

void Statement::bindInput(Transaction &transaction)
{
    Prepared &p = *m_prepared;
    const size_t n = p.inDeclared.size();
    // A statement without parameters sends no input message.
    if (n == 0)
        return;
    // After clearValues, valueCount is 0, so every marker takes kNoValue and binds as null.
    const qsizetype valueCount = m_valuesCleared ? 0 : m_values.size();
    const int *slotOfMarker = p.slotOfMarker.constData();
    const auto valueOf = [&](size_t i) -> const QVariant & {
        const int slot = slotOfMarker[i];
        return slot < valueCount ? m_values.constData()[slot] : kNoValue;
    };

    const message::BlobContext blobs{m_connection.handle(), transaction.handle()};
    // Values of the types their fields were chosen for (texts no longer) are written in one
    // pass. With a blob among them every value is checked first: a blob written for a message
    // laid out again would be written twice.
    size_t first = 0;   // values before it are known to travel as their fields
    // The single pass needs an existing layout and no blob field.
    if (p.inWireMeta && !p.inBlob) {
        unsigned char *buffer = bytes(p.inBuffer);
        const TypedValue *typed = m_typed.data();
        for (; first < n; ++first) {
            const int slot = slotOfMarker[first];
            // A typed value is written directly; otherwise the QVariant is written only if it
            // still travels as its wire field.
            const bool written = slot < valueCount && typed[slot].kind != TypedValue::Kind::None
                                     ? message::writeIfTravels(p.inWire[first], typed[slot], buffer)
                                     : message::writeIfTravels(p.inWire[first], p.inWireValueType[first],
                                                               valueOf(first), buffer, blobs);
            if (!written)
                break;
        }
        // Every value fitted its field and the buffer is complete.
        if (first == n)
            return;
    }
    // the layout is worked out from QVariants
    typedAsVariants();

    // The message layout follows the values' types; it is rebuilt only when they change. A
    // value of the type its field was chosen for is known to fit without working the type out.
    bool rebuild = !p.inWireMeta;
    for (size_t i = first; i < n && !rebuild; ++i) {
        const QVariant &v = valueOf(i);
        if (message::travelsAs(v, p.inWireValueType[i], p.inWire[i]))
            continue;
        const Field w = message::wireTypeFor(v, p.inDeclared[i]);
        const Field &cur = p.inWire[i];
        // Rebuild when the shape differs, when the value is longer than the field, or when a
        // fixed-length field's length changes; e.g. a 10-byte text in a 20-byte VARYING fits, a
        // 30-byte one does not.
        rebuild = !cur.sameShape(w) || w.length > cur.length || (w.type != SQL_VARYING && w.length != cur.length);
        if (!rebuild)
            p.inWireValueType[i] = v.metaType().id();
    }
    if (rebuild) {
        std::vector<Field> wanted(n);
        for (size_t i = 0; i < n; ++i) {
            const QVariant &v = valueOf(i);
            const Field &cur = p.inWire[i];
            // A null or missing value keeps its current wire field, since null carries no type.
            if (!v.isValid() || v.isNull()) {
                wanted[i] = cur;
                continue;
            }
            wanted[i] = message::wireTypeFor(v, p.inDeclared[i]);
            // VARYING lengths never shrink on rebuild: current 30 and wanted 10 stay at 30, so
            // alternating short and long texts do not rebuild each time.
            if (wanted[i].type == SQL_VARYING && cur.sameShape(wanted[i]))
                wanted[i].length = qMax(wanted[i].length, cur.length);
            p.inWireValueType[i] = v.metaType().id();
        }
        client::Status st;
        p.inWireMeta.reset(message::build(p.inDeclaredMeta.get(), wanted));
        // Fields are described again from the built metadata, which gives the offsets and lengths
        // writes must use.
        p.inWire = message::describe(p.inWireMeta.get());
        // A blob field turns off the single pass on later binds.
        p.inBlob = std::any_of(p.inWire.cbegin(), p.inWire.cend(), [](const Field &f) { return f.type == SQL_BLOB; });
        p.inBuffer.resize(p.inWireMeta->getMessageLength(&st));
        st.check();
    }

    unsigned char *buffer = bytes(p.inBuffer);
    // Every field is written from the start, including those the single pass already wrote.
    for (size_t i = 0; i < n; ++i)
        message::write(p.inWire[i], valueOf(i), buffer, blobs);
}

void Statement::execute(Transaction &transaction)
{
    transaction.ensureAttached();
    try {
        ensurePrepared(transaction);
        // Rows of a statement with a cursor run through execute are read and dropped.
        if (m_prepared->cursor) {
            m_returned.clear();
            DiscardingSink rows;
            fetch(transaction, rows);
            return;
        }
        run(transaction, true);
    } catch (const Error &e) {
        rethrow(e);
    }
}

void Statement::run(Transaction &transaction, bool readReturned)
{
    // Cleared first, so a failure leaves no returned values from an earlier run.
    m_returned.clear();
    Prepared &p = *m_prepared;
    bindInput(transaction);
    const bool hasInput = !p.inDeclared.empty();
    const bool hasOutput = !p.out.empty();
    client::Status &st = p.status;
    // Metadata and buffer are passed as null when there is no input or no output.
    p.statement->execute(&st, transaction.handle(),
                         hasInput ? p.inWireMeta.get() : nullptr, hasInput ? bytes(p.inBuffer) : nullptr,
                         hasOutput ? p.outMeta.get() : nullptr, hasOutput ? bytes(p.outBuffer) : nullptr);
    st.check();
    // When readReturned is false the row is left in outBuffer for the caller to read in its own
    // form.
    if (hasOutput && readReturned) {
        const message::BlobContext blobs{m_connection.handle(), transaction.handle()};
        m_returned.reserve(qsizetype(p.out.size()));
        for (const Field &f : p.out)
            m_returned.append(message::read(f, bytes(p.outBuffer), blobs));
    }
}

void Statement::execute()
{
    runUnitOfWork(m_connection, [this](Transaction &t) { execute(t); });
}

qint64 Statement::rowsAffected()
{
    // An unprepared statement reports 0 without asking the server.
    if (!isPrepared())
        return 0;
    client::Status &st = m_prepared->status;
    const auto affected = qint64(m_prepared->statement->getAffectedRecords(&st));
    st.check();
    return affected;
}

// Binds, opens a cursor the caller owns, and only then calls sink.begin, so columns are announced
// only once the cursor is open.
IResultSet *Statement::openResultSet(Transaction &transaction, RowSink &sink)
{
    Prepared &p = *m_prepared;
    bindInput(transaction);
    const bool hasInput = !p.inDeclared.empty();
    client::Status &st = p.status;
    IResultSet *cursor = p.statement->openCursor(&st, transaction.handle(), hasInput ? p.inWireMeta.get() : nullptr,
                                                 hasInput ? bytes(p.inBuffer) : nullptr, p.outMeta.get(), 0);
    st.check();
    sink.begin(p.columns);
    return cursor;
}

// Reads up to maxRows rows (negative means no limit) or until the deadline passes; atEnd is set
// only when the cursor has no more rows, and the count read is returned.
int Statement::readRows(IResultSet *cursor, Transaction &transaction, RowSink &sink, qsizetype maxRows,
                        QDeadlineTimer deadline, bool &atEnd)
{
    Prepared &p = *m_prepared;
    client::Status &st = p.status;
    const message::BlobContext blobs{m_connection.handle(), transaction.handle()};
    unsigned char *buffer = bytes(p.outBuffer);
    const size_t columnCount = p.out.size();
    const RawRow raw(p.out, buffer, blobs);
    const bool rawRows = sink.wantsRawRows();
    const bool timed = !deadline.isForever();
    int count = 0;
    atEnd = false;
    while (maxRows < 0 || count < maxRows) {
        // the clock is read every few rows: a row takes microseconds
        if (timed && count % 64 == 63 && deadline.hasExpired())
            break;
        // A result other than OK is either an error, thrown by check, or the end of the rows.
        if (cursor->fetchNext(&st, buffer) != IStatus::RESULT_OK) {
            st.check();
            atEnd = true;
            break;
        }
        ++count;
        if (rawRows) {
            // The same RawRow over the one buffer serves every row; the next fetch overwrites what
            // it points at.
            sink.addRawRow(raw);
        } else {
            const std::span<QVariant> row = sink.addRow();
            for (size_t i = 0; i < columnCount; ++i)
                row[i] = message::read(p.out[i], buffer, blobs);
        }
    }
    return count;
}

void Statement::fetch(Transaction &transaction, RowSink &sink)
{
    transaction.ensureAttached();
    try {
        ensurePrepared(transaction);
        Prepared &p = *m_prepared;
        if (!p.cursor) {   // EXECUTE PROCEDURE, INSERT ... RETURNING: at most one row
            // a sink that keeps values in its own form reads the row where the client left it
            const bool raw = sink.wantsRawRows();
            run(transaction, !raw);
            sink.begin(p.columns);
            // A statement with no output columns gives the sink no row.
            if (raw && !p.out.empty()) {
                const message::BlobContext blobs{m_connection.handle(), transaction.handle()};
                sink.addRawRow(RawRow(p.out, bytes(p.outBuffer), blobs));
            } else if (!m_returned.isEmpty()) {
                std::copy(m_returned.cbegin(), m_returned.cend(), sink.addRow().begin());
            }
            sink.end();
            return;
        }
        // The Ref releases the cursor if reading throws before close.
        client::Ref<IResultSet> cursor(openResultSet(transaction, sink));
        bool atEnd = false;
        readRows(cursor.get(), transaction, sink, -1, QDeadlineTimer::Forever, atEnd);
        client::Status st;
        cursor->close(&st);
        st.check();
        cursor.take();   // close released it
        sink.end();
    } catch (const Error &e) {
        rethrow(e);
    }
}

void Statement::fetch(RowSink &sink)
{
    // The read-only transaction is committed only after every row has reached the sink.
    Transaction t(m_connection, Transaction::Access::ReadOnly);
    fetch(t, sink);
    t.commit();
}

void Statement::rethrow(const Error &e)
{
    // A lost connection is marked on the Connection and rethrown in the form inTransaction gives,
    // without values.
    if (e.isConnectionLost()) {
        m_connection.markLost();
        throw e.inTransaction();
    }
    QVariantList values;
    // The error carries the values in plain form; none when the values were cleared.
    if (!m_valuesCleared)
        for (qsizetype i = 0; i < m_values.size(); ++i)
            values << plainValueAt(i);
    throw e.explained(values);
}

} // namespace velto::fb
