#pragma once

#include "framework/tfcadastro.h"

#include <QPointer>

// The products register over TdmA's cdsProduto: a title the newsstand receives in editions,
// with its supplier, publisher, author, subject and group, each picked from its register (F5,
// Ctrl+E, F8, F10, Ctrl+G) or pasted from it (Ctrl+F2), into the product or into the search
// page's filters. Other windows show it modally as their product picker.
class TfProduto : public TfCadastro
{
    Q_OBJECT

public:
    explicit TfProduto(QWidget *parent = nullptr);
};

// The modeless instance the main window opens; null while none is open.
extern QPointer<TfProduto> fProduto;
