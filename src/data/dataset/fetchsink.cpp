/*
 * Writes a fetched result set into a DataSet in one of two modes. Built with an update table,
 * begin maps columns to fields by alias, creating the fields when the dataset has none. Rows then
 * arrive through addRow, a QVariant buffer stored later, or addRawRow, typed appends per column.
 * Built with row ids and field indexes, the sink refreshes those existing rows, one per fetched
 * row, in list order. The first raw row picks a typed copy per column. startSlice and finishSlice
 * switch the writer between a Loader and an appender.
 */
#include "data/dataset/fetchsink.h"

#include "data/dataset/dataerror.h"

namespace velto {

// The size is kept only for the character types. For example, VarChar of 40 gives a String of size
// 40, while blobs and null-typed columns become Memo.
FieldDef fieldDefFromColumn(const fb::Column &column, const QString &updateTable)
{
    FieldType type = FieldType::String;
    int size = 0;
    switch (column.type) {
    case fb::ColumnType::SmallInt:
    case fb::ColumnType::Integer: type = FieldType::Integer; break;
    case fb::ColumnType::BigInt: type = FieldType::LargeInt; break;
    case fb::ColumnType::Numeric: type = FieldType::Money; break;
    case fb::ColumnType::Float:
    case fb::ColumnType::Double: type = FieldType::Float; break;
    case fb::ColumnType::Char: type = FieldType::FixedChar; size = column.size; break;
    case fb::ColumnType::VarChar: type = FieldType::String; size = column.size; break;
    case fb::ColumnType::Date: type = FieldType::Date; break;
    case fb::ColumnType::Time: type = FieldType::Time; break;
    case fb::ColumnType::Timestamp: type = FieldType::DateTime; break;
    case fb::ColumnType::Boolean: type = FieldType::Boolean; break;
    case fb::ColumnType::TextBlob:
    case fb::ColumnType::Blob:
    case fb::ColumnType::Null: type = FieldType::Memo; break;
    }
    FieldDef def(column.alias, type, size);
    // a column of the updated table is written back under its own name; the rest is read only
    const bool own = !column.name.isEmpty() && !updateTable.isEmpty()
        && column.relation.compare(updateTable, Qt::CaseInsensitive) == 0;
    def.kind = own ? FieldKind::Data : FieldKind::Joined;
    def.updateName = own ? column.name : QString();
    def.required = own && !column.nullable;
    return def;
}

FetchSink::FetchSink(DataSet &dataSet, const QString &updateTable)
    : m_dataSet(dataSet), m_updateTable(updateTable)
{
}

// In refresh mode, fields[i] is the field that fetched column i writes, and rows are refreshed in
// the order listed.
FetchSink::FetchSink(DataSet &dataSet, std::vector<RowId> rows, std::vector<int> fields)
    : m_dataSet(dataSet), m_target(std::move(fields)), m_rows(std::move(rows))
{
    m_refresher.emplace(dataSet);
}

void FetchSink::begin(const QList<fb::Column> &columns)
{
    if (m_refresher) {
        // Columns past the given fields get -1 and are skipped. Extra field entries are cut off.
        m_target.resize(std::size_t(columns.size()), -1);
        m_columnTypes.clear();
        for (const fb::Column &c : columns)
            m_columnTypes.push_back(c.type);
        m_copies.clear();
        m_next = 0;
        return;
    }
    // Fields are created from the columns only for an empty dataset; otherwise the existing fields
    // must match the columns.
    if (m_dataSet.fieldCount() == 0) {
        for (const fb::Column &c : columns)
            m_dataSet.addField(fieldDefFromColumn(c, m_updateTable));
    }
    m_target.assign(std::size_t(columns.size()), -1);
    m_columnTypes.clear();
    for (const fb::Column &c : columns)
        m_columnTypes.push_back(c.type);
    m_copies.clear();
    std::vector<bool> found(std::size_t(m_dataSet.fieldCount()), false);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        Field *f = m_dataSet.findField(columns[i].alias);
        // Calculated fields never take fetched data, and columns matching no field stay -1 and are
        // ignored.
        if (!f || f->isCalculated())
            continue;
        m_target[std::size_t(i)] = f->index();
        found[std::size_t(f->index())] = true;
        f->originTable = columns[i].relation;
        f->originColumn = columns[i].name;
    }
    // Every non-calculated field needs a column, or begin throws a DataError naming the field.
    for (int i = 0; i < m_dataSet.fieldCount(); ++i)
        if (!found[std::size_t(i)] && !m_dataSet.field(i).isCalculated())
            throw DataError(QStringLiteral("Campo '%1' não encontrado").arg(m_dataSet.field(i).name()));
    // m_sourceOf inverts m_target, from field to column. For example, columns (B, A) over fields
    // (A, B) give m_target {1, 0} and m_sourceOf {1, 0}.
    m_sourceOf.assign(std::size_t(m_dataSet.fieldCount()), -1);
    for (std::size_t i = 0; i < m_target.size(); ++i)
        if (m_target[i] >= 0)
            m_sourceOf[std::size_t(m_target[i])] = int(i);
    m_buffer.assign(std::size_t(columns.size()), QVariant());
    // The writer points into m_loader, so it is valid only until finishSlice resets the loader.
    m_loader.emplace(m_dataSet);
    m_writer = &*m_loader;
}

void FetchSink::store()
{
    m_writer->beginRow();
    const RowId row = m_writer->row();
    for (std::size_t i = 0; i < m_target.size(); ++i)
        if (m_target[i] >= 0)
            m_writer->column(m_target[i]).setValue(row, m_buffer[i]);
    m_pending = false;
}

std::span<QVariant> FetchSink::addRow()
{
    // The buffer filled after the previous addRow becomes a row only now, or in finishSlice.
    if (m_pending)
        store();
    m_pending = true;
    return {m_buffer.data(), m_buffer.size()};
}

void FetchSink::chooseCopies(const fb::RawRow &row)
{
    using T = fb::ColumnType;
    // A column gets a typed copy only when its type matches the field's type. Otherwise it goes
    // through QVariant, for example an Integer field fed from a BigInt column. Unmapped columns
    // are skipped.
    m_copies.assign(m_target.size(), Copy::Skip);
    for (std::size_t i = 0; i < m_target.size(); ++i) {
        if (m_target[i] < 0)
            continue;
        const T c = m_columnTypes[i];
        Copy copy = Copy::Generic;
        switch (m_dataSet.field(m_target[i]).type()) {
        case FieldType::Integer:
            if (c == T::SmallInt || c == T::Integer)
                copy = Copy::Integer;
            break;
        case FieldType::LargeInt:
            if (c == T::SmallInt || c == T::Integer || c == T::BigInt)
                copy = Copy::Integer;
            break;
        case FieldType::Money:
            if (c == T::Numeric)
                copy = Copy::Money;
            break;
        case FieldType::Float:
            if (c == T::Float || c == T::Double)
                copy = Copy::Real;
            break;
        case FieldType::Boolean:
            if (c == T::Boolean)
                copy = Copy::Boolean;
            break;
        case FieldType::String:
        case FieldType::FixedChar:
        case FieldType::Memo:
            // Whether a column holds text is judged from the first raw row only.
            if ((c == T::Char || c == T::VarChar) && row.isText(int(i)))
                copy = Copy::Text;
            break;
        case FieldType::Date:
            if (c == T::Date)
                copy = Copy::Date;
            break;
        case FieldType::Time:
            if (c == T::Time)
                copy = Copy::Time;
            break;
        case FieldType::DateTime:
            if (c == T::Timestamp)
                copy = Copy::Timestamp;
            break;
        }
        m_copies[i] = copy;
    }
}

void FetchSink::copyValue(Copy copy, Column &column, RowId row, const fb::RawRow &raw, int c)
{
    switch (copy) {
    case Copy::Skip: break;
    // These setters overwrite an existing cell. Refresh uses them, and so does the Generic path
    // after a null has reserved the cell.
    case Copy::Generic: column.setValue(row, raw.value(c)); break;
    case Copy::Integer: column.setInt(row, raw.integer(c)); break;
    case Copy::Money: column.setInt(row, raw.moneyRaw(c)); break;
    case Copy::Real: column.setFloat(row, raw.real(c)); break;
    case Copy::Boolean: column.setInt(row, raw.boolean(c) ? 1 : 0); break;
    case Copy::Text: column.setText(row, raw.text(c)); break;
    case Copy::Date: column.setInt(row, raw.julianDay(c)); break;
    case Copy::Time: column.setInt(row, raw.msecsOfDay(c)); break;
    case Copy::Timestamp: column.setInt(row, raw.timestampMsecs(c)); break;
    }
}

// The fetched bytes go straight into the columns: text stays UTF-8, dates and timestamps stay
// day and millisecond counts, with no QString or local time on the way.
void FetchSink::addRawRow(const fb::RawRow &raw)
{
    // begin clears the copies, so they are chosen from the first raw row after each begin.
    if (m_copies.empty())
        chooseCopies(raw);
    if (m_refresher) {
        refreshRow(raw);
        return;
    }
    // each of the dataset's columns gets its cell as the row is appended, written once
    const RowId row = m_writer->appendingRow();
    std::size_t f = 0;
    try {
        for (; f < m_sourceOf.size(); ++f) {
            Column &column = m_writer->column(int(f));
            const int c = m_sourceOf[f];
            if (c < 0 || raw.isNull(c)) {
                column.appendNull();
                continue;
            }
            switch (m_copies[std::size_t(c)]) {
            case Copy::Skip: column.appendNull(); break;
            case Copy::Integer: column.appendInt(raw.integer(c)); break;
            case Copy::Money: column.appendInt(raw.moneyRaw(c)); break;
            case Copy::Real: column.appendFloat(raw.real(c)); break;
            case Copy::Boolean: column.appendInt(raw.boolean(c) ? 1 : 0); break;
            case Copy::Text: column.appendText(raw.text(c)); break;
            case Copy::Date: column.appendInt(raw.julianDay(c)); break;
            case Copy::Time: column.appendInt(raw.msecsOfDay(c)); break;
            case Copy::Timestamp: column.appendInt(raw.timestampMsecs(c)); break;
            case Copy::Generic:
                // The null reserves the cell, which copyValue then sets through the QVariant path.
                column.appendNull();
                copyValue(Copy::Generic, column, row, raw, c);
                break;
            }
        }
    } catch (...) {
        // the row is made whole (a null for each cell not written) before the failure goes on
        for (; f < m_sourceOf.size(); ++f)
            if (Column &column = m_writer->column(int(f)); column.size() == row)
                column.appendNull();
        m_writer->endAppendedRow();
        throw;
    }
    m_writer->endAppendedRow();
}

void FetchSink::refreshRow(const fb::RawRow &raw)
{
    // Fetched rows beyond the listed ids are ignored, and a NoBookmark entry uses up one fetched
    // row without writing it.
    if (m_next >= m_rows.size())
        return;
    const RowId row = m_rows[m_next++];
    if (row == NoBookmark)
        return;
    m_refresher->toRow(row);
    for (std::size_t i = 0; i < m_target.size(); ++i) {
        const Copy copy = m_copies[i];
        if (copy == Copy::Skip)
            continue;
        const int c = int(i);
        Column &column = m_refresher->column(m_target[i]);
        // A null from the server clears the cell. Skipped columns are never touched.
        if (raw.isNull(c)) {
            column.setNull(row);
            continue;
        }
        // the same text again would only take room in the blocks
        if (copy == Copy::Text && !column.isNull(row) && column.textAt(row) == raw.text(c))
            continue;
        copyValue(copy, column, row, raw, c);
    }
    // The refreshed row is recalculated and every cursor showing it is notified.
    m_dataSet.rowRefreshed(row);
}

void FetchSink::end()
{
    finishSlice();
}

void FetchSink::finishSlice()
{
    // A pending buffered row is stored first. A second call finds nothing pending and no writer,
    // and it only resets members that are already empty.
    if (m_pending && m_writer)
        store();
    m_pending = false;
    m_writer = nullptr;
    m_loader.reset();
    m_appender.reset();
}

void FetchSink::startSlice()
{
    finishSlice();
    // Later rows are written through the appender until the next finishSlice.
    m_appender.emplace(m_dataSet);
    m_writer = &*m_appender;
}

} // namespace velto
