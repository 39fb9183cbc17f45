#include "common/messages.h"

namespace velto {

namespace {

class NoMessages final : public Messages
{
public:
    Button show(Icon, const QString &, const QString &, Buttons buttons, Button) override
    {
        // Cancel first, then No, so an OK/Cancel or a Yes/No question is refused.
        if (buttons & Cancel)
            return Cancel;
        if (buttons & No)
            return No;
        return Ok;
    }
    std::optional<QString> input(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
};

NoMessages g_noMessages;
Messages *g_messages = nullptr;

} // namespace

Messages &messages()
{
    return g_messages ? *g_messages : g_noMessages;
}

Messages *setMessages(Messages *m)
{
    Messages *previous = g_messages;
    g_messages = m;
    return previous;
}

} // namespace velto
