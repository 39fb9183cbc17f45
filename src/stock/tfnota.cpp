/*
 * Builds the invoice headers register on cdsNota from a HeaderKind, adding no commands of its own.
 */
#include "stock/tfnota.h"

#include "data/tdma/tdma.h"

QPointer<TfNota> fNota;

TfNota::TfNota(QWidget *parent)
    : HeaderRegister(parent, HeaderKind{QStringLiteral("NOTA"), QStringLiteral("Nota"), Image::Invoice, &dmA->cdsNota,
                                        false, true})
{
}
