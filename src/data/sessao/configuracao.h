#pragma once

#include <QByteArray>
#include <QString>

namespace velto::fb {
class Connection;
}

namespace velto {

// The shop settings of the CONFIGURAR row as the program keeps them while it runs.
struct Configuracao
{
    QString NomeBanca;
    QString Email;
    QString ServidorSMTP;
    QString ServidorSMTPLogin;
    QString ServidorSMTPSenha;   // decrypted; never shown nor logged
    QString Porta;
    QString SSL;
    QString PastaNota;
    QString PastaCE;
    QString PastaDocumentos;
    QString PastaCapa;
    bool FecharNota = false;
    bool FecharCE = false;
    bool Dicas = false;
    bool Expurgo = false;
    int VersaoBancoDados = 0;
};

// Reads the row with ID 1 (a missing row gives empty texts, false flags and version 0).
// The SMTP password is opened with the workstation's key `chave`; a password that does not
// open reads as empty. A blank PASTA_DOCUMENTOS becomes the documents folder + "/Velto/".
Configuracao LerConfiguracao(fb::Connection &conexao, const QByteArray &chave);

// The purge-mode rule of the start: with purge mode on only SYSDBA may go on (throws
// velto::Error for anyone else); SYSDBA is warned through the message facade.
void VerificarExpurgo(bool expurgo, const QString &usuario);

} // namespace velto
