#include "stock/stagedrows.h"

#include "common/cp1252.h"
#include "common/utf8.h"
#include "data/dataset/dataset.h"

#include <algorithm>
#include <iterator>

namespace velto::stagedrows {

namespace {

FieldType fieldType(distributor::FieldType tipo)
{
    switch (tipo) {
    case distributor::FieldType::Integer:
        return FieldType::Integer;
    case distributor::FieldType::Money:
        return FieldType::Money;
    case distributor::FieldType::Date:
        return FieldType::Date;
    case distributor::FieldType::Text:
        break;
    }
    return FieldType::String;
}

// The staged texts an import writes to the database, which keeps Windows-1252 only.
const char *const kTextosGravados[] = {"PRODUTO_NOME", "EDICAO_CAPA", "TITULO_CAPA", "TIPO_RECOLHIMENTO",
                                       "CODIGO_BARRAS", "CAPA"};

// Whether the database can keep a staged text (UTF-8, as the set stores it): plain ASCII, as
// most are, without decoding it.
bool storable(QByteArrayView utf8)
{
    for (const char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80)
            return cp1252::canEncode(utf8::decode(utf8));
    return true;
}

// A staged row's values straight into the staging set's columns, one cell each, in layout
// order; a value of another type than its column's goes in as the column takes it.
class ColumnSink final : public distributor::StagedValueSink
{
public:
    explicit ColumnSink(DataSet::RowWriter &writer, int columns) : m_writer(writer), m_columns(columns) {}

    void putNull() override { next().appendNull(); }
    void putInteger(qint32 v) override
    {
        Column &c = next();
        c.type() == FieldType::Integer || c.type() == FieldType::LargeInt ? c.appendInt(v) : c.appendValue(v);
    }
    void putMoney(const Money &v) override
    {
        Column &c = next();
        c.type() == FieldType::Money ? c.appendInt(v.raw()) : c.appendValue(QVariant::fromValue(v));
    }
    void putDate(const QDate &v) override
    {
        Column &c = next();
        c.type() == FieldType::Date ? c.appendInt(v.toJulianDay()) : c.appendValue(v);
    }
    void putText(const QString &v) override
    {
        Column &c = next();
        isTextType(c.type()) ? c.appendText(QStringView(v)) : c.appendValue(v);
    }

    // The columns left null, and the row added: it stays whole when a value was refused.
    void endRow()
    {
        while (m_next < m_columns)
            next().appendNull();
        m_next = 0;
        m_writer.endAppendedRow();
    }

private:
    Column &next() { return m_writer.column(m_next++); }

    DataSet::RowWriter &m_writer;
    const int m_columns;
    int m_next = 0;
};

// The rows go in as read, in one go: the staging set has no rules, and the reader gave every
// row its layout's sizes and required fields already.
template<typename Row>
void appendRows(DataSet &importar, const QList<Row> &rows)
{
    importar.checkBrowseMode();
    {
        DataSet::Appender appender(importar);
        ColumnSink sink(appender, importar.fieldCount());
        for (const Row &row : rows) {
            try {
                distributor::putStagedValues(row, sink);
            } catch (...) {
                sink.endRow();
                throw;
            }
            sink.endRow();
        }
    }
    importar.first();
}

} // namespace

void prepare(DataSet &importar, std::span<const distributor::StagingField> layout)
{
    importar.close();
    importar.setIndexFieldNames(QString());
    importar.setIndexName(QString());
    importar.clearFields();
    for (const distributor::StagingField &f : layout) {
        FieldDef def(QLatin1String(f.name), fieldType(f.type), f.size);
        if (f.required)
            def.asRequired();
        importar.addField(def);
    }
    importar.createDataSet();
}

void append(DataSet &importar, const QList<distributor::InvoiceStagingRow> &rows)
{
    appendRows(importar, rows);
}

void append(DataSet &importar, const QList<distributor::ReturnCallStagingRow> &rows)
{
    appendRows(importar, rows);
}

ValueColumns::ValueColumns(const DataSet &importar)
    : remessa(importar.storedColumn(importar.fieldByName(QLatin1String("REMESSA")).index())),
      preco(importar.storedColumn(importar.fieldByName(QLatin1String("PRECO")).index()))
{
    texts.reserve(std::size(kTextosGravados));
    for (const char *nome : kTextosGravados)
        texts.emplace_back(nome, &importar.storedColumn(importar.fieldByName(QLatin1String(nome)).index()));
}

QString valueProblems(const ValueColumns &columns, RowId row)
{
    QString texto;
    if (!columns.remessa.isNull(row) && columns.remessa.intAt(row) < 0)
        texto += QStringLiteral("Remessa negativa; ");
    if (!columns.preco.isNull(row) && columns.preco.intAt(row) < 0)
        texto += QStringLiteral("Preço negativo; ");
    for (const auto &[nome, coluna] : columns.texts)
        if (!coluna->isNull(row) && !storable(coluna->textAt(row)))
            texto += QStringLiteral("Caractere inválido em %1; ").arg(QLatin1String(nome));
    return texto;
}

QString valueProblems(const DataSet &importar)
{
    const RowId row = importar.bookmark();
    return row == NoBookmark ? QString() : valueProblems(ValueColumns(importar), row);
}

QList<Row> rowsByItem(DataSet &importar, const Field &item, const std::function<bool()> &take)
{
    QList<Row> rows;
    rows.reserve(importar.recordCount());
    for (importar.first(); !importar.eof(); importar.next())
        if (!take || take())
            rows.append({qint32(item.asInteger()), &importar, importar.bookmark()});
    importar.first();
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.item < b.item; });
    return rows;
}

} // namespace velto::stagedrows
