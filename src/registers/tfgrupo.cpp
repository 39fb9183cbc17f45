#include "registers/tfgrupo.h"

#include "data/tdma/tdma.h"

QPointer<TfGrupo> fGrupo;

TfGrupo::TfGrupo(QWidget *parent)
    : TfCadastroSimples(parent, QStringLiteral("GRUPO"), QStringLiteral("Grupo"), 44, dmA->cdsGrupo)
{
}
