/*
 * Tooltip handling for the whole program. A proxy style sets the pause before a tip appears. An
 * application-wide event filter swallows tooltip events while hints are off, or shows the widget's
 * own tip for a long time. configurarDicas installs both, and setDicas and dicas share one flag.
 */
#include "framework/dicas.h"

#include <QApplication>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QToolTip>
#include <QWidget>

namespace velto {

namespace {

constexpr int HintPauseMs = 600;
constexpr int HintDisplayMs = 100000;

bool &switchedOn()
{
    // A function-local static holds the switch, starting on.
    static bool on = true;
    return on;
}

class HintStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return HintPauseMs;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

class HintFilter : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        if (!switchedOn())
            return true;
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || w->toolTip().isEmpty())
            return false;
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), w->toolTip(), w, {},
                           HintDisplayMs);
        return true;
    }
};

} // namespace

void configurarDicas()
{
    QApplication::setStyle(new HintStyle);
    auto *filter = new HintFilter;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

void setDicas(bool on)
{
    switchedOn() = on;
    if (!on)
        QToolTip::hideText();
}

bool dicas()
{
    return switchedOn();
}

} // namespace velto
