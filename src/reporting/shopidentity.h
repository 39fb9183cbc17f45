#pragma once

#include <QString>

#include <array>

namespace velto {

// The shop as the settings row (CONFIGURAR, ID 1) describes it: what report headers and
// receipts print about the shop. The data module fills it; the writers only read it. A missing
// settings row leaves every text empty.
struct ShopIdentity
{
    QString nomeBanca;
    QString endereco;
    QString numero;
    QString bairro;
    QString cidade;
    QString uf;
    QString cep;
    QString cnpj;
    QString ie;
    QString fone1;
    QString fone2;
    QString fone3;
    QString site;
    QString email;
    std::array<QString, 4> mensagens; // MENSAGEM1 to MENSAGEM4
};

} // namespace velto
