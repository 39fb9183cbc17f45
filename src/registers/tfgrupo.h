#pragma once

#include "registers/codeandnameregister.h"

#include <QPointer>

// The product groups register over TdmA's cdsGrupo.
class TfGrupo : public CodeAndNameRegister
{
    Q_OBJECT

public:
    explicit TfGrupo(QWidget *parent = nullptr);
};

// The modeless instance the main window opens; null while none is open.
extern QPointer<TfGrupo> fGrupo;
