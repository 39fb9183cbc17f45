#pragma once

#include "registers/codeandnameregister.h"

#include <QPointer>

class QComboBox;

// The movement-kinds register over TdmA's cdsHistorico; each kind is a credit or a debit.
class TfHistorico : public CodeAndNameRegister
{
    Q_OBJECT

public:
    explicit TfHistorico(QWidget *parent = nullptr);

    QComboBox *dbcbCreditoDebito;
};

// The modeless instance the main window opens; null while none is open.
extern QPointer<TfHistorico> fHistorico;
