/*
 * Builds the publishers register from the shared code-and-name definition, over TdmA's cdsEditora,
 * with its own table, caption and icon.
 */
#include "registers/tfeditora.h"

#include "data/tdma/tdma.h"

QPointer<TfEditora> fEditora;

TfEditora::TfEditora(QWidget *parent)
    : CodeAndNameRegister(parent, codeAndNameDefinition(QStringLiteral("EDITORA"), QStringLiteral("Editora"), Image::Publisher,
                                                        dmA->cdsEditora))
{
}
