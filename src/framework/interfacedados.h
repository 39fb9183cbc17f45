#pragma once

#include "data/tdma/datamoduleui.h"

namespace velto {

// The data module's boxes through the message facade and its wait cursor as the
// application's override cursor.
class InterfaceDados final : public DataModuleUi
{
public:
    void information(const QString &caption, const QString &text) override;
    void setWaitCursor(bool on) override;
};

} // namespace velto
