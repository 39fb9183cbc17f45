#include "framework/tfbase.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <cstdio>

// The cost of one pass of a window's update handlers, which runs after every key, click and
// focus change: a large register window has about sixty actions, most with a handler.
int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TfBase window;
    auto *edit = new QLineEdit(&window);
    constexpr int Actions = 60;
    for (int i = 0; i < Actions; ++i) {
        QAction *a = window.newAction(QStringLiteral("a%1").arg(i), QStringLiteral("Ação"), {}, [] {});
        window.onUpdate(a, [edit, i] { return (edit->text().size() + i) % 3 != 0; });
    }
    window.show();

    constexpr int Passes = 20000;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Passes; ++i) {
        edit->setText(i % 2 ? QStringLiteral("x") : QString());
        window.updateActions();
    }
    const double us = double(timer.nsecsElapsed()) / 1000.0 / Passes;
    std::printf("action_update_pass_60_actions_us: %.2f\n", us);
    return 0;
}
