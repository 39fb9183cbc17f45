/*
 * Holds what the report dialogs share: the register picker (code and name edits, a shortcut
 * command with its button, and a CodeNameLookup tied to them), the start of a run, page printing
 * and the closing blocks of page and roll. A subclass's OK handler calls startRun first, and it
 * throws to stop the run. The handler then prints pages through printPages or writes its own roll
 * output; both read dmA->cdsRelatorio, which printPages closes on exit.
 */
#include "reports/reportdialog.h"

#include "common/abort.h"
#include "common/error.h"
#include "data/tdma/tdma.h"
#include "framework/lookuptargets.h"
#include "framework/speedbutton.h"
#include "reporting/bobina/bobinatxt.h"
#include "reporting/reportenvironment.h"
#include "reporting/tdmr.h"
#include "reports/codenamelookup.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QToolButton>

using namespace velto;

ReportDialog::RegisterPicker ReportDialog::addRegisterPicker(const QString &name, Qt::Key key, const QString &select,
                                                             std::function<void(const DataSet &)> fill,
                                                             std::function<void()> execute)
{
    RegisterPicker p;
    p.name = name;
    // Object names follow the register name: "Vendedor" gives eVendedorCodigo and eVendedorNome.
    const auto edit = [this](const QString &objectName, int maxLength, const QString &hint) {
        auto *e = new QLineEdit(this);
        e->setObjectName(objectName);
        e->setMaxLength(maxLength);
        e->setToolTip(hint);
        return e;
    };
    p.codigo = edit(QStringLiteral("e%1Codigo").arg(name), 10, QStringLiteral("Código ") + name);
    p.nome = edit(QStringLiteral("e%1Nome").arg(name), 30, QStringLiteral("Nome ") + name);

    const QKeySequence shortcut(key);
    p.action = newAction(QStringLiteral("a") + name, shortcut.toString(), shortcut);
    p.action->setToolTip(name);
    // the key opens the register window listed under its command's name; off while there is none
    if (registerWindows().contains(p.action->objectName()))
        onExecute(p.action, std::move(execute));
    else
        p.action->setEnabled(false);
    p.button = velto::speedButton(this, QStringLiteral("sbt") + name, p.action);

    // Only the code edit gets the key-press binding; both edits get the key-down binding. The
    // lookup is created after the edits are wired.
    setTabOrder(p.codigo, p.nome);
    bindFormKeyPress(p.codigo);
    bindFormKeyDown(p.codigo);
    bindFormKeyDown(p.nome);
    p.lookup = new CodeNameLookup(this, p.codigo, p.nome, select, std::move(fill));
    return p;
}

void ReportDialog::RegisterPicker::place(QGridLayout *grid, int row) const
{
    // The label is parented to the edits' parent. Its buddy makes the & accelerator, Alt+V for
    // "&Vendedor", focus the code edit.
    auto *label = new QLabel(QStringLiteral("&") + name, codigo->parentWidget());
    label->setBuddy(codigo);
    grid->addWidget(label, row, 0);
    grid->addWidget(codigo, row, 1);
    grid->addWidget(nome, row, 2);
    grid->addWidget(button, row, 3);
}

void ReportDialog::startRun(CodeNameLookup &lookup, const std::function<bool()> &open)
{
    // The base moves the focus to OK: an edit left so with a value not found stops here.
    lookup.takeRefused();
    // The first takeRefused clears any refusal left over from earlier, so only one raised during
    // this OK step stops the run.
    TfDialogo::aOKExecute();
    if (lookup.takeRefused()) {
        // mrNone undoes the base step's close, so the dialog stays open for correction before
        // Abort unwinds the caller.
        setModalResultQuietly(mrNone);
        throw Abort();
    }
    if (!open()) {
        // The rows are closed before the error so an empty result set is not left open.
        dmA->cdsRelatorio.close();
        setModalResultQuietly(mrNone);
        throw Error(QStringLiteral("Não encontrou registro"));
    }
}

void ReportDialog::printPages(const PageRun &page)
{
    // The guard closes the rows on every exit, including exceptions thrown by execute, the
    // handlers or afterOutput.
    const auto fechar = qScopeGuard([] { dmA->cdsRelatorio.close(); });
    TdmRScope run;
    ReportSystem &rvs = run->rvsRelatorio;
    rvs.title = page.title;
    if (page.sideMargins) {
        rvs.layout.marginLeft = *page.sideMargins;
        rvs.layout.marginRight = *page.sideMargins;
    }
    rvs.onPrintHeader = page.header;
    rvs.onPrint = page.body;
    // afterOutput runs only when execute returns true.
    if (rvs.execute() && page.afterOutput)
        page.afterOutput(*run);
}

ShopIdentity ReportDialog::shop()
{
    const ReportEnvironment &env = reportEnvironment();
    // Without a lerLoja reader the shop starts as a default ShopIdentity; nomeBanca is always
    // replaced by the session's name.
    ShopIdentity loja = env.lerLoja ? env.lerLoja() : ShopIdentity{};
    loja.nomeBanca = dmA->NomeBanca;
    return loja;
}

void ReportDialog::pageReceipt(ReportCanvas &c)
{
    // Each call may start a new page, so the receipt can land at the top of the next page.
    c.newLineOrPage();
    c.newLineOrPage();
    c.printLeft(c.marginLeft(),
                QStringLiteral("Recibo:  Data __/__/____  Valor _________________  Assinatura ______________________"));
}

void ReportDialog::rollMessages(BobinaTxt &roll, const ShopIdentity &loja)
{
    // Messages that are empty strings are skipped, so unset slots leave no blank lines on the
    // roll.
    for (const QString &mensagem : loja.mensagens)
        if (!mensagem.isEmpty())
            roll.text(mensagem);
    roll.rule();
}

void ReportDialog::rollReceipt(BobinaTxt &roll)
{
    roll.text(QStringLiteral("Recibo"));
    roll.text(QStringLiteral("Valor ____________________"));
    roll.text(QStringLiteral("Data __/__/____ Assinatura _____________________"));
    roll.rule();
}
