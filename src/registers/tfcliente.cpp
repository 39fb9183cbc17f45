/*
 * Defines the customers register by filling a PersonTable for the CLIENTE table over
 * dmA->cdsCliente. The constructor hands it to PersonRegister in one step. That table carries the
 * queried columns, the form's head and middle fields, the grid columns and a statement report
 * action.
 */
#include "registers/tfcliente.h"

#include "data/tdma/tdma.h"

using namespace velto;

QPointer<TfCliente> fCliente;

namespace {
PersonTable cliente()
{
    PersonTable p;
    p.table = QStringLiteral("CLIENTE");
    p.caption = QStringLiteral("Cliente");
    p.icon = Image::Customer;
    p.dataSet = &dmA->cdsCliente;
    // The list ends in a space, so text appended after it stays separate from OBSERVACAO.
    p.columns = QStringLiteral("ID, CODIGO, NOME, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP, FONE1, FONE2, FONE3, CNPJ, "
                               "IE, ATIVO, NASCIMENTO, CADASTRO, PAGAMENTO, LIMITE, SALDO, EMAIL, SITE, OBSERVACAO ");
    p.greeting = QStringLiteral("Prezado Cliente,\n\n");
    p.emailHint = QStringLiteral("Enviar Email");
    p.codeLabelName = QStringLiteral("lPesquiaCodigo");
    p.head = {personCode(), personName()};
    // Among these middle fields, only SALDO is marked with info().
    p.middle = {
        personActive(QStringLiteral("Ativo")),
        edit(QStringLiteral("dbeNascimento"), QStringLiteral("NASCIMENTO"), QStringLiteral("Nasciment&o")),
        edit(QStringLiteral("dbeCadastro"), QStringLiteral("CADASTRO"), QStringLiteral("Ca&dastro")),
        edit(QStringLiteral("dbePagamento"), QStringLiteral("PAGAMENTO"), QStringLiteral("Pa&gamento")),
        edit(QStringLiteral("dbeLimite"), QStringLiteral("LIMITE"), QStringLiteral("Limi&te")),
        edit(QStringLiteral("dbeSaldo"), QStringLiteral("SALDO"), QStringLiteral("Saldo")).info(),
    };
    p.siteLabel = QStringLiteral("&Site");
    // The grid lists every queried column except ID, in the same order as the column list above.
    p.grid = QStringList{"CODIGO", "NOME", "ENDERECO", "NUMERO", "BAIRRO", "CIDADE", "UF", "CEP", "FONE1", "FONE2",
                         "FONE3", "CNPJ", "IE", "ATIVO", "NASCIMENTO", "CADASTRO", "PAGAMENTO", "LIMITE", "SALDO",
                         "EMAIL", "SITE", "OBSERVACAO"};
    // Adds the customer statement report action, reached with Shift+F3, with its own icon.
    p.extraActions = {{QStringLiteral("aRelatorioExtratoCliente"), QStringLiteral("Relatório Extrato Cliente..."),
                       QStringLiteral("Relatório Extrato Cliente"), QKeySequence(Qt::SHIFT | Qt::Key_F3),
                       int(Image::CustomerStatement)}};
    return p;
}
} // namespace

TfCliente::TfCliente(QWidget *parent) : PersonRegister(parent, cliente()) {}
