/*
 * Asks the user for a subject and a message, then builds each body with the shop's signature and
 * sends it through EnviarEmail using dmA's SMTP settings. Each run counts its sends and gathers
 * one error line for every missing address or failed send. ask() fills the subject and message,
 * send and noAddress accumulate results, and showResult reports the count and the lines.
 */
#include "registers/massemail.h"

#include "common/email.h"
#include "common/error.h"
#include "common/messages.h"
#include "data/tdma/tdma.h"
#include "framework/errorguard.h"

namespace velto {

std::optional<MassEmail> MassEmail::ask()
{
    const std::optional<QString> assunto = messages().input(QStringLiteral("Email"), QStringLiteral("Assunto"));
    // A cancelled first box skips the second one.
    if (!assunto)
        return std::nullopt;
    const std::optional<QString> mensagem = messages().input(QStringLiteral("Email"), QStringLiteral("Mensagem"));
    if (!mensagem)
        return std::nullopt;
    MassEmail run;
    run.m_subject = *assunto;
    run.m_message = *mensagem;
    return run;
}

QString MassEmail::text(const QString &before) const
{
    return before + m_message + QStringLiteral("\n\n") + QStringLiteral("------------") + QStringLiteral("\n")
           + dmA->NomeBanca + QStringLiteral("\n");
}

void MassEmail::noAddress(const QString &code, const QString &name)
{
    m_errors += QStringLiteral("Erro: Email não cadastrado: ") + code + u' ' + name + u'\n';
}

void MassEmail::send(const QString &address, const QString &text)
{
    try {
        // An address containing a line break is refused before the password check or any send, and
        // it lands in the catch like any other failure.
        if (address.contains(u'\r') || address.contains(u'\n'))
            throw Error(QStringLiteral("Endereço de email inválido: contém quebra de linha."));
        dmA->VerificarSenhaSMTP();
        EnviarEmail(dmA->NomeBanca, dmA->Email, dmA->ServidorSMTP, dmA->ServidorSMTPLogin, dmA->ServidorSMTPSenha,
                    dmA->SSL, address, m_subject, text, QString(), smtpPort(dmA->Porta));
        ++m_sent;
    } catch (...) {
        QString shown = address;
        // Line breaks are blanked so that each failure stays on one line of the report.
        shown.replace(u'\r', u' ').replace(u'\n', u' ');
        m_errors += QStringLiteral("Erro: ") + m_subject + QStringLiteral("   ") + shown + QStringLiteral("   ")
                    + exceptionText(std::current_exception()) + u'\n';
    }
}

void MassEmail::showResult() const
{
    messages().information(QStringLiteral("Email"),
                           QStringLiteral("Email enviado: ") + QString::number(m_sent) + QStringLiteral("\n\n") + m_errors);
}

} // namespace velto
