#pragma once

#include "stock/headerregister.h"

#include <QPointer>

#include <functional>

// The return-call headers register over TdmA's cdsCE.
class TfCE : public HeaderRegister
{
    Q_OBJECT

public:
    explicit TfCE(QWidget *parent = nullptr);

    // "Relatório Chamada Encalhe..." (Shift+F12): the return-call report of the current row.
    QAction *aRelatorioCE;

    // Opens the return-call report dialog on a return call's CODIGO and CODIGOF (as text);
    // set by the report's window. While unset, aRelatorioCE stays disabled.
    static std::function<void(const QString &codigo, const QString &codigof)> &returnCallReport();
};

// The modeless instance the main window opens; null while none is open.
extern QPointer<TfCE> fCE;
