#pragma once

#include <QString>

// What the start asks of the database besides the data module's own work.
namespace velto {

// The text shown for a failure of the connection or the seller check: the server's message
// behind a Portuguese first line naming what was not found; any other text unchanged.
QString ReescreverFalhaLogin(const QString &mensagem, const QString &bancoDados);

// The purge-mode rule of the start: with purge mode on only SYSDBA may go on (throws
// velto::Error for anyone else); SYSDBA is warned through the message facade.
void VerificarExpurgo(bool expurgo, const QString &usuario);

} // namespace velto
