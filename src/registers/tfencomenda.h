#pragma once

#include "framework/tfcadastro.h"

#include <QPointer>

class QAction;

// The customer orders register over TdmA's cdsEncomenda: a customer asks for a product, a
// seller records it on a day, and four S/N flags follow the order by hand. Customers, sellers
// and products are picked from their registers (F3, F4, F6) or pasted (Ctrl+F2); "Enviar
// Email" writes to the customer of every listed order.
class TfEncomenda : public TfCadastro
{
    Q_OBJECT

public:
    explicit TfEncomenda(QWidget *parent = nullptr);

    QAction *aEnviarEmail;

    void aEnviarEmailExecute();
};

// The modeless instance the main window opens; null while none is open.
extern QPointer<TfEncomenda> fEncomenda;
