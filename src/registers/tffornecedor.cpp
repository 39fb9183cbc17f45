/*
 * Fills a PersonTable for the suppliers and gives it to PersonRegister, which builds the window
 * from it. The table holds the select list, the form rows placed before (head) and after (middle)
 * the shared person fields, the site's label and the grid's column order. The only
 * supplier-specific parts are CODIGOF, the contact, the file type, the payment and the discount.
 */
#include "registers/tffornecedor.h"

#include "data/tdma/tdma.h"

using namespace velto;

QPointer<TfFornecedor> fFornecedor;

namespace {
PersonTable fornecedor()
{
    PersonTable p;
    p.table = QStringLiteral("FORNECEDOR");
    p.caption = QStringLiteral("Fornecedor");
    p.icon = Image::Supplier;
    p.dataSet = &dmA->cdsFornecedor;
    // The select list keeps ID, but the grid list below leaves it out.
    p.columns = QStringLiteral("ID, CODIGO, CODIGOF, NOME, CONTATO, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP, FONE1, "
                               "FONE2, FONE3, CNPJ, IE, ATIVO, TIPO_ARQUIVO, CADASTRO, PAGAMENTO, DESCONTO, EMAIL, "
                               "SITE, OBSERVACAO ");
    p.greeting = QStringLiteral("Prezado Fornecedor,\n\n");
    p.emailHint = QStringLiteral("Enviar email");
    p.codeLabelName = QStringLiteral("lPesquisaCodigo");
    // The shared code, then the supplier's own code CODIGOF with its hint, the shared name, and
    // the contact.
    p.head = {
        personCode(),
        edit(QStringLiteral("dbeCodigof"), QStringLiteral("CODIGOF"), QStringLiteral("Códigof"))
            .withHint(QStringLiteral("Digite o código que é usado pelo fornecedor para identificar o seu ponto.")),
        personName(),
        edit(QStringLiteral("dbeContato"), QStringLiteral("CONTATO"), QStringLiteral("Con&tato")),
    };
    p.middle = {
        personActive(QStringLiteral("Ativ&o")),
        combo(QStringLiteral("dbcbTipoArquivo"), QStringLiteral("TIPO_ARQUIVO"), QStringLiteral("Tipo Ar&quivo"),
              tiposArquivo()),
        edit(QStringLiteral("dbeCadastro"), QStringLiteral("CADASTRO"), QStringLiteral("Cadastro")),
        edit(QStringLiteral("dbePagamento"), QStringLiteral("PAGAMENTO"), QStringLiteral("Pa&gamento")),
        edit(QStringLiteral("dbeDesconto"), QStringLiteral("DESCONTO"), QStringLiteral("&Desconto"))
            .withHint(QStringLiteral("Digite aqui o desconto que o fornecedor\nconcede ao distribuidor.\n"
                                     "Exemplo: Desconto de 25% digite 25,00.\nDigite aqui o desconto que mais ocorre\n"
                                     "com os produtos deste fornecedor, este\ndesconto será copiado quando for inserir\n"
                                     "um produto. Cada produto pode ter um\ndesconto diferente.")),
    };
    p.siteLabel = QStringLiteral("&Site");
    // The grid follows the select list's order without ID.
    p.grid = QStringList{"CODIGO", "CODIGOF", "NOME", "CONTATO", "ENDERECO", "NUMERO", "BAIRRO", "CIDADE", "UF", "CEP",
                         "FONE1", "FONE2", "FONE3", "CNPJ", "IE", "ATIVO", "TIPO_ARQUIVO", "CADASTRO", "PAGAMENTO",
                         "DESCONTO", "EMAIL", "SITE", "OBSERVACAO"};
    return p;
}
} // namespace

TfFornecedor::TfFornecedor(QWidget *parent) : PersonRegister(parent, fornecedor()) {}
