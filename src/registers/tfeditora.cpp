#include "registers/tfeditora.h"

#include "data/tdma/tdma.h"

QPointer<TfEditora> fEditora;

TfEditora::TfEditora(QWidget *parent)
    : TfCadastroSimples(parent, QStringLiteral("EDITORA"), QStringLiteral("Editora"), 36, dmA->cdsEditora)
{
}
