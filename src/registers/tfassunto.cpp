/*
 * Defines the subjects register as a code-and-name register on table ASSUNTO over dmA->cdsAssunto.
 */
#include "registers/tfassunto.h"

#include "data/tdma/tdma.h"

QPointer<TfAssunto> fAssunto;

TfAssunto::TfAssunto(QWidget *parent)
    : CodeAndNameRegister(parent, codeAndNameDefinition(QStringLiteral("ASSUNTO"), QStringLiteral("Assunto"), Image::Subject,
                                                        dmA->cdsAssunto))
{
}
