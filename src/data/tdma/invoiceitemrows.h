#pragma once

#include "data/dataset/dataset.h"
#include "data/tdma/knowninvoiceitems.h"

#include <QHash>
#include <QPair>
#include <QString>

#include <optional>
#include <vector>

class TdmA;

namespace velto {

class RememberedLookups;

// Invoice items an import fills row after row as the item's rules fill a typed row, then adds
// to TdmA.cdsNotaItem in one go, pending, as if each had been appended and posted. The rules
// run on one scratch row of cdsNotaItem, open while this lives: its new-row values start every
// row, and the writes of each register's lookup are copied into the row (a code is looked up
// once); the product's lookup fills the row itself. The before-post rule and the required
// fields run on each row as it ends, and the row goes into the dataset's store, unseen until
// add(); rows not added never show.
class InvoiceItemRows
{
public:
    explicit InvoiceItemRows(TdmA &dm);
    ~InvoiceItemRows();   // the scratch row goes; rows not added go with it
    InvoiceItemRows(const InvoiceItemRows &) = delete;
    InvoiceItemRows &operator=(const InvoiceItemRows &) = delete;

    const InvoiceItemFields &fields() const { return m_fields; }

    // A new row: the new-row values, the item number after the last row's.
    void begin();
    // Into the row begun last, as the field takes a value.
    void set(const Field &field, QVariant value);
    // A whole number (a key, a code) the same way, held as the field holds one.
    void setWhole(const Field &field, qint64 value);
    QVariant value(const Field &field) const { return m_row[std::size_t(field.index())]; }
    // The item's lookup of a register by code (`code` is FORNECEDOR_CODIGO... of cdsNotaItem).
    void lookUpRegister(Field &code, const QString &text, RememberedLookups &remembered);
    // The item's lookup of its product by code, on the row's barcode and cover number, answered
    // with `found`, the product of that code the caller read (TdmA::lookUpImportedProduct).
    void lookUpProduct(const QString &text, const ItemProduct &found);
    // The before-post rule and the required fields; a refusal throws and the row stays out.
    void end();

    // Adds the ended rows to cdsNotaItem, which then stands on the last; its after-post rule
    // remembers that row for the next item. Their rows in the order they were filled.
    std::vector<RowId> add();

private:
    void copy(const DataSet::FieldWrites &writes);

    TdmA &m_dm;
    DataSet &m_items;
    InvoiceItemFields m_fields;
    std::vector<QVariant> m_newRow;
    qint64 m_firstItem = 1;
    std::vector<QVariant> m_row;   // the row begun last
    std::vector<const Field *> m_required;   // the fields a row must fill
    std::optional<DataSet::Appender> m_appender;   // until the rows are added
    std::vector<RowId> m_added;
    QHash<QPair<int, QString>, DataSet::FieldWrites> m_registers;
    // each code field's lookup found last, by field index: the rows mostly repeat its code
    struct LastRegister
    {
        QString text;
        const DataSet::FieldWrites *writes = nullptr;
    };
    std::vector<LastRegister> m_lastRegister;
};

} // namespace velto
