/*
 * Builds the OK/Cancel dialog frame: a vertical layout whose upper part, corpo, holds the dialog's
 * own controls, over a right-aligned OK and Cancelar row. The OK button only triggers aOK, whose
 * handler executarOK sets mrOk quietly, runs aOKExecute through guard, and falls back to mrNone
 * when the work fails. Cancelar sets mrCancel and closes. keyPressEvent maps Enter to the focused
 * push button or to OK, and Escape to Cancelar.
 */
#include "framework/tfdialogo.h"

#include "framework/errorguard.h"
#include "framework/sessaojanelas.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TfDialogo::TfDialogo(QWidget *parent)
    : TfBase(parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    aOK = new QAction(QStringLiteral("OK"), this);
    aOK->setObjectName(QStringLiteral("aOK"));
    velto::onTriggered(aOK, [this] { executarOK(); });

    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setDefault(true);
    // Clicks go through the action, so the button and anything else that triggers aOK share one
    // path.
    connect(bOK, &QPushButton::clicked, aOK, &QAction::trigger);
    // The button follows its action, as a bound control does.
    connect(aOK, &QAction::changed, bOK, [this] { bOK->setEnabled(aOK->isEnabled()); });

    bCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    bCancelar->setObjectName(QStringLiteral("bCancelar"));
    // The result is set before close, so the closing window already holds mrCancel.
    connect(bCancelar, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); close(); });

    auto *layout = new QVBoxLayout(this);
    m_corpo = new QVBoxLayout;
    layout->addLayout(m_corpo);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bCancelar);
    layout->addLayout(buttons);
}

void TfDialogo::aOKExecute()
{
    const auto &retornar = velto::sessaoJanelas().retornarJanelaAnterior;
    // When the session's return function is set and answers true, the result goes back to mrNone,
    // which keeps the dialog open for another OK.
    if (retornar && retornar())
        setModalResult(mrNone);
    bOK->setFocus();
}

void TfDialogo::executarOK()
{
    if (!aOK->isEnabled())
        return;
    // The OK button's result is set before the work, so the work can clear it.
    setModalResultQuietly(mrOk);
    // A failed work puts the result back to mrNone and applies nothing, so the dialog keeps what
    // was typed.
    if (!velto::guard([this] { aOKExecute(); })) {
        setModalResultQuietly(mrNone);
        return;
    }
    // Only a result still standing after the work is applied through setModalResult; mrNone left
    // by aOKExecute is not.
    if (modalResult() != mrNone)
        setModalResult(modalResult());
}

void TfDialogo::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A focused button is the one Enter presses; otherwise the default button.
        if (auto *focused = qobject_cast<QPushButton *>(focusWidget()))
            focused->click();
        else if (bOK->isEnabled())
            bOK->click();
        return;
    case Qt::Key_Escape:
        bCancelar->click();
        return;
    default:
        TfBase::keyPressEvent(event);
    }
}
