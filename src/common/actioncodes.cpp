/*
 * Keeps one table from window class name to that window's base code, help context and the
 * permission codes of its actions, and answers lookups from it. table() builds the table on first
 * use and it never changes afterwards; actionCode, baseCode and helpContext only read it. The
 * remaining functions store and read an action's code and its denied flag as dynamic properties on
 * the action object itself.
 */
#include "common/actioncodes.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QVariant>

#include <utility>

namespace velto::codes {

namespace {

using Codes = QList<std::pair<const char *, int>>;

struct Window
{
    int base = 0;      // 0: none
    // When this is 0, helpContext falls back to the base code, and to 1 when the base is also 0.
    int help = 0;      // 0: the base code, or 1 without one
    Codes codes;
};

// The nine commands of an ordinary register: insert, update and delete rights, then its own.
Codes standard(int b)
{
    // Codes run from b+1 to b+9; for example, standard(210) gives aInsert 211 through aRelatorio
    // 219.
    return {{"aInsert", b + 1}, {"aUpdate", b + 2}, {"aDelete", b + 3}, {"aClonar", b + 4},
            {"aContar", b + 5}, {"aDeletarTodos", b + 6}, {"aExportar", b + 7},
            {"aImportar", b + 8}, {"aRelatorio", b + 9}};
}

// Customers, sellers and suppliers.
Codes person(int b)
{
    // Thirteen codes, b+1 to b+13. For example, person(510) gives aInsert 511 through aRota 523,
    // which stays below the next base, 530.
    return {{"aInsert", b + 1}, {"aUpdate", b + 2}, {"aDelete", b + 3}, {"aCEP", b + 4},
            {"aClonar", b + 5}, {"aContar", b + 6}, {"aDeletarTodos", b + 7},
            {"aEnviarEmail", b + 8}, {"aEtiqueta", b + 9}, {"aExportar", b + 10},
            {"aImportar", b + 11}, {"aRelatorio", b + 12}, {"aRota", b + 13}};
}

// The registers a product opens, beside the saved searches.
const Codes productLinks = {{"aFornecedor", 550}, {"aAutor", 610}, {"aPesquisa", 630},
                            {"aAssunto", 650}, {"aEditora", 670}, {"aGrupo", 690}};
// Links reuse the main window's code for the same command, so opening a supplier from an item or
// from the menu is governed by the same permission character, 550.
const Codes itemLinks = {{"aFornecedor", 550}, {"aProduto", 570}, {"aEdicao", 590},
                         {"aAutor", 610}, {"aPesquisa", 630}, {"aAssunto", 650},
                         {"aEditora", 670}, {"aGrupo", 690}};
const Codes searches = {{"aPesquisa", 630}};

QHash<QString, Window> buildTable()
{
    QHash<QString, Window> t;
    // The main window has no base code, yet each of its commands has a code; its help context is
    // fixed at 1.
    t[QStringLiteral("TfPrincipal")] = {0, 1, {
        {"aArquivo", 100}, {"aConfigurarSistema", 110}, {"aConfigurarImpressao", 160},
        {"aConfigurarImpressaoBobina", 170}, {"aFonte", 180}, {"aSair", 190},
        {"aMenuNota", 200}, {"aNota", 210}, {"aNotaItem", 250}, {"aEncalhe", 300},
        {"aCE", 310}, {"aCEItem", 350}, {"aRelatorio", 400},
        {"aRelatorioExtratoCliente", 410}, {"aRelatorioExtratoEdicao", 430},
        {"aRelatorioTotalMovimento", 450}, {"aRelatorioCE", 460},
        {"aRelatorioConfigurarImpressao", 470}, {"aRelatorioLinhaSeparadora", 480},
        {"aRelatorioRetornarJanelaAnterior", 490}, {"aCadastro", 500}, {"aCliente", 510},
        {"aVendedor", 530}, {"aFornecedor", 550}, {"aProduto", 570}, {"aEdicao", 590},
        {"aAutor", 610}, {"aPesquisa", 630}, {"aAssunto", 650}, {"aEditora", 670},
        {"aGrupo", 690}, {"aHistorico", 710}, {"aMovimento", 730}, {"aEncomenda", 750},
        {"aGenerico", 770}, {"aVenda", 790}, {"aAjuda", 900}, {"aAjudaVelto", 910},
        {"aSuporte", 920}, {"aSite", 930}, {"aSobre", 940}}};
    // Lists are joined with + in order, and actionCode returns the first entry whose name matches,
    // so an earlier entry wins over a later one with the same name.
    t[QStringLiteral("TfNota")] = {210, 0, standard(210) + searches};
    t[QStringLiteral("TfNotaItem")] = {250, 0, standard(250) + Codes{{"aNota", 210}} + itemLinks};
    t[QStringLiteral("TfCE")] = {310, 0, standard(310) + Codes{{"aRelatorioCE", 460}} + searches};
    // This list is written out in full rather than built from standard, because its own commands
    // sit among the ordinary ones.
    t[QStringLiteral("TfCEItem")] = {350, 0, Codes{
        {"aInsert", 351}, {"aUpdate", 352}, {"aDelete", 353}, {"aAtualizarEncalheVenda", 354},
        {"aClonar", 356}, {"aContar", 357}, {"aDeletarTodos", 358}, {"aExportar", 359},
        {"aImportar", 360}, {"aPintarVenda", 361}, {"aRelatorio", 362},
        {"aZerarEncalhe", 363}, {"aZerarEncalheVenda", 364}, {"aZerarVenda", 365},
        {"aCE", 310}, {"aRelatorioCE", 460}} + itemLinks};
    t[QStringLiteral("TfCliente")] = {510, 0, person(510) + Codes{{"aRelatorioExtratoCliente", 410}} + searches};
    t[QStringLiteral("TfVendedor")] = {530, 0, person(530) + searches};
    t[QStringLiteral("TfFornecedor")] = {550, 0, person(550) + searches};
    t[QStringLiteral("TfProduto")] = {570, 0, standard(570) + productLinks};
    t[QStringLiteral("TfEdicao")] = {590, 0, Codes{
        {"aInsert", 591}, {"aUpdate", 592}, {"aDelete", 593}, {"aCapa", 594}, {"aClonar", 595},
        {"aContar", 596}, {"aDeletarTodos", 597}, {"aExportar", 598}, {"aImportar", 599},
        {"aInserirEdicaoCE", 600}, {"aInserirEdicaoCETodos", 601}, {"aPintarVenda", 602},
        {"aRelatorio", 603}, {"aDownloadCapa", 604}, {"aNota", 210}, {"aCE", 310},
        {"aRelatorioExtratoEdicao", 430}, {"aProduto", 570}} + productLinks};
    t[QStringLiteral("TfAutor")] = {610, 0, standard(610) + searches};
    t[QStringLiteral("TfPesquisa")] = {630, 0, standard(630)};
    t[QStringLiteral("TfAssunto")] = {650, 0, standard(650) + searches};
    t[QStringLiteral("TfEditora")] = {670, 0, standard(670) + searches};
    t[QStringLiteral("TfGrupo")] = {690, 0, standard(690) + searches};
    t[QStringLiteral("TfHistorico")] = {710, 0, standard(710) + searches};
    t[QStringLiteral("TfMovimento")] = {730, 0, standard(730) + Codes{
        {"aRelatorioTotalMovimento", 450}, {"aCliente", 510}, {"aVendedor", 530},
        {"aHistorico", 710}, {"aProduto", 570}, {"aEdicao", 590}} + productLinks};
    t[QStringLiteral("TfEncomenda")] = {750, 0, Codes{
        {"aInsert", 751}, {"aUpdate", 752}, {"aDelete", 753}, {"aClonar", 754}, {"aContar", 755},
        {"aDeletarTodos", 756}, {"aEnviarEmail", 757}, {"aExportar", 758}, {"aImportar", 759},
        {"aRelatorio", 760}, {"aCliente", 510}, {"aVendedor", 530}, {"aProduto", 570}} + searches};
    t[QStringLiteral("TfGenerico")] = {770, 0, Codes{
        {"aInsert", 771}, {"aUpdate", 772}, {"aDelete", 773}, {"aClonar", 774},
        {"aDeletarTodos", 775}, {"aExportar", 776}, {"aImportar", 777}, {"aRelatorio", 778},
        {"aPesquisa", 492}}};
    t[QStringLiteral("TfVenda")] = {790, 0, Codes{
        {"aEstoque", 794}, {"aPintarVenda", 795}, {"aCapa", 796}, {"aRecibo", 797},
        {"aReciboBobina", 798}, {"aCliente", 510}, {"aEdicao", 590}}};
    t[QStringLiteral("TfRelatorioExtratoCliente")] = {410, 0, {{"aCliente", 510}}};
    t[QStringLiteral("TfRelatorioTotalMovimento")] = {450, 0, {{"aVendedor", 530}}};
    t[QStringLiteral("TfRelatorioCE")] = {460, 0, {{"aCE", 310}}};
    t[QStringLiteral("TfConfigurarSistema")] = {110, 0, {
        {"aCEP", 114}, {"aDicas", 115}, {"aExpurgo", 116}, {"aFecharCE", 117},
        {"aFecharNota", 118}, {"aPastaBackup", 119}, {"aPastaDocumentos", 120},
        {"aPastaCapa", 121}, {"aRota", 122}}};
    // No base code, so baseCode returns 0 even though its actions carry codes; its help context
    // comes only from the explicit 106.
    t[QStringLiteral("TfBancoDados")] = {0, 106, {
        {"aAtivarIndice", 154}, {"aAtivarTrigger", 155}, {"aBackup", 156},
        {"aBufferWrite", 157}, {"aClose", 158}, {"aCompactar", 159}, {"aForceWrite", 161},
        {"aGenerator", 162}, {"aOpen", 164}, {"aPageBuffers", 165}, {"aPropriedades", 166},
        {"aReparar", 167}, {"aRestaurar", 168}, {"aShutdown", 169}, {"aStart", 170},
        {"aSweep", 171}}};
    // Windows with a help context and no codes.
    t[QStringLiteral("TfLogin")] = {0, 2, {}};
    // An empty code list makes actionCode return 0 for every action of these windows, while
    // helpContext still returns the number given here.
    t[QStringLiteral("TfEtiqueta")] = {0, 6, {}};
    t[QStringLiteral("TfImportar")] = {0, 8, {}};
    t[QStringLiteral("TfUsuario")] = {0, 103, {}};
    t[QStringLiteral("TfRelatorio")] = {0, 400, {}};
    t[QStringLiteral("TfPermissao")] = {0, 1, {}};
    return t;
}

const QHash<QString, Window> &table()
{
    // A function-local static is built once, on the first call, and C++ makes that initialisation
    // thread-safe.
    static const QHash<QString, Window> t = buildTable();
    return t;
}

constexpr const char *TagProperty = "Tag";
constexpr const char *DeniedProperty = "veltoNegada";

} // namespace

int actionCode(QStringView window, QStringView action)
{
    // An unknown window or action gives 0; a known window's codes are searched linearly by
    // comparing against the Latin-1 names.
    const auto it = table().constFind(window.toString());
    if (it == table().cend())
        return 0;
    for (const auto &[name, code] : it->codes)
        if (action == QLatin1StringView(name))
            return code;
    return 0;
}

int baseCode(QStringView window)
{
    const auto it = table().constFind(window.toString());
    return it == table().cend() ? 0 : it->base;
}

int helpContext(QStringView window)
{
    const auto it = table().constFind(window.toString());
    if (it == table().cend())
        return 1;
    // For example, TfNota has help 0 and base 210, giving 210; TfBancoDados gives 106; TfPrincipal
    // gives 1; an unknown class also gives 1.
    return it->help ? it->help : (it->base ? it->base : 1);
}

int tag(const QObject *action)
{
    // A null action, or one without the property, gives 0, because an invalid QVariant converts to
    // 0.
    return action ? action->property(TagProperty).toInt() : 0;
}

void setTag(QObject *action, int code)
{
    // Unlike tag, this does not check for null, so the caller must pass an object.
    action->setProperty(TagProperty, code);
}

bool isDenied(const QObject *action)
{
    return action && action->property(DeniedProperty).toBool();
}

void deny(QObject *action)
{
    action->setProperty(DeniedProperty, true);
    // Disabling goes through the "enabled" property, so a QAction or any QWidget is disabled
    // without a cast.
    action->setProperty("enabled", false);
}

} // namespace velto::codes
