#include "stock/distributor/staging.h"

namespace velto::distributor {

namespace {

QVariant text(const QString &s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

QVariant optionalInt(std::optional<qint32> v)
{
    return v ? QVariant(*v) : QVariant();
}

template<std::size_t N>
QString firstMissing(const std::array<StagingField, N> &layout, const QVariantList &values)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (layout[i].required && values.at(int(i)).isNull())
            return QString::fromLatin1(layout[i].name);
    }
    return {};
}

void cut(QString &s, int size)
{
    if (s.size() > size)
        s.truncate(size);
}

} // namespace

QVariantList stagingValues(const InvoiceStagingRow &r)
{
    return {r.item,
            r.fornecedorCodigo,
            r.notaCodigoF,
            r.produtoCodigoF,
            text(r.produtoNome),
            r.edicaoCodigoF,
            text(r.edicaoCapa),
            text(r.tituloCapa),
            r.remessa,
            QVariant::fromValue(r.preco),
            QVariant::fromValue(r.desconto),
            r.lancamento.isValid() ? QVariant(r.lancamento) : QVariant(),
            r.recolhimento.isValid() ? QVariant(r.recolhimento) : QVariant(),
            text(r.tipoRecolhimento),
            text(r.codigoBarras),
            optionalInt(r.assuntoCodigo),
            text(r.assuntoNome),
            text(r.assuntoCadastrado),
            text(r.capa),
            text(r.erro)};
}

QVariantList stagingValues(const ReturnCallStagingRow &r)
{
    return {r.item,
            r.fornecedorCodigo,
            r.notaCodigoF,
            r.ceCodigoF,
            r.produtoCodigoF,
            text(r.produtoNome),
            r.edicaoCodigo,
            r.edicaoCodigoF,
            text(r.edicaoCapa),
            text(r.tituloCapa),
            r.remessa,
            QVariant::fromValue(r.preco),
            QVariant::fromValue(r.desconto),
            r.lancamento.isValid() ? QVariant(r.lancamento) : QVariant(),
            r.recolhimento.isValid() ? QVariant(r.recolhimento) : QVariant(),
            text(r.tipoRecolhimento),
            text(r.codigoBarras),
            optionalInt(r.assuntoCodigo),
            text(r.assuntoNome),
            text(r.capa),
            text(r.erro)};
}

void cutToLayout(InvoiceStagingRow &r)
{
    cut(r.produtoNome, 30);
    cut(r.edicaoCapa, 6);
    cut(r.tituloCapa, 30);
    cut(r.tipoRecolhimento, 1);
    cut(r.codigoBarras, 18);
    cut(r.assuntoNome, 30);
    cut(r.assuntoCadastrado, 1);
    cut(r.capa, 30);
    cut(r.erro, 50);
}

void cutToLayout(ReturnCallStagingRow &r)
{
    cut(r.produtoNome, 30);
    cut(r.edicaoCapa, 6);
    cut(r.tituloCapa, 30);
    cut(r.tipoRecolhimento, 1);
    cut(r.codigoBarras, 18);
    cut(r.assuntoNome, 30);
    cut(r.capa, 30);
    cut(r.erro, 50);
}

QString missingRequiredField(const InvoiceStagingRow &row)
{
    return firstMissing(InvoiceStagingLayout, stagingValues(row));
}

QString missingRequiredField(const ReturnCallStagingRow &row)
{
    return firstMissing(ReturnCallStagingLayout, stagingValues(row));
}

} // namespace velto::distributor
