/*
 * Defines the authors register as a code-and-name register on table AUTOR over dmA->cdsAutor.
 */
#include "registers/tfautor.h"

#include "data/tdma/tdma.h"

QPointer<TfAutor> fAutor;

TfAutor::TfAutor(QWidget *parent)
    : CodeAndNameRegister(parent, codeAndNameDefinition(QStringLiteral("AUTOR"), QStringLiteral("Autor"), Image::Author,
                                                        dmA->cdsAutor))
{
}
