/*
 * Turns a raw login failure into a Portuguese headline followed by the server's message, and
 * applies the purge-mode rule after login.
 */
#include "data/sessao/login.h"

#include "common/error.h"
#include "common/messages.h"

namespace velto {

QString ReescreverFalhaLogin(const QString &mensagem, const QString &bancoDados)
{
    // Only the first colon splits server from path, so "srv:C:/dados/x.fdb" gives "srv" and
    // "C:/dados/x.fdb". With no colon the server part is empty and the whole text is the path,
    // which is cut to 255 characters.
    const qsizetype colon = bancoDados.indexOf(u':');
    // The cases are checked in this order, so a message naming a host wins over the others; an
    // unmatched message comes back unchanged.
    if (mensagem.contains(u"host"))
        return QStringLiteral("Servidor não encontrado.\n") + (colon < 0 ? QString() : bancoDados.left(colon))
            + QStringLiteral("\n\n") + mensagem;
    if (mensagem.contains(u"Error while trying to open file"))
        return QStringLiteral("Banco de dados não encontrado.\n")
            + (colon < 0 ? bancoDados : bancoDados.mid(colon + 1)).left(255) + QStringLiteral("\n\n")
            + mensagem;
    if (mensagem.contains(u"user name and password"))
        return QStringLiteral("Usuário ou senha incorreta.\n\n") + mensagem;
    return mensagem;
}

void VerificarExpurgo(bool expurgo, const QString &usuario)
{
    if (!expurgo)
        return;
    // Exact, case-sensitive match; anyone else is stopped before any warning is shown.
    if (usuario != u"SYSDBA")
        throw Error(QStringLiteral(
            "Expurgo ativado.\n\nEntrar com usuário SYSDBA.\n\nDesativar expurgo: clique menu "
            "arquivo, configurar sistema, clique de direita e expurgo"));
    messages().show(Messages::Icon::Warning, QStringLiteral("Expurgo Ativado"),
                    QStringLiteral("Saldo e estoque não será atualizado se deletar nota, chamada "
                                   "encalhe e movimento.\n\nDesativar expurgo: clique menu "
                                   "arquivo, configurar sistema, clique de direita e expurgo."),
                    Messages::Ok);
}

} // namespace velto
