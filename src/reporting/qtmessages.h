#pragma once

#include "common/messages.h"

namespace velto {

// The message facade on real message boxes (QMessageBox, QInputDialog), with Portuguese
// button texts. The program installs one at start with setMessages().
class QtMessages final : public Messages
{
public:
    Button show(Icon icon, const QString &caption, const QString &text, Buttons buttons,
                Button defaultButton = NoButton) override;
    std::optional<QString> input(const QString &caption, const QString &prompt,
                                 const QString &initial) override;
};

} // namespace velto
