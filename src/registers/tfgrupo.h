#pragma once

#include "registers/tfcadastrosimples.h"

#include <QPointer>

// The product groups register over TdmA's cdsGrupo.
class TfGrupo : public TfCadastroSimples
{
    Q_OBJECT

public:
    explicit TfGrupo(QWidget *parent = nullptr);
};

// The modeless instance the main window opens; null while none is open.
extern QPointer<TfGrupo> fGrupo;
