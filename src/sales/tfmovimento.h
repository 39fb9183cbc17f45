#pragma once

#include "framework/tfcadastro.h"

#include <QPointer>

#include <functional>

// The movement register over TdmA's cdsMovimento: lists and searches the movements, takes new
// ones typed by hand (payments on account, charges, corrections) and deletes them. Stored
// movements are never changed; only SYSDBA chooses a new movement's seller.
class TfMovimento : public TfCadastro
{
    Q_OBJECT

public:
    explicit TfMovimento(QWidget *parent = nullptr);

    QAction *aRelatorioTotalMovimento;

    // Filtro: SelectTodos, the joins the filled filters need and their conditions, in order,
    // with the parameters. A code that is no 32-bit integer raises "'%s' não é um valor
    // inteiro válido".
    QString filterCommand(QVariantMap &parameters) const;

    void aColarExecute() override;
    void aClonarExecute() override;

    // Opens the movement totals dialog modally; while empty, Shift+M stays disabled.
    static std::function<void(QWidget *owner)> &totalsReport();

protected:
    QString buildCommand(QVariantMap &parameters) const override;
    void FormShow() override;

private:
    bool sellerLocked() const;
    bool sellerFocused() const;
    void followState();
};

// The modeless instance the main window opens; null while none is open.
extern QPointer<TfMovimento> fMovimento;
