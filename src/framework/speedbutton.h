#pragma once

#include <QString>

class QAction;
class QToolButton;
class QWidget;

namespace velto {

// A flat speed button beside a field: clicked, or run by its action's key, but never a stop
// of the keyboard, so Enter and Tab go from edit to edit past it. `action`, when given, is
// what it runs and shows.
QToolButton *speedButton(QWidget *parent, const QString &name, QAction *action = nullptr);

} // namespace velto
