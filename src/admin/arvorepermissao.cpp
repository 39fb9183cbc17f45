/*
 * Holds the rights window's fixed data in two lists, each built on first use and kept for the
 * program's life: the menu nodes with their action codes, and the presets that tick some of those
 * codes and some relations' privileges. Every code a preset ticks is a code of menuNodes, so a
 * preset only names nodes the tree shows. preset finds one preset by its action name and returns a
 * pointer into that same list. isInternalRelation decides which relations the window leaves out,
 * using the server's system flag and the guard's own objects.
 */
#include "admin/arvorepermissao.h"

#include "data/sessao/guardobjects.h"

namespace velto::rights {

// The list is a function-local static that never changes, so callers may keep the reference. A
// node belongs under the closest earlier node one level shallower, so a new node must be placed
// right after the subtree it follows. Every code is below PermissionLength (1000) and no two nodes
// share one, so a new node needs a code that is still free.
const QList<MenuNode> &menuNodes()
{
    // The position in the list decides where a node shows, not its code: under Nota (210) the
    // commands are in caption order, so Alterar 212 precedes Inserir 211, and Cadastro (500) comes
    // before Relatório (400). In every window that has them, Inserir, Alterar and Deletar are the
    // window's code plus 1, 2 and 3, as 251, 252 and 253 under Nota Item (250).
    static const QList<MenuNode> nodes = {
        {1, 100, "Arquivo"},
        {2, 110, "Configurar Sistema"}, {2, 160, "Configurar Impressão"},
        {2, 170, "Configurar Impressão Bobina"}, {2, 180, "Fonte"}, {2, 190, "Sair"},

        {1, 200, "Nota"},
        {2, 210, "Nota"},
        {3, 212, "Alterar"}, {3, 214, "Clonar"}, {3, 215, "Contar"}, {3, 213, "Deletar"},
        {3, 216, "Deletar Todos"}, {3, 217, "Exportar"}, {3, 218, "Importar"}, {3, 211, "Inserir"},
        {3, 219, "Relatório"},
        {2, 250, "Nota Item"},
        {3, 252, "Alterar"}, {3, 254, "Clonar"}, {3, 255, "Contar"}, {3, 253, "Deletar"},
        {3, 256, "Deletar Todos"}, {3, 257, "Exportar"}, {3, 258, "Importar"}, {3, 251, "Inserir"},
        {3, 259, "Relatório"},

        {1, 300, "Encalhe"},
        {2, 310, "Chamada Encalhe"},
        {3, 312, "Alterar"}, {3, 314, "Clonar"}, {3, 315, "Contar"}, {3, 313, "Deletar"},
        {3, 316, "Deletar Todos"}, {3, 317, "Exportar"}, {3, 318, "Importar"}, {3, 311, "Inserir"},
        {3, 319, "Relatório"},
        {2, 350, "Chamada Encalhe Item"},
        {3, 352, "Alterar"}, {3, 354, "Atualizar Encalhe Venda"}, {3, 355, "Calcular Encalhe Venda"},
        {3, 356, "Clonar"}, {3, 357, "Contar"}, {3, 353, "Deletar"}, {3, 358, "Deletar Todos"},
        {3, 359, "Exportar"}, {3, 360, "Importar"}, {3, 351, "Inserir"}, {3, 361, "Pintar Venda"},
        {3, 362, "Relatório"}, {3, 363, "Zerar Encalhe"}, {3, 364, "Zerar Encalhe Venda"},
        {3, 365, "Zerar Venda"},

        {1, 500, "Cadastro"},
        {2, 790, "Venda"},
        {3, 794, "Estoque"}, {3, 795, "Pintar Venda"}, {3, 796, "Capa"}, {3, 797, "Recibo"},
        {3, 798, "Recibo Bobina"},
        {2, 510, "Cliente"},
        {3, 512, "Alterar"}, {3, 514, "CEP"}, {3, 515, "Clonar"}, {3, 516, "Contar"}, {3, 513, "Deletar"},
        {3, 517, "Deletar Todos"}, {3, 518, "Enviar Email"}, {3, 519, "Etiqueta"}, {3, 520, "Exportar"},
        {3, 521, "Importar"}, {3, 511, "Inserir"}, {3, 522, "Relatório"}, {3, 523, "Rota"},
        {2, 530, "Vendedor"},
        {3, 532, "Alterar"}, {3, 534, "CEP"}, {3, 535, "Clonar"}, {3, 536, "Contar"}, {3, 533, "Deletar"},
        {3, 537, "Deletar Todos"}, {3, 538, "Enviar Email"}, {3, 539, "Etiqueta"}, {3, 540, "Exportar"},
        {3, 541, "Importar"}, {3, 531, "Inserir"}, {3, 542, "Relatório"}, {3, 543, "Rota"},
        {2, 550, "Fornecedor"},
        {3, 552, "Alterar"}, {3, 554, "CEP"}, {3, 555, "Clonar"}, {3, 556, "Contar"}, {3, 553, "Deletar"},
        {3, 557, "Deletar Todos"}, {3, 558, "Enviar Email"}, {3, 559, "Etiqueta"}, {3, 560, "Exportar"},
        {3, 561, "Importar"}, {3, 551, "Inserir"}, {3, 562, "Relatório"}, {3, 563, "Rota"},
        {2, 570, "Produto"},
        {3, 572, "Alterar"}, {3, 574, "Clonar"}, {3, 575, "Contar"}, {3, 573, "Deletar"},
        {3, 576, "Deletar Todos"}, {3, 577, "Exportar"}, {3, 578, "Importar"}, {3, 571, "Inserir"},
        {3, 579, "Relatório"},
        {2, 590, "Edição"},
        {3, 592, "Alterar"}, {3, 594, "Capa"}, {3, 595, "Clonar"}, {3, 596, "Contar"}, {3, 593, "Deletar"},
        {3, 597, "Deletar Todos"}, {3, 604, "Download Capa"}, {3, 598, "Exportar"}, {3, 599, "Importar"},
        {3, 591, "Inserir"}, {3, 600, "Inserir Edição Chamada Encalhe"},
        {3, 601, "Inserir Edição Chamada Encalhe Todos"}, {3, 602, "Pintar Venda"}, {3, 603, "Relatório"},
        {2, 610, "Autor"},
        {3, 612, "Alterar"}, {3, 614, "Clonar"}, {3, 615, "Contar"}, {3, 613, "Deletar"},
        {3, 616, "Deletar Todos"}, {3, 617, "Exportar"}, {3, 618, "Importar"}, {3, 611, "Inserir"},
        {3, 619, "Relatório"},
        {2, 630, "Pesquisa"},
        {3, 632, "Alterar"}, {3, 634, "Clonar"}, {3, 635, "Contar"}, {3, 633, "Deletar"},
        {3, 636, "Deletar Todos"}, {3, 637, "Exportar"}, {3, 638, "Importar"}, {3, 631, "Inserir"},
        {3, 639, "Relatório"},
        {2, 650, "Assunto"},
        {3, 652, "Alterar"}, {3, 654, "Clonar"}, {3, 655, "Contar"}, {3, 653, "Deletar"},
        {3, 656, "Deletar Todos"}, {3, 657, "Exportar"}, {3, 658, "Importar"}, {3, 651, "Inserir"},
        {3, 659, "Relatório"},
        {2, 670, "Editora"},
        {3, 672, "Alterar"}, {3, 674, "Clonar"}, {3, 675, "Contar"}, {3, 673, "Deletar"},
        {3, 676, "Deletar Todos"}, {3, 677, "Exportar"}, {3, 678, "Importar"}, {3, 671, "Inserir"},
        {3, 679, "Relatório"},
        {2, 690, "Grupo"},
        {3, 692, "Alterar"}, {3, 694, "Clonar"}, {3, 695, "Contar"}, {3, 693, "Deletar"},
        {3, 696, "Deletar Todos"}, {3, 697, "Exportar"}, {3, 698, "Importar"}, {3, 691, "Inserir"},
        {3, 699, "Relatório"},
        {2, 710, "Histórico"},
        {3, 712, "Alterar"}, {3, 714, "Clonar"}, {3, 715, "Contar"}, {3, 713, "Deletar"},
        {3, 716, "Deletar Todos"}, {3, 717, "Exportar"}, {3, 718, "Importar"}, {3, 711, "Inserir"},
        {3, 719, "Relatório"},
        {2, 730, "Movimento"},
        {3, 732, "Alterar"}, {3, 734, "Clonar"}, {3, 735, "Contar"}, {3, 733, "Deletar"},
        {3, 736, "Deletar Todos"}, {3, 737, "Exportar"}, {3, 738, "Importar"}, {3, 731, "Inserir"},
        {3, 739, "Relatório"},
        {2, 750, "Encomenda"},
        {3, 752, "Alterar"}, {3, 754, "Clonar"}, {3, 755, "Contar"}, {3, 753, "Deletar"},
        {3, 756, "Deletar Todos"}, {3, 757, "Enviar Email"}, {3, 758, "Exportar"}, {3, 759, "Importar"},
        {3, 751, "Inserir"}, {3, 760, "Relatório"},
        {2, 770, "Genérico"},
        {3, 772, "Alterar"}, {3, 774, "Clonar"}, {3, 773, "Deletar"}, {3, 775, "Deletar Todos"},
        {3, 776, "Exportar"}, {3, 777, "Importar"}, {3, 771, "Inserir"}, {3, 778, "Relatório"},

        {1, 400, "Relatório"},
        {2, 410, "Extrato Cliente"}, {2, 430, "Extrato Edição"}, {2, 450, "Total Movimento"},
        {2, 460, "Chamada Encalhe"}, {2, 470, "Configurar Impressão"}, {2, 480, "Linha Separadora"},
        {2, 490, "Retornar Janela Anterior"},

        {1, 900, "Ajuda"},
        {2, 910, "Ajuda Velto"}, {2, 920, "Suporte"}, {2, 930, "Site"}, {2, 940, "Sobre"},
    };
    return nodes;
}

const QList<Preset> &presets()
{
    // A preset's codes are the main menu, the window and the window's commands it opens:
    // aPermissaoNotaItem's {200, 250, 258, 251, 252} are Nota, Nota Item and its Importar, Inserir
    // and Alterar. aPermissaoNecessaria ticks no code, and aPermissaoGenerico grants no relation.
    // aPermissaoCE and aPermissaoRelatorioCE share the caption Chamada Encalhe, so only the action
    // tells presets apart.
    static const QList<Preset> list = {
        {"aPermissaoNecessaria", "Necessária", {},
         {{"CONFIGURAR", "C"}, {"PERMISSAO", "C"}, {"PESQUISA", "C"}, {"VENDEDOR", "C"}}},
        {"aPermissaoNota", "Nota", {200, 210}, {{"NOTA", "C"}}},
        {"aPermissaoNotaItem", "Nota Item", {200, 250, 258, 251, 252},
         {{"NOTA_ITEM", "CIA"}, {"NOTA", "CIA"}, {"EDICAO", "CIA"}, {"PRODUTO", "CIA"}, {"FORNECEDOR", "C"},
          {"EDITORA", "C"}, {"AUTOR", "C"}, {"ASSUNTO", "C"}, {"GRUPO", "C"}}},
        {"aPermissaoCE", "Chamada Encalhe", {300, 310}, {{"CE", "C"}}},
        {"aPermissaoCEItem", "Chamada Encalhe Item", {300, 350, 351, 360, 361, 355, 363, 365, 364},
         {{"CE_ITEM", "CIA"}, {"CE", "CIA"}, {"EDICAO", "CA"}, {"PRODUTO", "C"}, {"FORNECEDOR", "C"},
          {"EDITORA", "C"}, {"AUTOR", "C"}, {"ASSUNTO", "C"}, {"GRUPO", "C"}}},
        {"aPermissaoAssunto", "Assunto", {500, 650}, {{"ASSUNTO", "C"}}},
        {"aPermissaoAutor", "Autor", {500, 610}, {{"AUTOR", "C"}}},
        {"aPermissaoCliente", "Cliente", {500, 510}, {{"CLIENTE", "C"}}},
        {"aPermissaoFornecedor", "Fornecedor", {500, 550}, {{"FORNECEDOR", "C"}}},
        {"aPermissaoEdicao", "Edição", {500, 590},
         {{"EDICAO", "CI"}, {"PRODUTO", "C"}, {"NOTA", "C"}, {"CE", "C"}}},
        {"aPermissaoEditora", "Editora", {500, 670}, {{"EDITORA", "C"}}},
        {"aPermissaoEncomenda", "Encomenda", {500, 750, 751, 752},
         {{"ENCOMENDA", "CIA"}, {"PRODUTO", "C"}, {"CLIENTE", "C"}, {"VENDEDOR", "C"}}},
        {"aPermissaoGenerico", "Genérico", {500, 770}, {}},
        {"aPermissaoGrupo", "Grupo", {500, 690}, {{"GRUPO", "C"}}},
        {"aPermissaoHistorico", "Histórico", {500, 710}, {{"HISTORICO", "C"}}},
        {"aPermissaoMovimento", "Movimento", {500, 730, 731},
         {{"MOVIMENTO", "CI"}, {"VENDEDOR", "C"}, {"CLIENTE", "C"}, {"EDICAO", "C"}, {"PRODUTO", "C"},
          {"HISTORICO", "C"}}},
        {"aPermissaoPesquisa", "Pesquisa", {500, 630}, {{"PESQUISA", "C"}}},
        {"aPermissaoProduto", "Produto", {500, 570},
         {{"PRODUTO", "CIA"}, {"FORNECEDOR", "C"}, {"EDITORA", "C"}, {"AUTOR", "C"}, {"ASSUNTO", "C"},
          {"GRUPO", "C"}}},
        {"aPermissaoVenda", "Venda", {500, 790},
         {{"CLIENTE", "C"}, {"EDICAO", "C"}, {"MOVIMENTO", "I"}, {"PRODUTO", "C"}}},
        {"aPermissaoVendedor", "Vendedor", {500, 530}, {{"VENDEDOR", "C"}}},
        {"aPermissaoRelatorioCE", "Chamada Encalhe", {400, 460},
         {{"CE", "C"}, {"CE_ITEM", "C"}, {"EDICAO", "C"}, {"FORNECEDOR", "C"}, {"NOTA", "C"}, {"PRODUTO", "C"}}},
        {"aPermissaoRelatorioExtratoCliente", "Extrato Cliente", {400, 410},
         {{"CLIENTE", "C"}, {"EDICAO", "C"}, {"HISTORICO", "C"}, {"MOVIMENTO", "C"}, {"PRODUTO", "C"},
          {"VENDEDOR", "C"}}},
        {"aPermissaoRelatorioExtratoEdicao", "Extrato Edição", {400, 430},
         {{"ASSUNTO", "C"}, {"AUTOR", "C"}, {"CE", "C"}, {"CE_ITEM", "C"}, {"CLIENTE", "C"}, {"EDICAO", "C"},
          {"EDITORA", "C"}, {"FORNECEDOR", "C"}, {"GRUPO", "C"}, {"HISTORICO", "C"}, {"MOVIMENTO", "C"},
          {"NOTA", "C"}, {"NOTA_ITEM", "C"}, {"PRODUTO", "C"}, {"VENDEDOR", "C"}}},
        {"aPermissaoRelatorioTotalMovimento", "Total Movimento", {400, 450},
         {{"ASSUNTO", "C"}, {"AUTOR", "C"}, {"CLIENTE", "C"}, {"EDICAO", "C"}, {"EDITORA", "C"},
          {"FORNECEDOR", "C"}, {"GRUPO", "C"}, {"HISTORICO", "C"}, {"MOVIMENTO", "C"}, {"PRODUTO", "C"},
          {"VENDEDOR", "C"}}},
    };
    return list;
}

// A linear scan in list order with a case-sensitive comparison. Every action name here is distinct
// and ASCII, so the Latin-1 view compares it exactly, and an empty or unknown name yields nullptr.
const Preset *preset(const QString &action)
{
    for (const Preset &p : presets())
        if (action == QLatin1StringView(p.action))
            return &p;
    return nullptr;
}

// Either test alone makes a relation internal: the server's nonzero system flag, or the relation
// being one of the guard's objects.
bool isInternalRelation(const QString &relation, const QVariant &systemFlag)
{
    // A null flag counts as a user relation, and so does a flag that toInt cannot convert, because
    // it gives 0; such a relation is judged by its name alone.
    if (!systemFlag.isNull() && systemFlag.toInt() != 0)
        return true;
    // The quantity guard's own objects: whoever could write them could pass the guard.
    return isGuardObject(relation);
}

} // namespace velto::rights
