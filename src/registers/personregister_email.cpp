#include "registers/personregister.h"

#include "common/email.h"
#include "common/messages.h"
#include "data/tdma/tdma.h"
#include "common/error.h"
#include "framework/cursorespera.h"
#include "framework/errorguard.h"

#include <QScopeGuard>

using namespace velto;

// One message per listed row (the last search's rows, unapplied changes included), so no
// recipient sees another's address. A row whose address carries a line break is refused, as
// it would smuggle header lines. A failed send becomes a log line and the run goes on.
void PersonRegister::aEnviarEmailExecute()
{
    DataSet *cds = dsCadastro();
    if (!cds || !cds->isActive())
        return;
    const std::optional<QString> assunto = messages().input(QStringLiteral("Email"), QStringLiteral("Assunto"));
    if (!assunto)
        return;
    const std::optional<QString> mensagem = messages().input(QStringLiteral("Email"), QStringLiteral("Mensagem"));
    if (!mensagem)
        return;

    const QString corpo = m_person.greeting + *mensagem + QStringLiteral("\n\n") + QStringLiteral("------------")
                          + QStringLiteral("\n") + dmA->NomeBanca + QStringLiteral("\n");
    const int porta = smtpPort(dmA->Porta);
    int enviados = 0;
    QString erros;

    cds->checkBrowseMode();
    cursorEspera(true);
    cds->disableControls();
    const auto restore = qScopeGuard([cds] {
        cds->enableControls();
        cursorEspera(false);
    });
    const Field &email = cds->fieldByName(QStringLiteral("EMAIL"));
    const Field &codigo = cds->fieldByName(QStringLiteral("CODIGO"));
    const Field &nome = cds->fieldByName(QStringLiteral("NOME"));
    for (cds->first(); !cds->eof(); cds->next()) {
        const QString endereco = email.asString().trimmed();
        if (endereco.isEmpty()) {
            erros += QStringLiteral("Erro: Email não cadastrado: ") + codigo.asString() + u' ' + nome.asString()
                     + u'\n';
            continue;
        }
        try {
            if (endereco.contains(u'\r') || endereco.contains(u'\n'))
                throw Error(QStringLiteral("Endereço de email inválido: contém quebra de linha."));
            dmA->VerificarSenhaSMTP();
            EnviarEmail(dmA->NomeBanca, dmA->Email, dmA->ServidorSMTP, dmA->ServidorSMTPLogin, dmA->ServidorSMTPSenha,
                        dmA->SSL, endereco, *assunto, corpo, QString(), porta);
            ++enviados;
        } catch (...) {
            QString shown = endereco;
            shown.replace(u'\r', u' ').replace(u'\n', u' ');
            erros += QStringLiteral("Erro: ") + *assunto + QStringLiteral("   ") + shown + QStringLiteral("   ")
                     + exceptionText(std::current_exception()) + u'\n';
        }
    }
    messages().information(QStringLiteral("Email"),
                           QStringLiteral("Email enviado: ") + QString::number(enviados) + QStringLiteral("\n\n") + erros);
}
