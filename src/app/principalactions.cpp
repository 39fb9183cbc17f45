/*
 * Builds the two static tables the main window reads: every action definition in menu order, and
 * the tool bar layout from left to right. Three local helpers fill an ActionDef for each kind, so
 * a table row states only what varies for that kind; headings and options always get an empty
 * shortcut and image -1. The tool bar list is derived from an order of action names in which null
 * entries stand for separators, and each button's name comes from its action's name. Both
 * functions return references to function-local statics that are built on the first call and then
 * shared by every caller.
 */
#include "app/principalactions.h"

namespace velto::principal {

namespace {

using K = ActionDef::Kind;

// Only name, caption, hint and menu item vary for a heading; separatorBefore and checkedByDefault
// keep their false defaults. Every text argument is read as UTF-8, so accented captions such as
// "Relatório" keep their letters.
ActionDef heading(const char *name, const char *caption, const char *hint,
                   const char *menuItem)
{
    return {K::Heading, QString::fromUtf8(name), QString::fromUtf8(caption), {},
            QString::fromUtf8(hint), -1, QString::fromUtf8(menuItem)};
}

// An empty {} shortcut leaves the command without a key. separatorBefore defaults to false; in the
// table only aSair passes true, which puts a divider above it in the Arquivo menu.
ActionDef command(const char *name, const char *caption, QKeySequence shortcut,
                   const char *hint, int image, const char *menuItem, bool separatorBefore = false)
{
    return {K::Command, QString::fromUtf8(name), QString::fromUtf8(caption), shortcut,
            QString::fromUtf8(hint), image, QString::fromUtf8(menuItem), separatorBefore};
}

// `checked` is the item's starting state. In the table only aRelatorioRetornarJanelaAnterior
// starts checked, and only aRelatorioConfigurarImpressao opens a separated group, which divides
// the three options from the report commands above them.
ActionDef option(const char *name, const char *caption, const char *hint,
                  const char *menuItem, bool separatorBefore, bool checked)
{
    return {K::Option, QString::fromUtf8(name), QString::fromUtf8(caption), {},
            QString::fromUtf8(hint), -1, QString::fromUtf8(menuItem), separatorBefore, checked};
}

// Turns one combination, such as Qt::CTRL | Qt::Key_S, into the QKeySequence that ActionDef
// stores.
QKeySequence keys(QKeyCombination combination) { return QKeySequence(combination); }

} // namespace

// The reference stays valid for the program's life, because the table is built once on the first
// call.
const QList<ActionDef> &actions()
{
    // The row order is the menu order, and each heading opens its menu. A menuItem name does not
    // always follow its action's name: aCliente's item is miPonto, aVendedor's is miPerfil,
    // aAutor's is miAgenda and aEditora's is miAuditoria. Look items up by the stored value, never
    // by deriving it. An "&" in a caption marks the menu's access letter.
    static const QList<ActionDef> table = {
        heading("aArquivo", "Arquivo", "", "miArquivo"),
        command("aConfigurarSistema", "Configurar Sistema...", keys(Qt::CTRL | Qt::Key_S),
                "Configurar Sistema", 22, "miConfigurarSistema"),
        command("aConfigurarImpressao", "Configurar Impressão...", keys(Qt::CTRL | Qt::Key_I),
                "Configurar Impressão", 19, "miConfigurarImpressao"),
        command("aConfigurarImpressaoBobina", "Configurar Impressão Bobina...",
                keys(Qt::CTRL | Qt::Key_B), "Configurar Impressão Bobina", 19,
                "miConfigurarImpressaoBobina"),
        command("aFonte", "Fonte...", {}, "Fonte", 40, "miFonte"),
        command("aPermissao", "&Permissão...", {}, "", 25, "miPermissao"),
        command("aBancoDados", "&Banco Dados...", {}, "", 27, "miBancoDados"),
        // Alt+F4 only while the main window is active (the window gives and takes it).
        command("aSair", "Sair", keys(Qt::ALT | Qt::Key_F4), "", 26, "miSair", true),

        heading("aMenuNota", "Nota", "", "miMenuNota"),
        command("aNota", "Nota...", keys(QKeyCombination(Qt::Key_F11)), "Nota", 13, "miNota"),
        command("aNotaItem", "Nota Item...", keys(Qt::CTRL | Qt::Key_F11), "Nota Item", 14,
                "miNotaItem"),

        heading("aEncalhe", "Encalhe", "", "miEncalhe"),
        command("aCE", "Chamada Encalhe...", keys(QKeyCombination(Qt::Key_F12)),
                "Chamada Encalhe", 16, "miCE"),
        command("aCEItem", "Chamada Encalhe Item...", keys(Qt::CTRL | Qt::Key_F12),
                "Chamada Encalhe Item", 17, "miCEItem"),

        heading("aCadastro", "Cadastro", "", "miCadastro"),
        command("aVenda", "Venda...", keys(QKeyCombination(Qt::Key_F2)), "Venda", 15, "miVenda"),
        command("aCliente", "Cliente...", keys(QKeyCombination(Qt::Key_F3)),
                "Cliente", 8, "miPonto"),
        command("aVendedor", "Vendedor...", keys(QKeyCombination(Qt::Key_F4)),
                "Vendedor", 20, "miPerfil"),
        command("aFornecedor", "Fornecedor...", keys(QKeyCombination(Qt::Key_F5)), "Fornecedor", 6,
                "miFornecedor"),
        command("aProduto", "Produto...", keys(QKeyCombination(Qt::Key_F6)),
                "Produto", 7, "miProduto"),
        command("aEdicao", "Edição...", keys(QKeyCombination(Qt::Key_F7)),
                "Edição", 12, "miEdicao"),
        command("aAutor", "Autor...", keys(QKeyCombination(Qt::Key_F8)), "Autor", 24, "miAgenda"),
        command("aPesquisa", "Pesquisa...", keys(QKeyCombination(Qt::Key_F9)),
                "Pesquisa", 3, "miPesquisa"),
        command("aAssunto", "Assunto...", keys(QKeyCombination(Qt::Key_F10)),
                "Assunto", 11, "miAssunto"),
        command("aEditora", "Editora...", keys(Qt::CTRL | Qt::Key_E), "Editora", 36,
                "miAuditoria"),
        command("aGrupo", "Grupo...", keys(Qt::CTRL | Qt::Key_G), "Grupo", 44, "miGrupo"),
        command("aHistorico", "Histórico...", keys(Qt::CTRL | Qt::Key_H), "Histórico", 9,
                "miHistorico"),
        command("aMovimento", "Movimento...", keys(Qt::CTRL | Qt::Key_M), "Movimento", 21,
                "miMovimento"),
        command("aEncomenda", "Encomenda...", keys(Qt::CTRL | Qt::Key_N), "Encomenda", 18,
                "miEncomenda"),
        command("aGenerico", "Genérico...", keys(Qt::CTRL | Qt::Key_R), "Genérico", 34,
                "miGenerico"),

        heading("aRelatorio", "Relatório", "", "miRelatorio"),
        command("aRelatorioExtratoCliente", "Extrato Cliente...", keys(Qt::SHIFT | Qt::Key_F3),
                "Relatório Extrato Cliente", 33, "miRelatorioExtratoCliente"),
        command("aRelatorioExtratoEdicao", "Extrato Edição...", keys(Qt::SHIFT | Qt::Key_F7),
                "Relatório Extrato Edição", 37, "miRelatorioExtratoEdicao"),
        command("aRelatorioTotalMovimento", "Total Movimento...",
                keys(Qt::CTRL | Qt::ALT | Qt::Key_M), "Relatório Total Movimento", 38,
                "miRelatorioTotalMovimento"),
        command("aRelatorioCE", "Chamada Encalhe...", keys(Qt::SHIFT | Qt::Key_F12),
                "Relatório Chamada Encalhe", 39, "miRelatorioCE"),
        option("aRelatorioConfigurarImpressao", "Configurar Impressão",
               "Relatório Configurar Impressão", "miRelatorioConfigurarImpressao", true, false),
        option("aRelatorioLinhaSeparadora", "Linha Separadora", "Linha Separadora",
               "miRelatorioLinhaSeparadora", false, false),
        option("aRelatorioRetornarJanelaAnterior", "Retornar Janela Anterior",
               "Retornar Janela Anterior", "miRelatorioRetornarJanelaAnterior", false, true),

        heading("aAjuda", "Ajuda", "Ajuda", "miAjuda"),
        command("aAjudaVelto", "Ajuda Velto  F1", {}, "Ajuda Velto", 41, "miAjudaVelto"),
        command("aAnyDesk", "AnyDesk...", {}, "", 55, "miAnyDesk"),
        command("aRustDesk", "RustDesk...", {}, "", 54, "miRustDesk"),
        command("aSuporte", "Suporte", {}, "Suporte", 35, "miSuporte"),
        command("aSite", "Site", {}, "Site", 28, "miSite"),
        command("aSobre", "Sobre", {}, "Sobre Velto", 10, "miSobre"),
    };
    return table;
}

const QList<ToolButtonDef> &toolBar()
{
    // The lambda runs once, when toolBar() is first called; later calls return the same list.
    static const QList<ToolButtonDef> buttons = [] {
        QList<ToolButtonDef> list;
        // Numbers the separators from 1 in the order they appear, so the three nulls below become
        // tbSeparator1, tbSeparator2 and tbSeparator3.
        int separators = 0;
        // Each non-null entry names an action in actions(), and nullptr marks a separator. That
        // gives 23 buttons and 3 separators, 26 entries in all.
        const char *order[] = {
            "aNota", "aNotaItem", nullptr, "aCE", "aCEItem", nullptr, "aVenda", "aCliente",
            "aVendedor", "aFornecedor", "aProduto", "aEdicao", "aAutor", "aPesquisa", "aAssunto",
            "aEditora", "aGrupo", "aHistorico", "aMovimento", "aEncomenda", "aGenerico", nullptr,
            "aRelatorioExtratoCliente", "aRelatorioExtratoEdicao", "aRelatorioTotalMovimento",
            "aRelatorioCE"};
        for (const char *name : order) {
            if (!name) {
                // A separator's entry has an empty action. The pre-increment makes the first
                // separator number 1.
                list.append({QString(), QStringLiteral("tbSeparator%1").arg(++separators)});
                continue;
            }
            // A button's name is "tb" plus the action's name without its leading "a". For example,
            // "aNotaItem" gives "tbNotaItem"; the branch below holds the one exception.
            const QString action = QString::fromUtf8(name);
            // The publisher's button keeps its historical name.
            const QString button = action == QLatin1String("aEditora")
                                       ? QStringLiteral("tbEditota")
                                       : QStringLiteral("tb") + action.mid(1);
            list.append({action, button});
        }
        return list;
    }();
    return buttons;
}

} // namespace velto::principal
