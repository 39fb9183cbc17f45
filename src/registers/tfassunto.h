#pragma once

#include "framework/tfcadastro.h"

#include <QPointer>

class QLineEdit;

// The subjects register: code and name over TdmA's cdsAssunto.
class TfAssunto : public TfCadastro
{
    Q_OBJECT

public:
    explicit TfAssunto(QWidget *parent = nullptr);

    QLineEdit *dbeCodigo;
    QLineEdit *dbeNome;
};

// The modeless instance the main window opens; null while none is open.
extern QPointer<TfAssunto> fAssunto;
