/*
 * Starts from the shared code-and-name definition for HISTORICO, then replaces its queries to add
 * CREDITO_DEBITO and adds a C/D combo and a grid column for it. The constructor then fetches that
 * combo by name.
 */
#include "registers/tfhistorico.h"

#include "data/tdma/tdma.h"

#include <QComboBox>

using namespace velto;

QPointer<TfHistorico> fHistorico;

namespace {
RegisterDefinition historico()
{
    RegisterDefinition d = codeAndNameDefinition(QStringLiteral("HISTORICO"), QStringLiteral("Histórico"),
                                                 Image::MovementKind, dmA->cdsHistorico);
    // Only the select list and table are passed here, unlike registers that also name ID and code
    // columns.
    d.setQueries(QStringLiteral("ID, CODIGO, NOME, CREDITO_DEBITO "), QStringLiteral("HISTORICO "));
    d.fields << combo(QStringLiteral("dbcbCreditoDebito"), QStringLiteral("CREDITO_DEBITO"),
                      QStringLiteral("Crédito &Débito"), {QStringLiteral("C"), QStringLiteral("D")});
    d.columns << gridColumn(QStringLiteral("CREDITO_DEBITO"));
    return d;
}
} // namespace

TfHistorico::TfHistorico(QWidget *parent)
    : CodeAndNameRegister(parent, historico()),
      dbcbCreditoDebito(control<QComboBox>(QStringLiteral("dbcbCreditoDebito")))
{
}
