/*
 * Records each box and input while installed as the message facade, and puts the previous facade
 * back on destruction.
 */
#include "scriptedmessages.h"

namespace velto::test {

// setMessages returns the facade it replaces, which the destructor installs again.
ScriptedMessages::ScriptedMessages() : m_previous(setMessages(this)) {}

ScriptedMessages::~ScriptedMessages()
{
    setMessages(m_previous);
}

Messages::Button ScriptedMessages::show(Icon icon, const QString &caption, const QString &text, Buttons buttons,
                                        Button defaultButton)
{
    shown.append(Shown{icon, caption, text, buttons, defaultButton});
    if (whileShown)
        whileShown(shown.constLast());
    // Only boxes that offer Cancel, No or Yes take a scripted answer. Once the script is used up,
    // Cancel is chosen over No when it is offered.
    const bool question = (buttons & (Cancel | No | Yes)) != 0;
    if (!question)
        return Ok;
    if (answers.isEmpty())
        return (buttons & Cancel) ? Cancel : No;
    return answers.takeFirst();
}

std::optional<QString> ScriptedMessages::input(const QString &caption, const QString &prompt, const QString &)
{
    prompts.append(caption + QLatin1Char('|') + prompt);
    if (inputs.isEmpty())
        return std::nullopt;
    return inputs.takeFirst();
}

} // namespace velto::test
