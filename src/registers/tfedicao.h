#pragma once

#include "framework/tfcadastro.h"

#include <QPointer>

#include <functional>

class QAction;

// The editions register over TdmA's cdsEdicao: one row per issue of a product delivered by a
// distributor, with its quantities, invoice and return call. It searches by the product, its
// five registers, the edition, the invoice, the return call, the dates and the stock; picks
// the product of a new edition (F6); colours the list by how much of each edition sold; and
// lets only SYSDBA type the price and the quantities. Other windows show it modally as their
// edition picker, on a preset code or a chosen page.
//
// The return-call commands and the edition statement live in other layers: they exist with
// their captions, keys and codes and stay disabled until the program gives them a handler in
// commands().
class TfEdicao : public TfCadastro
{
    Q_OBJECT

public:
    using Command = std::function<void(TfEdicao &)>;
    // Set once by the program before the windows are made; an empty one keeps its command off.
    struct Commands
    {
        Command aInserirEdicaoCE;          // the current edition into the open return call
        Command aInserirEdicaoCETodos;     // every listed edition into the open return call
        Command aRelatorioExtratoEdicao;   // the current edition's statement
    };
    static Commands &commands();

    explicit TfEdicao(QWidget *parent = nullptr);

    QWidget *tsCapa;
    QAction *aProduto;
    QAction *aNota;
    QAction *aCE;
    QAction *aPintarVenda;
    QAction *aCapa;
    QAction *aDownloadCapa;
    QAction *aInserirEdicaoCE;
    QAction *aInserirEdicaoCETodos;
    QAction *aRelatorioExtratoEdicao;

    // Binds or unbinds the list's sell-through colouring, as the command's check says.
    void aPintarVendaExecute();
    void aExportarExecute() override;

    // The price and the quantities only SYSDBA types.
    static const QStringList &administratorFields();

protected:
    void FormShow() override;

private:
    void bindCommand(QAction *action, const Command &handler, bool needsRows);
    void lockAdministratorFields();
};

// The modeless instance the main window opens; null while none is open.
extern QPointer<TfEdicao> fEdicao;
