#pragma once

#include <QString>

#include <stdexcept>

namespace velto {

// A refusal of the dataset engine (bad value, wrong state, refused change) carrying the
// Portuguese text the error box shows.
class DataError : public std::runtime_error
{
public:
    explicit DataError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace velto
