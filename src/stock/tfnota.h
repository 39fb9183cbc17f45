#pragma once

#include "stock/headerregister.h"

#include <QPointer>

// The invoice headers register over TdmA's cdsNota.
class TfNota : public HeaderRegister
{
    Q_OBJECT

public:
    explicit TfNota(QWidget *parent = nullptr);
};

// The modeless instance the main window opens; null while none is open.
extern QPointer<TfNota> fNota;
