/*
 * Collects invoice items in a scratch vector of values and hands each finished row to a DataSet
 * appender, so the rows reach cdsNotaItem only when add() runs. The constructor opens one appended
 * row on the dataset to read its new-row values once. For each row, begin() resets the scratch row
 * from those values and numbers the item; set, setWhole, copy and the lookups write into it; end()
 * runs the module's post preparation and appends it. Rows go through begin, writes, end, and add
 * comes once at the close; the destructor discards whatever add never took.
 */
#include "data/tdma/invoiceitemrows.h"

#include "data/dataset/fieldvalue.h"
#include "data/tdma/tdma.h"

#include <limits>

namespace velto {

InvoiceItemRows::InvoiceItemRows(TdmA &dm) : m_dm(dm), m_items(dm.cdsNotaItem), m_fields(dm.cdsNotaItem)
{
    // The appender is made before the scratch row is opened, so the destructor and add() can
    // always reach it.
    m_appender.emplace(m_items, DataSet::Appender::AppendAs::Inserted);
    // Appending runs the dataset's new-record rule once, and its defaults are read into m_newRow
    // below instead of running it again for every row.
    m_items.append();
    m_newRow.resize(std::size_t(m_items.fieldCount()));
    m_row.resize(m_newRow.size());
    m_required = TdmA::requiredFields(m_items);
    for (int i = 0; i < m_items.fieldCount(); ++i)
        m_newRow[std::size_t(i)] = m_items.fieldValue(i);
    // The first item's number is the new-row ITEM. begin() adds the count of rows ended so far, so
    // with a new-row ITEM of 5 the third row gets 7.
    m_firstItem = m_fields.ITEM.integerOf(m_newRow[std::size_t(m_fields.ITEM.index())]);
}

// After add() the appender is empty, so there is nothing left to undo.
InvoiceItemRows::~InvoiceItemRows()
{
    // not added: the scratch row and the rows written go
    if (!m_appender)
        return;
    if (m_items.isEditing())
        m_items.cancel();
    m_appender->discard();
}

void InvoiceItemRows::begin()
{
    // Each new-row value is copied over the cell, so nothing from the previous row survives into
    // the next one.
    for (std::size_t i = 0; i < m_row.size(); ++i)
        assignValue(m_row[i], m_newRow[i]);
    setWhole(m_fields.ITEM, m_firstItem + qint64(m_added.size()));
}

void InvoiceItemRows::set(const Field &field, QVariant value)
{
    QVariant &cell = m_row[std::size_t(field.index())];
    // A value the field takes unchanged is swapped in, which avoids a copy; a 64-bit integer for
    // an integer field goes through setWhole so it is held as an int.
    if (DataSet::takenAsItIs(field, value))
        cell.swap(value);   // the value it held goes with `value`
    else if (field.type() == FieldType::Integer && heldTypeId(value) == QMetaType::LongLong)
        setWhole(field, *static_cast<const qlonglong *>(value.constData()));   // a key the database gave
    else
        cell = DataSet::takenValue(field, std::move(value));
}

void InvoiceItemRows::setWhole(const Field &field, qint64 value)
{
    // an integer field's own form at once; anything else converted, or refused, as the field
    // takes a value
    QVariant &cell = m_row[std::size_t(field.index())];
    // A value in int range is stored as int, the way the integer field holds it: 42 becomes int
    // 42, while 3000000000 goes through takenValue to be converted or refused.
    if (field.type() == FieldType::Integer && value >= std::numeric_limits<int>::min()
        && value <= std::numeric_limits<int>::max())
        cell = QVariant(int(value));
    else
        cell = DataSet::takenValue(field, QVariant(qlonglong(value)));
}

void InvoiceItemRows::copy(const DataSet::FieldWrites &writes)
{
    // Each write is a field index and its value, as fieldWritesOf recorded them.
    for (const auto &[field, value] : writes)
        assignValue(m_row[std::size_t(field)], value);
}

void InvoiceItemRows::lookUpRegister(Field &code, const QString &text, RememberedLookups &remembered)
{
    // m_lastRegister is indexed by field index and grows on demand, so any code field can be used
    // without sizing it first.
    const std::size_t field = std::size_t(code.index());
    if (m_lastRegister.size() <= field)
        m_lastRegister.resize(field + 1);
    LastRegister &last = m_lastRegister[field];
    // A repeated code for the same field reuses the writes found last and skips the hash lookup.
    if (!last.writes || last.text != text) {
        const QPair<int, QString> key{code.index(), text};
        auto found = m_registers.constFind(key);
        if (found == m_registers.constEnd()) {
            // A code not yet seen runs the module's lookup once, and the field writes it makes are
            // recorded for later copies.
            found = m_registers.insert(
                key, m_items.fieldWritesOf([&] { m_dm.lookUpItemRegister(code, text, remembered); }));
            // an insert may move the writes found before
            for (LastRegister &l : m_lastRegister)
                l.writes = nullptr;
        }
        // The pointer into the hash stays good until the next insert, and each insert clears every
        // stored pointer.
        last = {text, &found.value()};
    }
    copy(*last.writes);
}

void InvoiceItemRows::lookUpProduct(const QString &text, const ItemProduct &found)
{
    m_dm.lookUpImportedProduct(m_fields, m_row, text, found);
}

void InvoiceItemRows::end()
{
    // This may throw on a refused row, and then appendRow is never reached, so the row is not
    // added.
    m_dm.prepareFilledItem(m_fields, m_required, m_row);
    m_added.push_back(m_appender->appendRow(m_row));
}

std::vector<RowId> InvoiceItemRows::add()
{
    // The scratch row is cancelled before the appender is released, so it never becomes one of the
    // added rows.
    m_items.cancel();
    m_appender.reset();
    if (!m_added.empty()) {
        // The rows never passed through a normal post, so the after-post rule is called here by
        // hand on the last one.
        m_items.gotoBookmark(m_added.back());
        if (m_items.afterPost)
            m_items.afterPost(m_items);
    }
    // The filled rows are returned in order, and m_added is left empty.
    return std::exchange(m_added, {});
}

} // namespace velto
