/*
 * Builds the column list for FORNECEDOR, CLIENTE and VENDEDOR from one function. Every name gets
 * the shared key, code, name, address, phone, document, status, date and contact columns. Three
 * flags computed from the name add the columns that belong to one table only. The order of the
 * appends is the order of the fields in t.campos.
 */
#include "data/tdma/tabelas.h"

#include "common/masks.h"

namespace velto::dm {

// Suppliers, customers and sellers share one column list; a few columns belong to one table.
Tabela tabelaPessoa(const QString &nome)
{
    // The comparison is exact and case-sensitive, so a name such as "cliente" matches none of the
    // three and gets only the shared columns.
    const bool fornecedor = nome == QLatin1String("FORNECEDOR");
    const bool cliente = nome == QLatin1String("CLIENTE");
    const bool vendedor = nome == QLatin1String("VENDEDOR");

    Tabela t = tabelaInteira(nome, {});
    auto &c = t.campos;
    c << chave() << codigo();
    if (fornecedor)
        c << inteiro("CODIGOF", "Códigof");
    c << texto("NOME", 30, "Nome").obrigatorio();
    if (fornecedor)
        c << texto("CONTATO", 30, "Contato");
    c << texto("ENDERECO", 40, "Endereço")
      << texto("NUMERO", 5, "Número")
      << texto("BAIRRO", 20, "Bairro")
      << texto("CIDADE", 30, "Cidade")
      << fixo("UF", 2).obrigatorio().comPadrao("SP")
      << texto("CEP", 8).comMascara(masks::Cep.toString())
      << texto("FONE1", 11, "Fone1").comTexto(Texto::Fone)
      << texto("FONE2", 11, "Fone2").comTexto(Texto::Fone)
      << texto("FONE3", 11, "Fone3").comTexto(Texto::Fone)
      << texto("CNPJ", 14).comTexto(Texto::CpfCnpj)
      << texto("IE", 14).comPadrao("ISENTO")
      << fixo("ATIVO", 1, "Ativo").obrigatorio().comPadrao("S").comTexto(Texto::SimNao);
    if (fornecedor)
        c << texto("TIPO_ARQUIVO", 20, "Tipo Arquivo").comPadrao("Morvinta").comTexto(Texto::TipoArquivo);
    // Customers and sellers both get a required NASCIMENTO; suppliers get TIPO_ARQUIVO in its
    // place.
    if (!fornecedor)
        c << data("NASCIMENTO", "Nascimento").obrigatorio();
    c << data("CADASTRO", "Cadastro").obrigatorio()
      << data("PAGAMENTO", "Pagamento").obrigatorio();
    if (fornecedor)
        c << dinheiro("DESCONTO", "Desconto").obrigatorio().comZero();
    // Only a customer gets LIMITE and SALDO, both starting at zero; SALDO is the one column here
    // marked mantidoPeloBanco.
    if (cliente)
        c << dinheiro("LIMITE", "Limite").obrigatorio().comZero()
          << dinheiro("SALDO", "Saldo").obrigatorio().comZero().mantidoPeloBanco();
    if (vendedor)
        c << dinheiro("COMISSAO", "Comissão").obrigatorio().comZero();
    c << texto("EMAIL", 100, "Email")
      << texto("SITE", 100, "Site")
      << texto("OBSERVACAO", 100, "Observação");
    return t;
}

} // namespace velto::dm
