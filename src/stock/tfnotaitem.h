#pragma once

#include "stock/itemregister.h"

#include <QPointer>

#include <functional>
#include <optional>

class QAction;

// The distributors' invoice files the invoice items are imported from.
enum class InvoiceFormat { Morvinta, Distrib, SIC, Transbanca };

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

    // The distributor-file import, set by the import's code: with a format, imports the file
    // named in odCadastro in that format; without one, asks for the file and its format first.
    // While unset, "Importar..." and the four format commands stay disabled.
    static std::function<void(TfNotaItem &, std::optional<InvoiceFormat>)> &importer();

    void aImportarExecute() override;
};

// The modeless instance the main window opens; null while none is open.
extern QPointer<TfNotaItem> fNotaItem;
