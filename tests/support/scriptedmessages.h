#pragma once

#include "common/messages.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace velto::test {

// The message facade for tests: records every box and input, answers from a script, and
// installs itself for its lifetime. An unscripted question fails the test's expectations by
// answering Cancel (or nullopt) and being recorded.
class ScriptedMessages final : public Messages
{
public:
    struct Shown
    {
        Icon icon;
        QString caption;
        QString text;
        Buttons buttons;
        Button defaultButton = NoButton;
    };

    ScriptedMessages();
    ~ScriptedMessages() override;

    // Answers given in order to the next questions (boxes with more than one button).
    QList<Button> answers;
    // Answers given in order to the next inputs; nullopt cancels.
    QList<std::optional<QString>> inputs;

    QList<Shown> shown;
    QStringList prompts;   // "caption|prompt" of each input asked

    // Runs as each box comes up, before it is answered: what another workstation does while
    // the clerk reads it.
    std::function<void(const Shown &)> whileShown;

    Button show(Icon icon, const QString &caption, const QString &text, Buttons buttons,
                Button defaultButton = NoButton) override;
    std::optional<QString> input(const QString &caption, const QString &prompt, const QString &initial) override;

private:
    Messages *m_previous;
};

} // namespace velto::test
