#pragma once

#include "registers/personregister.h"

#include <QPointer>

// The sellers register over TdmA's cdsVendedor; a seller's NOME is a login's user name.
class TfVendedor : public PersonRegister
{
    Q_OBJECT

public:
    explicit TfVendedor(QWidget *parent = nullptr);
};

// The modeless instance the main window opens; null while none is open.
extern QPointer<TfVendedor> fVendedor;
