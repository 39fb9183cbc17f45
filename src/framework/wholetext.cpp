#include "framework/wholetext.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>

namespace velto {

namespace {

class WholeTextSelector : public QObject
{
public:
    WholeTextSelector(QLineEdit *edit, WholeText when) : QObject(edit), m_edit(edit), m_when(when)
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn: {
            // the window coming back or a menu closing is no entering
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                break;
            m_edit->selectAll();
            // the press that gave the focus places the cursor next; its release selects again
            m_clickEntered = reason == Qt::MouseFocusReason;
            break;
        }
        case QEvent::MouseButtonRelease:
            if ((m_clickEntered || m_when == WholeText::OnEveryClick) && !m_edit->hasSelectedText())
                m_edit->selectAll();
            m_clickEntered = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    QLineEdit *m_edit;
    WholeText m_when;
    bool m_clickEntered = false;
};

} // namespace

void selectWholeText(QLineEdit *edit, WholeText when)
{
    new WholeTextSelector(edit, when);
}

} // namespace velto
