#pragma once

#include "data/tdma/campos.h"

// The tables of the database as the data module holds them, one definition each (CONFIGURAR
// has none: it is read and written by plain SQL).
namespace velto::dm {

Tabela tabelaPermissao();
Tabela tabelaPesquisa();

// ASSUNTO, AUTOR, EDITORA, GRUPO and HISTORICO
Tabela tabelaSimples(const QString &nome);

// FORNECEDOR, CLIENTE and VENDEDOR
Tabela tabelaPessoa(const QString &nome);

Tabela tabelaProduto();
Tabela tabelaEdicao();
Tabela tabelaNota();
Tabela tabelaCE();
Tabela tabelaNotaItem();
Tabela tabelaCEItem();
Tabela tabelaMovimento();
Tabela tabelaEncomenda();

} // namespace velto::dm
