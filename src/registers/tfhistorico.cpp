#include "registers/tfhistorico.h"

#include "data/tdma/tdma.h"
#include "framework/fieldbinder.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

QPointer<TfHistorico> fHistorico;

TfHistorico::TfHistorico(QWidget *parent)
    : TfCadastroSimples(parent, QStringLiteral("HISTORICO"), QStringLiteral("Histórico"), 9, dmA->cdsHistorico,
                        QStringLiteral(", CREDITO_DEBITO"))
{
    dbcbCreditoDebito = new QComboBox(tsFormulario);
    dbcbCreditoDebito->setObjectName(QStringLiteral("dbcbCreditoDebito"));
    dbcbCreditoDebito->addItems({QStringLiteral("C"), QStringLiteral("D")});
    auto *rotulo = new QLabel(QStringLiteral("Crédito &Débito"), tsFormulario);
    rotulo->setBuddy(dbcbCreditoDebito);
    formulario()->addRow(rotulo, dbcbCreditoDebito);
    binder()->bind(dbcbCreditoDebito, QStringLiteral("CREDITO_DEBITO"));
    definirColunas({{QStringLiteral("CREDITO_DEBITO"), {}, 0, false, {}}});
}
