/*
 * Builds the product groups register from the shared code-and-name definition, over TdmA's
 * cdsGrupo.
 */
#include "registers/tfgrupo.h"

#include "data/tdma/tdma.h"

QPointer<TfGrupo> fGrupo;

TfGrupo::TfGrupo(QWidget *parent)
    : CodeAndNameRegister(parent, codeAndNameDefinition(QStringLiteral("GRUPO"), QStringLiteral("Grupo"), Image::Group,
                                                        dmA->cdsGrupo))
{
}
