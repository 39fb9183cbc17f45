#pragma once

#include "registers/codeandnameregister.h"

#include <QPointer>

// The subjects register over TdmA's cdsAssunto.
class TfAssunto : public CodeAndNameRegister
{
    Q_OBJECT

public:
    explicit TfAssunto(QWidget *parent = nullptr);
};

// The modeless instance the main window opens; null while none is open.
extern QPointer<TfAssunto> fAssunto;
