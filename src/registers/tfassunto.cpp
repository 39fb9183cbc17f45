#include "registers/tfassunto.h"

#include "data/tdma/tdma.h"

QPointer<TfAssunto> fAssunto;

TfAssunto::TfAssunto(QWidget *parent)
    : TfCadastroSimples(parent, QStringLiteral("ASSUNTO"), QStringLiteral("Assunto"), 11, dmA->cdsAssunto)
{
}
