#include "reports/reportdialog.h"

#include "common/abort.h"
#include "common/error.h"
#include "data/tdma/tdma.h"
#include "reporting/bobina/bobinatxt.h"
#include "reporting/reportenvironment.h"
#include "reporting/tdmr.h"
#include "reports/codenamelookup.h"

#include <QScopeGuard>

using namespace velto;

void ReportDialog::startRun(CodeNameLookup &lookup, const std::function<bool()> &open)
{
    // The base moves the focus to OK: an edit left so with a value not found stops here.
    lookup.takeRefused();
    TfDialogo::aOKExecute();
    if (lookup.takeRefused()) {
        setModalResultQuietly(mrNone);
        throw Abort();
    }
    if (!open()) {
        dmA->cdsRelatorio.close();
        setModalResultQuietly(mrNone);
        throw Error(QStringLiteral("Não encontrou registro"));
    }
}

void ReportDialog::printPages(const PageRun &page)
{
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
    if (rvs.execute() && page.afterOutput)
        page.afterOutput(*run);
}

ShopIdentity ReportDialog::shop()
{
    const ReportEnvironment &env = reportEnvironment();
    ShopIdentity loja = env.lerLoja ? env.lerLoja() : ShopIdentity{};
    loja.nomeBanca = dmA->NomeBanca;
    return loja;
}

void ReportDialog::pageReceipt(ReportCanvas &c)
{
    c.newLineOrPage();
    c.newLineOrPage();
    c.printLeft(c.marginLeft(),
                QStringLiteral("Recibo:  Data __/__/____  Valor _________________  Assinatura ______________________"));
}

void ReportDialog::rollMessages(BobinaTxt &roll, const ShopIdentity &loja)
{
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
