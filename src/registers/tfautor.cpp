#include "registers/tfautor.h"

#include "data/tdma/tdma.h"

QPointer<TfAutor> fAutor;

TfAutor::TfAutor(QWidget *parent)
    : TfCadastroSimples(parent, QStringLiteral("AUTOR"), QStringLiteral("Autor"), 24, dmA->cdsAutor)
{
}
