#pragma once

#include "stock/itemregister.h"

#include <QPointer>

#include <functional>

class QAction;
class ReturnCallScanBox;

// The return-call items register over TdmA's cdsCEItem: each row one delivered batch of an
// edition being settled with the distributor, with its returned (ENCALHE) and sold (VENDA)
// copies. Besides its invoice twin it counts returns by barcode in the scan box, colours the
// rows by sell-through and settles every listed row at once.
class TfCEItem : public ItemRegister
{
    Q_OBJECT

public:
    explicit TfCEItem(QWidget *parent = nullptr);

    ReturnCallScanBox *scanBox;

    QAction *aPintarVenda;
    QAction *aZerarEncalhe;
    QAction *aZerarVenda;
    QAction *aZerarEncalheVenda;
    QAction *aAtualizarEncalheVenda;
    // "Relatório Chamada Encalhe..." (Shift+F12): the report of the current item's return call.
    QAction *aRelatorioCE;
    // One import command per distributor-file format; "Importar..." asks for the file and its
    // format.
    QAction *aImportarMorvinta;
    QAction *aImportarDistrib;
    QAction *aImportarSIC;
    QAction *aImportarTransbanca;

    // "Importar..." imports a distributor's return-call file into a new return call; offered
    // while an item can be inserted and no import runs.
    void aImportarExecute() override;
    // "Exportar..." offers a fifth file type, "Chamada Encalhe Baixada (*.csv)": the listed
    // items as the settled return-call file.
    void aExportarExecute() override;

    // Colours every row by its sell-through while aPintarVenda is checked.
    void aPintarVendaExecute();

    // Opens the return-call report dialog on a return call's CODIGO and CODIGOF (as text);
    // set by the report's window. While unset, aRelatorioCE stays disabled.
    static std::function<void(const QString &codigo, const QString &codigof)> &returnCallReport();
};

// The modeless instance the main window opens; null while none is open.
extern QPointer<TfCEItem> fCEItem;
