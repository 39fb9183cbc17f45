#pragma once

#include "common/money.h"

#include <QDate>
#include <QString>
#include <QVariantList>

#include <array>
#include <optional>

// The two layouts in which every distributor-file reader stages its rows for the import
// preview (TdmA.cdsImportar). Field order, sizes and required flags are what the preview
// shows and what the import checks and writes read by name.
namespace velto::distributor {

enum class FieldType { Integer, Money, Date, Text };

struct StagingField
{
    const char *name;
    FieldType type;
    int size; // characters, text fields only
    bool required;
};

inline constexpr std::array<StagingField, 20> InvoiceStagingLayout{{
    {"ITEM", FieldType::Integer, 0, true},
    {"FORNECEDOR_CODIGO", FieldType::Integer, 0, true},
    {"NOTA_CODIGOF", FieldType::Integer, 0, true},
    {"PRODUTO_CODIGOF", FieldType::Integer, 0, true},
    {"PRODUTO_NOME", FieldType::Text, 30, true},
    {"EDICAO_CODIGOF", FieldType::Integer, 0, true},
    {"EDICAO_CAPA", FieldType::Text, 6, true},
    {"TITULO_CAPA", FieldType::Text, 30, false},
    {"REMESSA", FieldType::Integer, 0, true},
    {"PRECO", FieldType::Money, 0, true},
    {"DESCONTO", FieldType::Money, 0, true},
    {"LANCAMENTO", FieldType::Date, 0, true},
    {"RECOLHIMENTO", FieldType::Date, 0, true},
    {"TIPO_RECOLHIMENTO", FieldType::Text, 1, true},
    {"CODIGO_BARRAS", FieldType::Text, 18, false},
    {"ASSUNTO_CODIGO", FieldType::Integer, 0, false},
    {"ASSUNTO_NOME", FieldType::Text, 30, false},
    {"ASSUNTO_CADASTRADO", FieldType::Text, 1, true},
    {"CAPA", FieldType::Text, 30, false},
    {"ERRO", FieldType::Text, 50, false},
}};

inline constexpr std::array<StagingField, 21> ReturnCallStagingLayout{{
    {"ITEM", FieldType::Integer, 0, true},
    {"FORNECEDOR_CODIGO", FieldType::Integer, 0, true},
    {"NOTA_CODIGOF", FieldType::Integer, 0, true},
    {"CE_CODIGOF", FieldType::Integer, 0, true},
    {"PRODUTO_CODIGOF", FieldType::Integer, 0, true},
    {"PRODUTO_NOME", FieldType::Text, 30, true},
    {"EDICAO_CODIGO", FieldType::Integer, 0, true},
    {"EDICAO_CODIGOF", FieldType::Integer, 0, true},
    {"EDICAO_CAPA", FieldType::Text, 6, true},
    {"TITULO_CAPA", FieldType::Text, 30, false},
    {"REMESSA", FieldType::Integer, 0, true},
    {"PRECO", FieldType::Money, 0, true},
    {"DESCONTO", FieldType::Money, 0, true},
    {"LANCAMENTO", FieldType::Date, 0, true},
    {"RECOLHIMENTO", FieldType::Date, 0, true},
    {"TIPO_RECOLHIMENTO", FieldType::Text, 1, true},
    {"CODIGO_BARRAS", FieldType::Text, 18, false},
    {"ASSUNTO_CODIGO", FieldType::Integer, 0, false},
    {"ASSUNTO_NOME", FieldType::Text, 30, false},
    {"CAPA", FieldType::Text, 30, false},
    {"ERRO", FieldType::Text, 50, false},
}};

// One staged invoice row. An empty text means the field has no value.
struct InvoiceStagingRow
{
    qint32 item = 0;
    qint32 fornecedorCodigo = 0;
    qint32 notaCodigoF = 0;
    qint32 produtoCodigoF = 0;
    QString produtoNome;
    qint32 edicaoCodigoF = 0;
    QString edicaoCapa;
    QString tituloCapa;
    qint32 remessa = 0;
    Money preco;
    Money desconto;
    QDate lancamento;
    QDate recolhimento;
    QString tipoRecolhimento;
    QString codigoBarras;
    std::optional<qint32> assuntoCodigo;
    QString assuntoNome;
    QString assuntoCadastrado = QStringLiteral("N");
    QString capa;
    QString erro;

    bool operator==(const InvoiceStagingRow &) const = default;
};

// One staged return-call row; EDICAO_CODIGO stays 0 until the import finds the edition.
struct ReturnCallStagingRow
{
    qint32 item = 0;
    qint32 fornecedorCodigo = 0;
    qint32 notaCodigoF = 0;
    qint32 ceCodigoF = 0;
    qint32 produtoCodigoF = 0;
    QString produtoNome;
    qint32 edicaoCodigo = 0;
    qint32 edicaoCodigoF = 0;
    QString edicaoCapa;
    QString tituloCapa;
    qint32 remessa = 0;
    Money preco;
    Money desconto;
    QDate lancamento;
    QDate recolhimento;
    QString tipoRecolhimento;
    QString codigoBarras;
    std::optional<qint32> assuntoCodigo;
    QString assuntoNome;
    QString capa;
    QString erro;

    bool operator==(const ReturnCallStagingRow &) const = default;
};

// The row's values in layout order, ready to fill the staging dataset: integers as int,
// money as velto::Money, dates as QDate, texts as QString; a field without value is a null
// QVariant.
QVariantList stagingValues(const InvoiceStagingRow &row);
QVariantList stagingValues(const ReturnCallStagingRow &row);

// Cuts every text to its field's size, as the staging set keeps at most that many characters.
void cutToLayout(InvoiceStagingRow &row);
void cutToLayout(ReturnCallStagingRow &row);

// The name of the first required field of the row that has no value, or an empty string.
QString missingRequiredField(const InvoiceStagingRow &row);
QString missingRequiredField(const ReturnCallStagingRow &row);

} // namespace velto::distributor
