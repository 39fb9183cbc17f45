#pragma once

#include <QString>

#include <stdexcept>

namespace velto {

// A failure whose Portuguese text is shown to the user as it stands by the one error box.
class UserError : public std::runtime_error
{
public:
    explicit UserError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Stops an action after its cause was already shown (or the user cancelled): shows nothing.
class SilentAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "silent abort"; }
};

} // namespace velto
