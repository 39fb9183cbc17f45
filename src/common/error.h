#pragma once

#include <QString>

#include <stdexcept>

namespace velto {

// A failure whose text is shown to the user as it stands (Portuguese), by the one error box.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace velto
