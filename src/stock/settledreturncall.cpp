/*
 * Writes the items of a settled return call to a file. Each row of the dataset, in position order,
 * is copied field by field into a SettledReturnCallItem. distributor::settledReturnCallFile then
 * formats the list, and QSaveFile stores the bytes. RowReader keeps null integer and money columns
 * as empty optionals, so the formatter can tell a missing value from zero.
 */
#include "stock/settledreturncall.h"

#include "common/error.h"
#include "data/dataset/dataset.h"
#include "stock/distributor/returncallexport.h"

#include <QSaveFile>

#include <optional>

namespace velto::settledreturncall {

namespace {

// Reads the columns of the single row at `pos` through valueAt, looking up each column's index by
// its name.
class RowReader
{
public:
    RowReader(const DataSet &ds, int pos) : m_ds(ds), m_pos(pos) {}

    QVariant value(const char *campo) const
    {
        return m_ds.valueAt(m_pos, m_ds.fieldByName(QLatin1String(campo)).index());
    }
    std::optional<qint32> integer(const char *campo) const
    {
        const QVariant v = value(campo);
        // A null column gives nullopt. Any other value goes through QVariant::toInt, which yields
        // 0 for text that is not a number.
        return v.isNull() ? std::nullopt : std::optional<qint32>(v.toInt());
    }
    std::optional<Money> money(const char *campo) const
    {
        const QVariant v = value(campo);
        return v.isNull() ? std::nullopt : std::optional<Money>(v.value<Money>());
    }
    // A null column gives an empty string here and an invalid QDate in date(), not an empty
    // optional.
    QString text(const char *campo) const { return value(campo).toString(); }
    QDate date(const char *campo) const { return value(campo).toDate(); }

private:
    const DataSet &m_ds;
    int m_pos;
};

distributor::SettledReturnCallItem itemAt(const DataSet &ds, int pos)
{
    const RowReader r(ds, pos);
    distributor::SettledReturnCallItem i;
    i.fornecedorCodigoF = r.integer("FORNECEDOR_CODIGOF");
    i.fornecedorCodigo = r.integer("FORNECEDOR_CODIGO");
    i.ceCodigoF = r.integer("CE_CODIGOF");
    i.codigoBarras = r.text("CODIGO_BARRAS");
    i.produtoCodigoF = r.integer("PRODUTO_CODIGOF");
    i.produtoCodigo = r.integer("PRODUTO_CODIGO");
    i.produtoNome = r.text("PRODUTO_NOME");
    i.edicaoCodigoF = r.integer("EDICAO_CODIGOF");
    i.edicaoCodigo = r.integer("EDICAO_CODIGO");
    i.tituloCapa = r.text("TITULO_CAPA");
    i.edicaoCapa = r.text("EDICAO_CAPA");
    i.remessa = r.integer("REMESSA");
    i.encalhe = r.integer("ENCALHE");
    i.venda = r.integer("VENDA");
    i.preco = r.money("PRECO");
    i.desconto = r.money("DESCONTO");
    i.lancamento = r.date("LANCAMENTO");
    i.recolhimento = r.date("RECOLHIMENTO");
    i.tipoRecolhimento = r.text("TIPO_RECOLHIMENTO");
    i.assuntoCodigo = r.integer("ASSUNTO_CODIGO");
    i.assuntoNome = r.text("ASSUNTO_NOME");
    i.item = r.integer("ITEM");
    i.capa = r.text("CAPA");
    return i;
}

} // namespace

void write(const DataSet &itens, const QString &arquivo)
{
    QList<distributor::SettledReturnCallItem> linhas;
    // An empty dataset gives an empty list, and the formatter's output is written all the same.
    for (int pos = 0; pos < itens.rowCount(); ++pos)
        linhas << itemAt(itens, pos);
    const QByteArray bytes = distributor::settledReturnCallFile(linhas);

    // QSaveFile writes to a temporary file and replaces `arquivo` only on commit, so a failed
    // open, a short write or a failed commit leaves any existing file untouched and throws with
    // the path and the reason.
    QSaveFile file(arquivo);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, file.errorString()));
}

} // namespace velto::settledreturncall
