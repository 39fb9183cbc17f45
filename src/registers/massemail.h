#pragma once

#include <QString>

#include <optional>

namespace velto {

// One e-mail run of a register: the subject and message the user types, then one message per
// recipient with the shop's signature, a line per recipient without an address or per failed
// send (the run goes on), and the count with those lines shown at the end.
class MassEmail
{
public:
    // Asks "Assunto" and then "Mensagem" in boxes captioned "Email"; nothing when either is
    // cancelled.
    static std::optional<MassEmail> ask();

    const QString &subject() const { return m_subject; }
    // `before` + the typed message + the signature ("------------" and the shop's name).
    QString text(const QString &before) const;

    // "Erro: Email não cadastrado: <code> <name>".
    void noAddress(const QString &code, const QString &name);
    // Sends `text` to `address` with the shop's settings; a failure becomes its error line. An
    // address with a line break is refused, as it would smuggle header lines.
    void send(const QString &address, const QString &text);
    // "Email enviado: <count>", a blank line and the error lines.
    void showResult() const;

private:
    QString m_subject;
    QString m_message;
    int m_sent = 0;
    QString m_errors;
};

} // namespace velto
