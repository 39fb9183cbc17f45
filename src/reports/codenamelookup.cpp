#include "reports/codenamelookup.h"

#include "common/error.h"
#include "data/tdma/tdma.h"
#include "framework/editwidth.h"
#include "framework/errorguard.h"
#include "framework/lookuptargets.h"
#include "framework/tfcadastro.h"
#include "framework/tfdialogo.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <limits>

namespace velto {

namespace {

// A code beyond the integer columns' range belongs to nobody.
QVariant integerKey(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    return ok && value <= std::numeric_limits<qint32>::max() && value >= std::numeric_limits<qint32>::min()
               ? QVariant(value) : QVariant();
}

} // namespace

CodeNameLookup::CodeNameLookup(TfDialogo *dialog, QLineEdit *codigo, QLineEdit *nome, QString select, Fill fill,
                               Second second)
    : QObject(dialog), m_dialog(dialog), m_codigo(codigo), m_nome(nome), m_select(std::move(select)),
      m_fill(std::move(fill)), m_second(second)
{
    codigo->installEventFilter(this);
    nome->installEventFilter(this);
    dialog->installEventFilter(this);
    // each as wide as its length allows
    for (QLineEdit *e : {codigo, nome})
        fitEdit(e, {std::min(e->maxLength(), MaxEditChars), false});
}

bool CodeNameLookup::takeRefused()
{
    const bool refused = m_refused;
    m_refused = false;
    return refused;
}

bool CodeNameLookup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        if (watched == m_dialog) {
            // Enter that left an edit with a value not found does not go on to OK.
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (takeRefused() && (key == Qt::Key_Return || key == Qt::Key_Enter))
                return true;
        } else if (watched == m_dialog->focusWidget()) {
            m_refused = false;
        }
    }
    if (event->type() == QEvent::FocusOut && (watched == m_codigo || watched == m_nome)) {
        // Leaving for another control of the dialog; not another window, a box or Cancel.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        const QWidget *next = QApplication::focusWidget();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && m_dialog->isVisible()
            && next != m_dialog->bCancelar && (!next || next->window() == m_dialog)) {
            const bool found = guard([&] {
                if (watched == m_codigo)
                    codigoExit();
                else
                    nomeExit();
            });
            m_refused = !found;
        }
    }
    return QObject::eventFilter(watched, event);
}

void CodeNameLookup::take(const DataSet &rows)
{
    m_fill(rows);
    m_nome->setModified(false);
}

void CodeNameLookup::find(QLineEdit *edit, QLineEdit *other, const QString &where, const QVariant &value)
{
    std::unique_ptr<DataSet> found;
    if (value.isValid())
        found = dmA->Pesquisar(m_select + where, {value});
    if (!found || found->isEmpty()) {
        if (m_second == Second::OwnNumber)
            other->clear();
        edit->setFocus();
        throw Error(QStringLiteral("Não encontrou"));
    }
    found->first();
    take(*found);
}

void CodeNameLookup::codigoExit()
{
    const QString text = m_codigo->text();
    if (text.isEmpty()) {
        m_nome->clear();
        return;
    }
    find(m_codigo, m_nome, QStringLiteral("WHERE CODIGO = :CODIGO"), integerKey(text));
}

void CodeNameLookup::nomeExit()
{
    // A value the lookup, the paste or a preset wrote is not looked up again: a name such as
    // "ANA" would also find "ANA MARIA", an own number shared by two return calls the other
    // one, and put that row in place of the one chosen.
    if (!m_nome->isModified())
        return;
    const QString text = m_nome->text();
    if (text.trimmed().isEmpty()) {
        m_codigo->clear();
        m_nome->setModified(false);
        return;
    }
    if (m_second == Second::OwnNumber)
        find(m_nome, m_codigo, QStringLiteral("WHERE CODIGOF = :CODIGOF"), integerKey(text));
    else
        find(m_nome, m_codigo, QStringLiteral("WHERE NOME LIKE :NOME"),
             QStringLiteral("%") + text.left(28) + QStringLiteral("%"));
}

void CodeNameLookup::fromRegister(const QString &command, const DataSet &rows)
{
    const auto create = registerWindows().value(command);
    if (!create)
        return;
    TfCadastro::showAsLookup(create(), m_codigo->text().toInt());
    if (rows.isActive() && !rows.isEmpty() && rows.fieldByName(QStringLiteral("CODIGO")).asInteger() > 0)
        take(rows);
}

void CodeNameLookup::paste(const DataSet &rows)
{
    const QWidget *focus = m_dialog->focusWidget();
    if (focus != m_codigo && focus != m_nome)
        return;
    if (rows.isActive() && !rows.isEmpty())
        take(rows);
}

} // namespace velto
