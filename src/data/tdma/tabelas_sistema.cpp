/*
 * Defines the permission, saved-search and simple-register tables as dm::Tabela values.
 * tabelaPesquisa spells out its own select and condition instead of going through tabelaInteira.
 */
#include "data/tdma/tabelas.h"

namespace velto::dm {

Tabela tabelaPermissao()
{
    return tabelaInteira(QStringLiteral("PERMISSAO"), {
        chave(),
        texto("USUARIO", 31, "Usuário").obrigatorio(),
        texto("PERMITE", 1000, "Permite"),
    });
}

Tabela tabelaPesquisa()
{
    // The select lists the five columns in the same order as the fields below.
    return {QStringLiteral("PESQUISA"), QStringLiteral("SELECT ID, CODIGO, NOME, JANELA, SQL FROM PESQUISA "),
            QStringLiteral("WHERE ID = 0"), {
        chave(),
        codigo(),
        texto("NOME", 30, "Nome").obrigatorio(),
        texto("JANELA", 30, "Janela").obrigatorio(),
        texto("SQL", 5000).obrigatorio(),
    }};
}

Tabela tabelaSimples(const QString &nome)
{
    Tabela t = tabelaInteira(nome, {
        chave(),
        codigo(),
        texto("NOME", 30, "Nome").obrigatorio(),
    });
    // Only HISTORICO gets the credit/debit flag, defaulting to "C"; ASSUNTO, AUTOR, EDITORA and
    // GRUPO keep the three shared columns.
    if (nome == QLatin1String("HISTORICO"))
        t.campos << fixo("CREDITO_DEBITO", 1, "Crédito Débito").obrigatorio().comPadrao("C")
                        .comTexto(Texto::CreditoDebito);
    return t;
}

} // namespace velto::dm
