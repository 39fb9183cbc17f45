#pragma once

#include "registers/codeandnameregister.h"

#include <QPointer>

// The publishers register over TdmA's cdsEditora.
class TfEditora : public CodeAndNameRegister
{
    Q_OBJECT

public:
    explicit TfEditora(QWidget *parent = nullptr);
};

// The modeless instance the main window opens; null while none is open.
extern QPointer<TfEditora> fEditora;
