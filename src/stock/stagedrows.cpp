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

// The rows go in as read, in one go: the staging set has no rules, and the reader gave every
// row its layout's sizes and required fields already.
template<typename Row>
void appendRows(DataSet &importar, const QList<Row> &rows)
{
    importar.checkBrowseMode();
    {
        DataSet::Appender appender(importar);
        for (const Row &row : rows)
            appender.appendRow(distributor::stagingValues(row));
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
