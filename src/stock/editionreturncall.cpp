#include "stock/editionreturncall.h"

#include "common/error.h"
#include "data/tdma/tdma.h"
#include "reporting/reportstatus.h"

using namespace velto;

namespace {

// The item just appended goes to the return call of the item posted last; a closed one takes
// no more items, so the row is dropped before anything is looked up or written. No return
// call yet means a new one, created with the item.
void recusarChamadaFechada(DataSet &itens)
{
    const QVariant ceId = itens.fieldByName(QStringLiteral("CE_ID")).value();
    if (ceId.isNull() || ceId.toLongLong() <= 0)
        return;
    const auto ce = dmA->Pesquisar(QStringLiteral("SELECT CODIGO, FECHADA FROM CE WHERE ID = :ID"), {ceId});
    if (ce->isEmpty() || ce->fieldByName(QStringLiteral("FECHADA")).asString() != QLatin1String("S"))
        return;
    throw Error(QStringLiteral("A Chamada Encalhe %1 está fechada e não aceita novos itens.")
                    .arg(ce->fieldByName(QStringLiteral("CODIGO")).asInteger()));
}

QString codigoEdicao(const DataSet &edicoes)
{
    const Field &codigo = edicoes.fieldByName(QStringLiteral("CODIGO"));
    return codigo.isNull() ? QString() : QString::number(codigo.asInteger());
}

// One item for the current edition. A row the post refuses (an edition the lookup cannot
// complete) stays in insert state for the return-call item window, as a typed one would.
void inserir(const DataSet &edicoes)
{
    DataSet &itens = dmA->cdsCEItem;
    itens.append();
    try {
        recusarChamadaFechada(itens);
    } catch (...) {
        itens.cancel();
        throw;
    }
    dmA->cdsCEItemEDICAO_CODIGOSetText(itens.fieldByName(QStringLiteral("EDICAO_CODIGO")), codigoEdicao(edicoes));
    itens.post();   // numbers the item and saves it at once
}

} // namespace

bool inserirEdicaoCEHabilitado(const DataSet &edicoes)
{
    return edicoes.isActive() && !edicoes.isEmpty() && dmA && dmA->cdsCEItem.isActive();
}

void inserirEdicaoCE(DataSet &edicoes)
{
    if (inserirEdicaoCEHabilitado(edicoes))
        inserir(edicoes);
}

void inserirEdicaoCETodos(DataSet &edicoes)
{
    if (!inserirEdicaoCEHabilitado(edicoes))
        return;
    ReportStatus progresso(QStringLiteral("Inserindo edição %p de %1").arg(edicoes.recordCount()));
    int feitas = 0;
    for (edicoes.first(); !edicoes.eof(); edicoes.next()) {
        try {
            progresso.page(++feitas);
        } catch (const ReportCancelled &) {
            return;   // the user stopped the run: the list stays on the edition not inserted
        }
        try {
            inserir(edicoes);
        } catch (const Error &e) {
            throw Error(QStringLiteral("A edição %1 não foi inserida na Chamada Encalhe.\n%2")
                            .arg(codigoEdicao(edicoes), e.message()));
        }
    }
}
