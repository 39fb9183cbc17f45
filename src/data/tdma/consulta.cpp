#include "data/tdma/consulta.h"

#include "common/error.h"
#include "data/dataset/dataset.h"
#include "data/tdma/tdma.h"

namespace velto {

namespace {

std::optional<QVariantMap> primeiraLinha(DataSet &r)
{
    if (r.isEmpty())
        return std::nullopt;
    r.first();
    QVariantMap linha;
    for (int i = 0; i < r.fieldCount(); ++i)
        linha.insert(r.field(i).name(), r.field(i).value());
    return linha;
}

} // namespace

ConsultaRegistro::ConsultaRegistro(QString tabela, QString colunas)
    : m_tabela(std::move(tabela)), m_colunas(std::move(colunas))
{
}

QString ConsultaRegistro::parteNome(const QString &texto)
{
    return QLatin1Char('%') + texto.left(28) + QLatin1Char('%');
}

std::optional<QVariantMap> ConsultaRegistro::porCodigo(TdmA &dm, const QString &texto, const QString &coluna) const
{
    if (texto.isEmpty())
        return std::nullopt;
    const auto r = dm.Pesquisar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :%3").arg(m_colunas, m_tabela, coluna),
                                {texto});
    return primeiraLinha(*r);
}

std::optional<QVariantMap> ConsultaRegistro::porNome(TdmA &dm, const QString &texto) const
{
    if (texto.isEmpty())
        return std::nullopt;
    const auto r = dm.Pesquisar(QStringLiteral("SELECT FIRST 1 %1 FROM %2 WHERE NOME LIKE :NOME").arg(m_colunas, m_tabela),
                                {parteNome(texto)});
    return primeiraLinha(*r);
}

QVariantMap ConsultaRegistro::codigoOuFalha(TdmA &dm, const QString &texto) const
{
    if (auto linha = porCodigo(dm, texto))
        return *linha;
    throw Error(QStringLiteral("Não encontrou"));
}

QVariantMap ConsultaRegistro::nomeOuFalha(TdmA &dm, const QString &texto) const
{
    if (auto linha = porNome(dm, texto))
        return *linha;
    throw Error(QStringLiteral("Não encontrou"));
}

void LigarConsultaRegistro(DataSet &cds, const QString &tabela, const QString &prefixo)
{
    const QString p = (prefixo.isEmpty() ? tabela : prefixo) + QLatin1Char('_');
    const ConsultaRegistro consulta(tabela);
    const QString id = p + QStringLiteral("ID");
    const QString codigo = p + QStringLiteral("CODIGO");
    const QString nome = p + QStringLiteral("NOME");

    // A miss leaves no half reference: the key, code and name go together.
    const auto preencher = [&cds, id, codigo, nome](const std::optional<QVariantMap> &linha, const QVariant &digitado,
                                                    bool porCodigo) {
        if (!linha) {
            for (const QString &c : {id, codigo, nome})
                cds.fieldByName(c).clear();
            return;
        }
        cds.fieldByName(id).setValue(linha->value(QStringLiteral("ID")));
        cds.fieldByName(codigo).setValue(porCodigo ? digitado : linha->value(QStringLiteral("CODIGO")));
        cds.fieldByName(nome).setValue(linha->value(QStringLiteral("NOME")));
    };
    cds.fieldByName(codigo).setText = [consulta, preencher](Field &, const QString &texto) {
        const auto linha = consulta.porCodigo(*dmA, texto);
        preencher(linha, linha ? QVariant(texto.toLongLong()) : QVariant(), true);
    };
    cds.fieldByName(nome).setText = [consulta, preencher](Field &, const QString &texto) {
        preencher(consulta.porNome(*dmA, texto), {}, false);
    };
}

} // namespace velto
