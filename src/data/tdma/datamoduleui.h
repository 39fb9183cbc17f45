#pragma once

#include <QString>

namespace velto {

// What the data module needs of the user interface, which the data layer cannot show itself:
// an information box and the SQL-wait cursor. The program plugs in its message facade and
// cursor; tests plug in a recorder. With none plugged in nothing is shown.
class DataModuleUi
{
public:
    virtual ~DataModuleUi() = default;
    virtual void information(const QString &caption, const QString &text) = 0;   // OK button only
    virtual void setWaitCursor(bool on) = 0;
};

} // namespace velto
