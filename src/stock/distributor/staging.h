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

enum class StagingKind { Invoice, ReturnCall };

// One staged row of a distributor file. An empty text means the field has no value. Both
// kinds share the members and differ in their layout: a member the kind's layout does not
// name (CE_CODIGOF and EDICAO_CODIGO of an invoice, ASSUNTO_CADASTRADO of a return call)
// keeps its default and is not staged. A return call's EDICAO_CODIGO stays 0 until the
// import finds the edition.
template<StagingKind>
struct StagingRow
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
    QString assuntoCadastrado = QStringLiteral("N");
    QString capa;
    QString erro;

    bool operator==(const StagingRow &) const = default;
};

using InvoiceStagingRow = StagingRow<StagingKind::Invoice>;
using ReturnCallStagingRow = StagingRow<StagingKind::ReturnCall>;

// Takes a row's values in its kind's layout order, each as the row holds it: a field
// without value (an empty text, an invalid date, an absent number) as a null.
class StagedValueSink
{
public:
    virtual void putNull() = 0;
    virtual void putInteger(qint32 value) = 0;
    virtual void putMoney(const Money &value) = 0;
    virtual void putDate(const QDate &value) = 0;
    virtual void putText(const QString &value) = 0;

protected:
    ~StagedValueSink() = default;
};

template<StagingKind K>
void putStagedValues(const StagingRow<K> &row, StagedValueSink &sink);

// The same values as a list: integers as int, money as velto::Money, dates as QDate, texts as
// QString; a field without value is a null QVariant.
template<StagingKind K>
QVariantList stagingValues(const StagingRow<K> &row);

// Cuts every text to its field's size, as the staging set keeps at most that many characters.
template<StagingKind K>
void cutToLayout(StagingRow<K> &row);

// The name of the first required field of the row that has no value, or an empty string.
template<StagingKind K>
QString missingRequiredField(const StagingRow<K> &row);

} // namespace velto::distributor
