/*
 * Builds the column, edit and grid description of the sellers register and hands it to
 * PersonRegister, which does all the work. fVendedor stays null until the main window assigns an
 * instance.
 */
#include "registers/tfvendedor.h"

#include "data/tdma/tdma.h"

using namespace velto;

QPointer<TfVendedor> fVendedor;

namespace {
// Every field is filled in before the constructor receives it; the dataset pointer refers to the
// cdsVendedor member of dmA, so that object must exist when the register is built.
PersonTable vendedor()
{
    PersonTable p;
    p.table = QStringLiteral("VENDEDOR");
    p.caption = QStringLiteral("Vendedor");
    p.icon = Image::Seller;
    p.dataSet = &dmA->cdsVendedor;
    // Includes ID, which the grid below leaves out.
    p.columns = QStringLiteral("ID, CODIGO, NOME, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP, FONE1, FONE2, FONE3, CNPJ, "
                               "IE, ATIVO, NASCIMENTO, CADASTRO, PAGAMENTO, COMISSAO, EMAIL, SITE, OBSERVACAO ");
    p.greeting = QStringLiteral("Prezado Vendedor,\n\n");
    p.codeLabelName = QStringLiteral("lPesquiaCodigo");
    p.head = {personCode(), personName()};
    p.middle = {
        personActive(QStringLiteral("Ativo")),
        edit(QStringLiteral("dbeNascimento"), QStringLiteral("NASCIMENTO"), QStringLiteral("Nasciment&o")),
        edit(QStringLiteral("dbeCadastro"), QStringLiteral("CADASTRO"), QStringLiteral("Ca&dastro")),
        edit(QStringLiteral("dbePagamento"), QStringLiteral("PAGAMENTO"), QStringLiteral("Pa&gamento"))
            .withHint(QStringLiteral("Último pagamento da comissão")),
        edit(QStringLiteral("dbeComissao"), QStringLiteral("COMISSAO"), QStringLiteral("Comi&ssão")),
    };
    p.siteLabel = QStringLiteral("Si&te");
    // The grid shows the same fields as the column list above, in the same order, without ID.
    p.grid = QStringList{"CODIGO", "NOME", "ENDERECO", "NUMERO", "BAIRRO", "CIDADE", "UF", "CEP", "FONE1", "FONE2",
                         "FONE3", "CNPJ", "IE", "ATIVO", "NASCIMENTO", "CADASTRO", "PAGAMENTO", "COMISSAO", "EMAIL",
                         "SITE", "OBSERVACAO"};
    // a seller's NOME is its login: the company-registry lookup leaves it alone
    p.keepsNameOnLookup = true;
    return p;
}
} // namespace

TfVendedor::TfVendedor(QWidget *parent) : PersonRegister(parent, vendedor()) {}
