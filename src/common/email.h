#pragma once

#include <QString>

// Sends one plain-text message, with an optional file attached, over SMTP with login.
// Any digit in `SSL`: the connection must switch to TLS after the greeting (STARTTLS) —
// TLS 1.2 or newer with the server's certificate verified — and the send fails rather than
// go on in the clear. `SSL` empty or blank: a plain connection when there is no login
// (`Usuario` empty); with a login the password still never goes in the clear, so the
// connection switches to TLS the same way, and a server that does not offer it is refused
// with a message saying so before the login. `Destinatarios` holds one or more
// addresses separated by "," or ";". `Anexo` empty: no attachment. Header fields lose any
// CR and LF; non-ASCII text in them is encoded so it arrives intact.
// Returns once the server accepted the message; throws velto::Error otherwise, with the
// server's reply in the message. A missing attachment or an `SSL` that is not a number
// fails before anything is sent.
void EnviarEmail(const QString &NomeRemetente, const QString &EmailRemetente,
                 const QString &Servidor, const QString &Usuario, const QString &Senha,
                 const QString &SSL, const QString &Destinatarios, const QString &Assunto,
                 const QString &Mensagem, const QString &Anexo, int Porta);

namespace velto {

// The port of the settings' text: 587 when it is not a number.
int smtpPort(const QString &porta);

} // namespace velto
