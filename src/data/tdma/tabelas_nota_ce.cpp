#include "data/tdma/tabelas.h"

namespace velto::dm {

// Invoice and return-call headers: FECHADA "S" is a closed one; USUARIO is filled by the
// database with whoever entered it.
Tabela tabelaNota()
{
    return tabelaInteira(QStringLiteral("NOTA"), {
        chave(),
        codigo(),
        inteiro("CODIGOF", "Códigof"),
        data("EMISSAO", "Emissão").obrigatorio(),
        data("ALTERACAO", "Alteração"),
        fixo("FECHADA", 1, "Fechada").obrigatorio().comPadrao("N").comTexto(Texto::SimNao),
        texto("USUARIO", 31, "Usuário"),
        texto("OBSERVACAO", 30, "Observação"),
    });
}

Tabela tabelaCE()
{
    return tabelaInteira(QStringLiteral("CE"), {
        chave(),
        codigo(),
        inteiro("CODIGOF", "Códigof"),
        dataSemMascara("EMISSAO", "Emissão").obrigatorio(),
        dataSemMascara("ALTERACAO", "Alteração").obrigatorio(),
        dataSemMascara("VENCIMENTO", "Vencimento").obrigatorio(),
        fixo("FECHADA", 1, "Fechada").obrigatorio().comPadrao("N").comTexto(Texto::SimNao),
        texto("USUARIO", 31, "Usuário"),
        texto("OBSERVACAO", 30, "Observação"),
    });
}

} // namespace velto::dm
