#pragma once

#include "stock/itemregister.h"

#include <QPointer>


class QAction;

// The invoice items register over TdmA's cdsNotaItem: each row one delivered batch of an
// edition on an invoice, typed, searched, corrected, counted and imported here. Every posted
// item is written at once by the dataset's own rules.
class TfNotaItem : public ItemRegister
{
    Q_OBJECT

public:
    explicit TfNotaItem(QWidget *parent = nullptr);

    // One import command per file format; "Importar..." asks for the file and its format.
    QAction *aImportarMorvinta;
    QAction *aImportarDistrib;
    QAction *aImportarSIC;
    QAction *aImportarTransbanca;

    // "Importar..." asks for a distributor's file and its format; each format command imports
    // the file named in odCadastro. Offered while an item can be inserted and no import runs.
    void aImportarExecute() override;
};

// The modeless instance the main window opens; null while none is open.
extern QPointer<TfNotaItem> fNotaItem;
