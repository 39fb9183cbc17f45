#pragma once

#include "registers/codeandnameregister.h"

#include <QPointer>

// The authors register over TdmA's cdsAutor.
class TfAutor : public CodeAndNameRegister
{
    Q_OBJECT

public:
    explicit TfAutor(QWidget *parent = nullptr);
};

// The modeless instance the main window opens; null while none is open.
extern QPointer<TfAutor> fAutor;
