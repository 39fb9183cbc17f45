#pragma once

#include "registers/personregister.h"

#include <QPointer>

// The suppliers register over TdmA's cdsFornecedor: the distributors and their file format.
class TfFornecedor : public PersonRegister
{
    Q_OBJECT

public:
    explicit TfFornecedor(QWidget *parent = nullptr);
};

// The modeless instance the main window opens; null while none is open.
extern QPointer<TfFornecedor> fFornecedor;
