/*
 * Builds the return-call headers register on cdsCE, with one report command added to its popup
 * menu. The command hands the current row's CODIGO and CODIGOF, as text, to the returnCallReport
 * hook. It starts disabled, and its update rule enables it only while the hook is set and the
 * register's data set is open and holds rows.
 */
#include "stock/tfce.h"

#include "data/dataset/dataset.h"
#include "data/tdma/tdma.h"

#include <QAction>
#include <QMenu>

using namespace velto;

QPointer<TfCE> fCE;

namespace {
constexpr int kReportImage = 39;
} // namespace

std::function<void(const QString &, const QString &)> &TfCE::returnCallReport()
{
    // A function-local static: every window shares this one hook, and it stays empty until
    // something assigns it.
    static std::function<void(const QString &, const QString &)> report;
    return report;
}

TfCE::TfCE(QWidget *parent)
    : HeaderRegister(parent,
                     HeaderKind{QStringLiteral("CE"), QStringLiteral("Chamada Encalhe"), Image::ReturnCall, &dmA->cdsCE,
                                true, false},
                     {ActionDefinition{QStringLiteral("aRelatorioCE"), QStringLiteral("Relatório Chamada Encalhe..."),
                                       QStringLiteral("Relatório Chamada Encalhe"), QKeySequence(Qt::SHIFT | Qt::Key_F12),
                                       kReportImage}}),
      aRelatorioCE(findChild<QAction *>(QStringLiteral("aRelatorioCE")))
{
    pmBase->addAction(aRelatorioCE);
    onExecute(aRelatorioCE, [this] {
        const DataSet &cds = *dsCadastro();
        if (returnCallReport() && cds.isActive() && !cds.isEmpty())
            returnCallReport()(cds.fieldByName(QStringLiteral("CODIGO")).asString(),
                               cds.fieldByName(QStringLiteral("CODIGOF")).asString());
    });
    // Disabled from the start, so the command cannot run before the update rule first checks the
    // hook.
    aRelatorioCE->setEnabled(false);
    // the register's report rule, once the report exists
    onUpdate(aRelatorioCE, [this] {
        const DataSet &cds = *dsCadastro();
        return bool(returnCallReport()) && cds.isActive() && !cds.isEmpty();
    });
}
