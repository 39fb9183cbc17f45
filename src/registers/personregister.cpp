/*
 * Builds the shared register of suppliers, customers and sellers from a PersonTable. definitionOf
 * turns the table into a RegisterDefinition, using formOf for the form and gridOf for the list
 * columns. The PersonRegister constructor hands that definition to TfCadastro, then looks up the
 * actions and controls it created by object name. Handlers in the static commands() are copied
 * when each window is built, so they must be set before any window exists. keepingName wraps the
 * company-registry lookup for tables that keep NOME.
 */
#include "registers/personregister.h"

#include "data/tdma/tdma.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>

using namespace velto;

const QStringList &unidadesFederativas()
{
    // Built on first call and shared by every form and grid; the count of 27 is repeated as the
    // row count of the UF combo and of the grid's pick list.
    static const QStringList ufs{
        QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AM"), QStringLiteral("AP"), QStringLiteral("BA"),
        QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"), QStringLiteral("GO"), QStringLiteral("MA"),
        QStringLiteral("MG"), QStringLiteral("MS"), QStringLiteral("MT"), QStringLiteral("PA"), QStringLiteral("PB"),
        QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("PR"), QStringLiteral("RJ"), QStringLiteral("RN"),
        QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("RS"), QStringLiteral("SC"), QStringLiteral("SE"),
        QStringLiteral("SP"), QStringLiteral("TO")};
    return ufs;
}

const QStringList &tiposArquivo()
{
    static const QStringList tipos{QStringLiteral("Morvinta"), QStringLiteral("Distrib"), QStringLiteral("SIC"),
                                   QStringLiteral("Transbanca"), QStringLiteral("Nenhum")};
    return tipos;
}

FormField personCode()
{
    return edit(QStringLiteral("dbeCodigo"), QStringLiteral("CODIGO"), QStringLiteral("&Código"))
        .code()
        .withHint(QStringLiteral("Deixando o código sem\npreencher, o sistema\natribui o próximo\nautomaticamente."));
}

FormField personName()
{
    return edit(QStringLiteral("dbeNome"), QStringLiteral("NOME"), QStringLiteral("&Nome"));
}

FormField personActive(const QString &label)
{
    // The pick values are "N" and "S"; only the caption differs between registers.
    return combo(QStringLiteral("dbcbAtivo"), QStringLiteral("ATIVO"), label, {QStringLiteral("N"), QStringLiteral("S")});
}

namespace {

// The form: the window's own head, the address and documents every person has, the window's
// own middle, then e-mail, site and remarks.
QList<FormField> formOf(const PersonTable &p)
{
    // The head and address fields stay in the first column; everything gathered in second is moved
    // to column 1 by the loop below.
    QList<FormField> f = p.head;
    f << edit(QStringLiteral("dbeEndereco"), QStringLiteral("ENDERECO"), QStringLiteral("Endere&ço"))
      << edit(QStringLiteral("dbeNumero"), QStringLiteral("NUMERO")).besidePrevious()
      << edit(QStringLiteral("dbeBairro"), QStringLiteral("BAIRRO"), QStringLiteral("&Bairro"))
      << edit(QStringLiteral("dbeCidade"), QStringLiteral("CIDADE"), QStringLiteral("Cidade"))
      << combo(QStringLiteral("dbcbUF"), QStringLiteral("UF"), QStringLiteral("&UF"), unidadesFederativas()).withRows(27)
      << edit(QStringLiteral("dbeCEP"), QStringLiteral("CEP"), QStringLiteral("C&EP"))
             .withButton(QStringLiteral("sbtCEP"), QStringLiteral("aCEP"))
      << edit(QStringLiteral("dbeFone1"), QStringLiteral("FONE1"), QStringLiteral("Fone &1")).digits()
      << edit(QStringLiteral("dbeFone2"), QStringLiteral("FONE2"), QStringLiteral("Fone &2")).digits()
      << edit(QStringLiteral("dbeFone3"), QStringLiteral("FONE3"), QStringLiteral("Fone &3")).digits();
    // documents and the rest beside the address
    QList<FormField> second;
    // CNPJ text is upper-cased, and its sbtCNPJ button is tied to the aCNPJ action.
    second << edit(QStringLiteral("dbeCNPJ"), QStringLiteral("CNPJ"), QStringLiteral("CNP&J/CPF"))
                  .upper()
                  .withButton(QStringLiteral("sbtCNPJ"), QStringLiteral("aCNPJ"))
           << edit(QStringLiteral("dbeIE"), QStringLiteral("IE"), QStringLiteral("&IE"));
    second << p.middle;
    second << edit(QStringLiteral("dbeEMail"), QStringLiteral("EMAIL"), QStringLiteral("E&mail"))
           << edit(QStringLiteral("dbeSite"), QStringLiteral("SITE"), p.siteLabel)
           << edit(QStringLiteral("dbeObservacao"), QStringLiteral("OBSERVACAO"), QStringLiteral("Obser&vação"));
    // Each field of second is appended with inColumn(1), keeping its order within that column.
    for (FormField &s : second)
        f << s.inColumn(1);
    return f;
}

QList<GridColumn> gridOf(const PersonTable &p)
{
    // Listed names get right-aligned titles; a name here that is not in p.grid has no effect.
    static const QStringList rightTitles{"CODIGO", "CODIGOF", "DESCONTO", "LIMITE", "SALDO"};
    QList<GridColumn> columns;
    for (const QString &name : p.grid) {
        GridColumn c = gridColumn(name);
        c.titleRight = rightTitles.contains(name);
        // Each column gets at most one special case by name; any other name keeps gridColumn's
        // defaults apart from titleRight.
        if (name == u"CODIGO") {
            c.color = TfCadastro::CodeColor;
        } else if (name == u"EMAIL") {
            c.title = QStringLiteral("E-mail");
        } else if (name == u"SALDO") {
            // SALDO is shown in the info colour and cannot be edited in the grid.
            c.color = TfCadastro::infoColor();
            c.readOnly = true;
        } else if (name == u"UF") {
            c.pickList = unidadesFederativas();
            c.pickRows = 27;
        } else if (name == u"ATIVO") {
            c.pickList = {QStringLiteral("N"), QStringLiteral("S")};
        } else if (name == u"TIPO_ARQUIVO") {
            c.pickList = tiposArquivo();
            c.pickRows = 5;
        } else if (name == u"CEP") {
            // The grid's CEP cell button runs the same aCEP action as the form's button.
            c.buttonAction = QStringLiteral("aCEP");
        }
        columns << c;
    }
    return columns;
}

RegisterDefinition definitionOf(const PersonTable &p)
{
    RegisterDefinition d;
    d.table = p.table;
    d.caption = p.caption;
    d.icon = p.icon;
    d.dataSet = p.dataSet;
    d.setQueries(p.columns, p.table + u' ');
    d.fields = formOf(p);
    d.columns = gridOf(p);
    d.filters = codeAndNameFilters();
    // The first filter's first label takes this register's code caption, which requires
    // codeAndNameFilters to return at least one filter with at least one label.
    d.filters[0].labelNames[0] = p.codeLabelName;
    // aCNPJ is captioned "..." to sit as the CNPJ field's button, with -1 where the other two pass
    // an image.
    d.actions = {
        {QStringLiteral("aEnviarEmail"), QStringLiteral("Enviar Email..."), p.emailHint, {}, int(Image::Mail)},
        {QStringLiteral("aEtiqueta"), QStringLiteral("Etiqueta..."), QStringLiteral("Etiqueta"), {}, int(Image::Labels)},
        {QStringLiteral("aCNPJ"), QStringLiteral("..."), QStringLiteral("Pesquisar CNPJ"), {}, -1},
    };
    // Table-specific actions, such as the customer statement, come after the three shared ones.
    d.actions << p.extraActions;
    d.activeControl = QStringLiteral("dbeCodigo");
    return d;
}

} // namespace

PersonRegister::Commands &PersonRegister::commands()
{
    // A single set is shared by all person windows; bindCommand copies each handler, so a change
    // made after a window is built does not reach that window.
    static Commands c;
    return c;
}

// findChild and control can only find what TfCadastro built from the definition;
// aRelatorioExtratoCliente stays null when the table adds no such action.
PersonRegister::PersonRegister(QWidget *parent, PersonTable person)
    : TfCadastro(parent, definitionOf(person)),
      aEnviarEmail(findChild<QAction *>(QStringLiteral("aEnviarEmail"))),
      aEtiqueta(findChild<QAction *>(QStringLiteral("aEtiqueta"))),
      aCNPJ(findChild<QAction *>(QStringLiteral("aCNPJ"))),
      aRelatorioExtratoCliente(findChild<QAction *>(QStringLiteral("aRelatorioExtratoCliente"))),
      dbeCodigo(control<QLineEdit>(QStringLiteral("dbeCodigo"))),
      dbeNome(control<QLineEdit>(QStringLiteral("dbeNome"))),
      dbeCEP(control<QLineEdit>(QStringLiteral("dbeCEP"))),
      dbeCNPJ(control<QLineEdit>(QStringLiteral("dbeCNPJ"))),
      dbeEMail(control<QLineEdit>(QStringLiteral("dbeEMail"))),
      dbcbUF(control<QComboBox>(QStringLiteral("dbcbUF"))),
      dbcbAtivo(control<QComboBox>(QStringLiteral("dbcbAtivo"))),
      m_person(std::move(person))
{
    aCEP->setToolTip(QStringLiteral("Pesquisa CEP"));
    aRota->setIcon(ilVelto(Image::Route));

    // Mail is enabled only for an active, non-empty dataset; it is the one command served here
    // rather than through commands().
    const auto withRows = [this] { return dsCadastro() && dsCadastro()->isActive() && !dsCadastro()->isEmpty(); };
    onExecute(aEnviarEmail, [this] { aEnviarEmailExecute(); });
    onUpdate(aEnviarEmail, withRows);

    const Commands &c = commands();
    // The last argument tells serveCommand whether listed rows are needed: labels and route need
    // them, while the two lookups do not.
    bindCommand(aEtiqueta, c.aEtiqueta, true);
    bindCommand(aCEP, c.aCEP, false);
    // Only aCNPJ goes through keepingName, so only the company-registry lookup keeps NOME.
    bindCommand(aCNPJ, keepingName(c.aCNPJ), false);
    bindCommand(aRota, c.aRota, true);
    if (aRelatorioExtratoCliente)
        bindCommand(aRelatorioExtratoCliente, c.aRelatorioExtratoCliente, true);

    // after Clonar: the mail, the route and the labels
    const QList<QAction *> menu = pmBase->actions();
    // Inserting before the second entry puts the three actions right after the first; with one
    // entry or none, before is null and insertActions appends them.
    QAction *before = menu.size() > 1 ? menu.at(1) : nullptr;
    pmBase->insertActions(before, {aEnviarEmail, aRota, aEtiqueta});
    if (aRelatorioExtratoCliente)
        pmBase->addAction(aRelatorioExtratoCliente);
}

PersonRegister::Command PersonRegister::keepingName(const Command &lookup) const
{
    // An empty lookup stays empty so bindCommand still sees no handler; a table that does not keep
    // names gets the lookup unwrapped.
    if (!lookup || !m_person.keepsNameOnLookup)
        return lookup;
    // whatever the lookup fills, the row's NOME comes out as it went in
    return [lookup](PersonRegister &w) {
        DataSet *cds = w.dsCadastro();
        if (cds)
            cds->updateRecord();   // a name being typed is the one kept
        // A row exists when the dataset is active and either being edited (a new row counts) or
        // not empty; without one, nothing is saved or restored.
        const bool row = cds && cds->isActive() && (cds->isEditing() || !cds->isEmpty());
        const QVariant nome = row ? cds->fieldByName(QStringLiteral("NOME")).value() : QVariant();
        // The guard runs both when lookup returns and when it throws, so NOME is put back either
        // way.
        const auto restore = qScopeGuard([cds, row, nome] {
            // Skips when the dataset has closed or lost its rows; an unchanged NOME is left alone,
            // so a browsing row is not put into edit state for nothing.
            if (!row || !cds->isActive() || (cds->isEmpty() && !cds->isEditing()))
                return;
            Field &campo = cds->fieldByName(QStringLiteral("NOME"));
            if (campo.value() == nome)
                return;
            if (!cds->isEditing())
                cds->edit();
            campo.setValue(nome);
        });
        lookup(w);
    };
}

void PersonRegister::bindCommand(QAction *action, const Command &handler, bool needsRows)
{
    // An empty handler becomes a null function for serveCommand; a set one is called with this
    // window.
    serveCommand(action, handler ? std::function<void()>([this, handler] { handler(*this); }) : nullptr, needsRows);
}
