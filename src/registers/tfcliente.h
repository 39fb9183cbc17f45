#pragma once

#include "registers/personregister.h"

#include <QPointer>

// The customers register over TdmA's cdsCliente, with the balance the database keeps.
class TfCliente : public PersonRegister
{
    Q_OBJECT

public:
    explicit TfCliente(QWidget *parent = nullptr);
};

// The modeless instance the main window opens; null while none is open.
extern QPointer<TfCliente> fCliente;
