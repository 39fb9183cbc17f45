#include "stock/returncallbulk.h"

#include "common/messages.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/tdma/tdma.h"

#include <QProgressDialog>
#include <QScopeGuard>

#include <functional>
#include <utility>

namespace velto::returncall {

namespace {

using RowStep = std::function<void(DataSet &)>;

Field &field(DataSet &cds, const char *name)
{
    return cds.fieldByName(QLatin1String(name));
}

bool totalRecall(DataSet &cds)
{
    return field(cds, "TIPO_RECOLHIMENTO").asString() == QLatin1String("T");
}

// One row of "Zerar Encalhe Venda": both to 0, in this order, through the validators.
void zeroBoth(DataSet &cds)
{
    field(cds, "ENCALHE").setValue(0);
    field(cds, "VENDA").setValue(0);
}

// Runs `passes` over every row, each row edited, changed by the step and posted, with the
// save after each post held back; then writes them all in one apply. Any failure puts
// every row back as it was and goes on to the caller.
void settle(QWidget *parent, const QString &caption, const QList<RowStep> &passes)
{
    TdmA &dm = *dmA;
    DataSet &cds = dm.cdsCEItem;
    if (!cds.isActive() || cds.isEmpty())
        return;
    if (!messages().confirm(caption, caption + QLatin1Char('?')))
        return;

    // What the user left unsaved goes first, so a failure below undoes this command only.
    cds.checkBrowseMode();
    if (cds.changeCount() > 0)
        dm.Aplicar(cds);

    const QVariant idAtual = field(cds, "ID").value();
    DataSet::Hook salvar = std::exchange(cds.afterPost, nullptr);
    const auto religar = qScopeGuard([&] { cds.afterPost = salvar; });

    QProgressDialog progresso(caption, QString(), 0, cds.recordCount() * int(passes.size()) + 1, parent);
    progresso.setWindowTitle(caption);
    progresso.setWindowModality(Qt::WindowModal);
    progresso.setMinimumDuration(500);
    int feitos = 0;

    try {
        for (const RowStep &passo : passes)
            dm.ForEach(cds, [&] {
                cds.edit();
                passo(cds);
                cds.post();
                if (++feitos % 50 == 0)
                    progresso.setValue(feitos);
            });
        progresso.setValue(feitos);
        dm.Aplicar(cds);   // one transaction: every row or none
    } catch (...) {
        if (cds.isEditing())
            cds.cancel();
        cds.cancelUpdates();
        if (!idAtual.isNull())
            cds.locate(QStringLiteral("ID"), {idAtual});
        throw;
    }
    progresso.setValue(progresso.maximum());
}

} // namespace

void zeroReturns(QWidget *parent)
{
    settle(parent, QStringLiteral("Zerar Encalhe"), {[](DataSet &cds) {
               if (!totalRecall(cds))
                   return;
               field(cds, "ENCALHE").setValue(0);
               field(cds, "VENDA").setValue(field(cds, "REMESSA").value());
           }});
}

void zeroSales(QWidget *parent)
{
    settle(parent, QStringLiteral("Zerar Venda"), {[](DataSet &cds) {
               if (!totalRecall(cds))
                   return;
               field(cds, "ENCALHE").setValue(field(cds, "REMESSA").value());
               field(cds, "VENDA").setValue(0);
           }});
}

void zeroReturnsAndSales(QWidget *parent)
{
    settle(parent, QStringLiteral("Zerar Encalhe Venda"), {zeroBoth});
}

void updateReturnsAndSales(QWidget *parent)
{
    // The editions' unsettled sales, read in one transaction by one prepared statement.
    TdmA &dm = *dmA;
    std::unique_ptr<fb::Transaction> leitura;
    fb::Statement vendas(dm.sqlcPrincipal, QStringLiteral("SELECT VENDA - PAGO FROM EDICAO WHERE ID = :ID"));
    const auto fechar = qScopeGuard([&] {
        if (leitura && leitura->isActive())
            leitura->rollback();
    });

    const RowStep atualizar = [&](DataSet &cds) {
        if (!leitura)
            leitura = std::make_unique<fb::Transaction>(dm.sqlcPrincipal, fb::Transaction::Access::ReadOnly);
        vendas.setValues({field(cds, "EDICAO_ID").value()});
        fb::QueryResult r;
        vendas.fetch(*leitura, r);
        if (r.rows.isEmpty())
            return;   // the edition is gone: the row stays as the first pass left it
        const qint64 v = r.rows.first().first().toLongLong();
        const qint64 remessa = field(cds, "REMESSA").asInteger();
        field(cds, "VENDA").setValue(remessa < v ? remessa : v);
        if (field(cds, "TIPO_RECOLHIMENTO").asString() == QLatin1String("P"))
            field(cds, "ENCALHE").setValue(0);
    };
    settle(parent, QStringLiteral("Atualizar Encalhe Venda"), {zeroBoth, atualizar});
}

} // namespace velto::returncall
