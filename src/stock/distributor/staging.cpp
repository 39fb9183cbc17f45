/*
 * Turns a staged row into the values of its kind's layout, and checks and trims it against that
 * layout. A compile-time table pairs each field name with the row member behind it, so kColumns
 * holds one member pointer per layout field, in layout order. putStagedValues visits those
 * pointers and hands each value to a StagedValueSink through the put overloads, and stagingValues
 * gathers them into a list. cutToLayout and missingRequiredField walk the columns beside the
 * layout, so layout index i and column i always describe the same field.
 */
#include "stock/distributor/staging.h"

#include <string_view>
#include <variant>

namespace velto::distributor {

namespace {

// One pointer to a member of any of the five member types a staged row uses, so a single array can
// hold every column.
template<StagingKind K>
using Member = std::variant<qint32 StagingRow<K>::*, std::optional<qint32> StagingRow<K>::*, Money StagingRow<K>::*,
                            QDate StagingRow<K>::*, QString StagingRow<K>::*>;

// Every member of a staged row by the name of the field that stages it.
template<StagingKind K>
constexpr std::pair<std::string_view, Member<K>> kMembers[] = {
    {"ITEM", &StagingRow<K>::item},
    {"FORNECEDOR_CODIGO", &StagingRow<K>::fornecedorCodigo},
    {"NOTA_CODIGOF", &StagingRow<K>::notaCodigoF},
    {"CE_CODIGOF", &StagingRow<K>::ceCodigoF},
    {"PRODUTO_CODIGOF", &StagingRow<K>::produtoCodigoF},
    {"PRODUTO_NOME", &StagingRow<K>::produtoNome},
    {"EDICAO_CODIGO", &StagingRow<K>::edicaoCodigo},
    {"EDICAO_CODIGOF", &StagingRow<K>::edicaoCodigoF},
    {"EDICAO_CAPA", &StagingRow<K>::edicaoCapa},
    {"TITULO_CAPA", &StagingRow<K>::tituloCapa},
    {"REMESSA", &StagingRow<K>::remessa},
    {"PRECO", &StagingRow<K>::preco},
    {"DESCONTO", &StagingRow<K>::desconto},
    {"LANCAMENTO", &StagingRow<K>::lancamento},
    {"RECOLHIMENTO", &StagingRow<K>::recolhimento},
    {"TIPO_RECOLHIMENTO", &StagingRow<K>::tipoRecolhimento},
    {"CODIGO_BARRAS", &StagingRow<K>::codigoBarras},
    {"ASSUNTO_CODIGO", &StagingRow<K>::assuntoCodigo},
    {"ASSUNTO_NOME", &StagingRow<K>::assuntoNome},
    {"ASSUNTO_CADASTRADO", &StagingRow<K>::assuntoCadastrado},
    {"CAPA", &StagingRow<K>::capa},
    {"ERRO", &StagingRow<K>::erro},
};

// Picks the kind's layout at compile time; any kind other than Invoice gets the return-call
// layout.
template<StagingKind K>
constexpr const auto &layoutOf()
{
    if constexpr (K == StagingKind::Invoice)
        return InvoiceStagingLayout;
    else
        return ReturnCallStagingLayout;
}

// The member behind each field of the kind's layout, in layout order; a field without one
// does not compile.
template<StagingKind K>
constexpr auto kColumns = [] {
    constexpr auto &layout = layoutOf<K>();
    std::array<Member<K>, layout.size()> columns{};
    for (std::size_t i = 0; i < layout.size(); ++i) {
        bool found = false;
        // Scans the whole table without stopping, so a name listed twice would take the later
        // member.
        for (const auto &[name, member] : kMembers<K>) {
            if (name == layout[i].name) {
                columns[i] = member;
                found = true;
            }
        }
        if (!found)
            throw "a staged field without a member";
    }
    return columns;
}();

void put(qint32 v, StagedValueSink &sink)
{
    sink.putInteger(v);
}

void put(std::optional<qint32> v, StagedValueSink &sink)
{
    // An absent number stages as a null, while zero is still a value.
    v ? sink.putInteger(*v) : sink.putNull();
}

void put(const Money &v, StagedValueSink &sink)
{
    sink.putMoney(v);
}

void put(const QDate &d, StagedValueSink &sink)
{
    d.isValid() ? sink.putDate(d) : sink.putNull();
}

void put(const QString &s, StagedValueSink &sink)
{
    // An empty text is the row's "no value", so it stages as a null and never as an empty string.
    s.isEmpty() ? sink.putNull() : sink.putText(s);
}

// The values as a list.
class ListSink final : public StagedValueSink
{
public:
    // Reserves one slot per column, since putStagedValues puts exactly one value per layout field.
    explicit ListSink(qsizetype size) { values.reserve(size); }
    void putNull() override { values << QVariant(); }
    void putInteger(qint32 v) override { values << v; }
    void putMoney(const Money &v) override { values << QVariant::fromValue(v); }
    void putDate(const QDate &v) override { values << v; }
    void putText(const QString &v) override { values << v; }

    QVariantList values;
};

// What put() gives as a null.
bool hasValue(qint32)
{
    // Plain integers and money always count as present, so a required integer left at 0 passes
    // missingRequiredField.
    return true;
}

bool hasValue(const std::optional<qint32> &v)
{
    return v.has_value();
}

bool hasValue(const Money &)
{
    return true;
}

bool hasValue(const QDate &d)
{
    return d.isValid();
}

bool hasValue(const QString &s)
{
    return !s.isEmpty();
}

} // namespace

template<StagingKind K>
void putStagedValues(const StagingRow<K> &row, StagedValueSink &sink)
{
    // Each column's member pointer is applied to the row, and overload resolution picks the put
    // for that member's type.
    for (const Member<K> &column : kColumns<K>)
        std::visit([&](auto member) { put(row.*member, sink); }, column);
}

template<StagingKind K>
QVariantList stagingValues(const StagingRow<K> &row)
{
    ListSink list(qsizetype(kColumns<K>.size()));
    putStagedValues(row, list);
    return std::move(list.values);
}

template<StagingKind K>
void cutToLayout(StagingRow<K> &row)
{
    const auto &layout = layoutOf<K>();
    for (std::size_t i = 0; i < layout.size(); ++i) {
        if (const auto *text = std::get_if<QString StagingRow<K>::*>(&kColumns<K>[i])) {
            QString &s = row.**text;
            // For example, a 35-character PRODUTO_NOME keeps its first 30 characters, the size
            // both layouts give it; shorter texts and non-text members are left alone.
            if (s.size() > layout[i].size)
                s.truncate(layout[i].size);
        }
    }
}

template<StagingKind K>
QString missingRequiredField(const StagingRow<K> &row)
{
    // Asked of every row read: the members are looked at as they are, with no staged values built.
    const auto &layout = layoutOf<K>();
    for (std::size_t i = 0; i < layout.size(); ++i) {
        // The first required field in layout order that hasValue rejects is the only one named.
        // The invoice's ASSUNTO_CADASTRADO counts as present through its default "N" unless it was
        // cleared.
        if (layout[i].required && std::visit([&row](auto member) { return !hasValue(row.*member); }, kColumns<K>[i]))
            return QString::fromLatin1(layout[i].name);
    }
    return {};
}

// The templates are defined only in this file, so these two kinds are the only ones other files
// can use.
template void putStagedValues(const InvoiceStagingRow &, StagedValueSink &);
template void putStagedValues(const ReturnCallStagingRow &, StagedValueSink &);
template QVariantList stagingValues(const InvoiceStagingRow &);
template QVariantList stagingValues(const ReturnCallStagingRow &);
template void cutToLayout(InvoiceStagingRow &);
template void cutToLayout(ReturnCallStagingRow &);
template QString missingRequiredField(const InvoiceStagingRow &);
template QString missingRequiredField(const ReturnCallStagingRow &);

} // namespace velto::distributor
