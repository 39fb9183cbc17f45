#include "data/tdma/tdma.h"

#include <QHash>

using namespace velto;

namespace {

void ligarTexto(Field &f, dm::Texto texto)
{
    switch (texto) {
    case dm::Texto::Nenhum:
        break;
    case dm::Texto::SimNao:
        f.setText = &TdmA::cdsFornecedorATIVOSetText;
        break;
    case dm::Texto::CreditoDebito:
        f.setText = &TdmA::cdsHistoricoCREDITO_DEBITOSetText;
        break;
    case dm::Texto::TipoArquivo:
        f.getText = &TdmA::cdsFornecedorTIPO_ARQUIVOGetText;
        f.setText = &TdmA::cdsFornecedorTIPO_ARQUIVOSetText;
        break;
    case dm::Texto::CpfCnpj:
        f.getText = &TdmA::cdsFornecedorCNPJGetText;
        f.setText = &TdmA::cdsFornecedorCNPJSetText;
        break;
    case dm::Texto::Fone:
        f.getText = &TdmA::cdsFornecedorFONE1GetText;
        f.setText = &TdmA::cdsFornecedorFONE1SetText;
        break;
    case dm::Texto::Recolhimento:
        f.getText = &TdmA::cdsEdicaoTIPO_RECOLHIMENTOGetText;
        f.setText = &TdmA::cdsEdicaoTIPO_RECOLHIMENTOSetText;
        break;
    }
}

} // namespace

// Binds every handler to its dataset and fields, as the tables' definitions and the shared
// conventions say.
void TdmA::montarRegras()
{
    const QHash<const DataSet *, DataSet::Hook> novoRegistro{
        {&cdsFornecedor, &TdmA::cdsFornecedorNewRecord},
        {&cdsPermissao, &TdmA::cdsPermissaoNewRecord},
        {&cdsCliente, &TdmA::cdsClienteNewRecord},
        {&cdsVendedor, &TdmA::cdsVendedorNewRecord},
        {&cdsEdicao, &TdmA::cdsEdicaoNewRecord},
        {&cdsNota, &TdmA::cdsNotaNewRecord},
        {&cdsCE, &TdmA::cdsCENewRecord},
        {&cdsEncomenda, &TdmA::cdsEncomendaNewRecord},
        {&cdsNotaItem, [this](DataSet &ds) { cdsNotaItemNewRecord(ds); }},
        {&cdsCEItem, [this](DataSet &ds) { cdsCEItemNewRecord(ds); }},
        {&cdsMovimento, [this](DataSet &ds) { cdsMovimentoNewRecord(ds); }},
    };

    for (const Ligacao &l : std::as_const(m_ligacoes)) {
        DataSet &cds = *l.cds;
        // the tables and the import staging set turn refused rows into Portuguese messages;
        // free queries show the server's text as it stands
        if (l.sqlds || &cds == &cdsImportar)
            l.dsp->reconcileError = &TdmA::cdsFornecedorReconcileError;
        if (!l.sqlds)
            continue;
        for (const dm::Campo &c : l.sqlds->campos)
            ligarTexto(cds.fieldByName(c.def.name), c.texto);
        // the declared defaults first, then the table's own new-row rule
        const QList<dm::Campo> campos = l.sqlds->campos;
        const DataSet::Hook proprio = novoRegistro.value(&cds);
        cds.onNewRecord = [campos, proprio](DataSet &ds) {
            dm::aplicarPadroes(ds, campos);
            if (proprio)
                proprio(ds);
        };
        if (&cds != &cdsNotaItem && &cds != &cdsCEItem)
            cds.beforePost = [this](DataSet &ds) { cdsFornecedorBeforePost(ds); };
    }

    cdsEdicao.onCalcFields = [this](DataSet &ds) { cdsEdicaoCalcFields(ds); };
    cdsNotaItem.onCalcFields = [this](DataSet &ds) { cdsNotaItemCalcFields(ds); };
    cdsCEItem.onCalcFields = [this](DataSet &ds) { cdsCEItemCalcFields(ds); };
    cdsMovimento.onCalcFields = [this](DataSet &ds) { cdsMovimentoCalcFields(ds); };

    // a stored movement is never changed: it is inserted or deleted
    dspMovimento.setModificationsAllowed(false);
    // a header's number is the database's highest plus one, taken again when another
    // workstation stored it first
    dspNota.setNumberFromDatabase(QStringLiteral("CODIGO"), QStringLiteral("UK_NOTA_CODIGO"));
    dspCE.setNumberFromDatabase(QStringLiteral("CODIGO"), QStringLiteral("UK_CE_CODIGO"));

    cdsNotaItem.beforePost = [this](DataSet &ds) { cdsNotaItemBeforePost(ds); };
    cdsNotaItem.afterPost = [this](DataSet &ds) { cdsNotaItemAfterPost(ds); };
    dspNotaItem.beforeUpdateRecord = [this](const UpdateRecord &r, fb::Transaction &t) {
        dspNotaItemBeforeUpdateRecord(r, t);
    };
    cdsCEItem.beforePost = [this](DataSet &ds) { cdsCEItemBeforePost(ds); };
    cdsCEItem.afterPost = [this](DataSet &ds) { cdsCEItemAfterPost(ds); };

    montarConsultas();
    montarNotaItem();
    montarRegrasCE();
    montarMovimento();
    montarEncomenda();
}
