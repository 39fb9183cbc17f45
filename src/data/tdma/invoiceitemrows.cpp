#include "data/tdma/invoiceitemrows.h"

#include "data/tdma/tdma.h"

namespace velto {

InvoiceItemRows::InvoiceItemRows(TdmA &dm) : m_dm(dm), m_items(dm.cdsNotaItem), m_fields(dm.cdsNotaItem)
{
    m_items.append();
    m_scratch = true;
    m_newRow.resize(std::size_t(m_items.fieldCount()));
    for (int i = 0; i < m_items.fieldCount(); ++i)
        m_newRow[std::size_t(i)] = m_items.fieldValue(i);
    m_firstItem = m_fields.ITEM.integerOf(m_newRow[std::size_t(m_fields.ITEM.index())]);
}

InvoiceItemRows::~InvoiceItemRows()
{
    if (m_scratch && m_items.isEditing())
        m_items.cancel();
}

void InvoiceItemRows::begin()
{
    m_rows.push_back(m_newRow);
    set(m_fields.ITEM, m_firstItem + qint64(m_rows.size()) - 1);
}

void InvoiceItemRows::set(const Field &field, const QVariant &value)
{
    m_rows.back()[std::size_t(field.index())] = DataSet::takenValue(field, value);
}

void InvoiceItemRows::copy(const DataSet::FieldWrites &writes)
{
    std::vector<QVariant> &row = m_rows.back();
    for (const auto &[field, value] : writes)
        row[std::size_t(field)] = value;
}

void InvoiceItemRows::lookUpRegister(Field &code, const QString &text, RememberedLookups &remembered)
{
    const QPair<int, QString> key{code.index(), text};
    auto found = m_registers.constFind(key);
    if (found == m_registers.constEnd())
        found = m_registers.insert(
            key, m_items.fieldWritesOf([&] { m_dm.lookUpItemRegister(code, text, remembered); }));
    copy(found.value());
}

void InvoiceItemRows::lookUpProduct(const QString &text, RememberedLookups &remembered)
{
    // the lookup completes the barcode and reads the cover number: the scratch row holds this row's
    m_fields.CODIGO_BARRAS.setValue(value(m_fields.CODIGO_BARRAS));
    m_fields.EDICAO_CAPA.setValue(value(m_fields.EDICAO_CAPA));
    copy(m_items.fieldWritesOf([&] { m_dm.lookUpImportedProduct(m_fields.PRODUTO_CODIGO, text, remembered); }));
}

void InvoiceItemRows::end()
{
    try {
        m_dm.prepareFilledItem(m_fields, m_rows.back());
    } catch (...) {
        m_rows.pop_back();
        throw;
    }
}

std::vector<RowId> InvoiceItemRows::add()
{
    m_items.cancel();
    m_scratch = false;
    std::vector<RowId> added;
    added.reserve(m_rows.size());
    {
        DataSet::Appender appender(m_items, DataSet::Appender::AppendAs::Inserted);
        for (const std::vector<QVariant> &row : m_rows) {
            appender.beginRow();
            for (std::size_t i = 0; i < row.size(); ++i)
                appender.setValue(int(i), row[i]);
            added.push_back(appender.row());
        }
    }
    m_rows.clear();
    if (!added.empty()) {
        m_items.gotoBookmark(added.back());
        if (m_items.afterPost)
            m_items.afterPost(m_items);
    }
    return added;
}

} // namespace velto
