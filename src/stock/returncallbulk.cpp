#include "stock/returncallbulk.h"

#include "common/messages.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/tdma/tdma.h"

#include <QProgressDialog>
#include <QScopeGuard>
#include <QSet>

#include <functional>
#include <tuple>
#include <utility>
#include <vector>

namespace velto::returncall {

namespace {

Field &field(DataSet &cds, const char *name)
{
    return cds.fieldByName(QLatin1String(name));
}

bool totalRecall(DataSet &cds)
{
    return field(cds, "TIPO_RECOLHIMENTO").asString() == QLatin1String("T");
}

// ENCALHE and VENDA of every listed row as stored when a command starts. The rows a command
// writes in its transaction are merged into the list before the commit, so a failure puts
// these back by hand.
class StoredFigures
{
public:
    explicit StoredFigures(DataSet &cds)
        : m_cds(cds), m_encalhe(field(cds, "ENCALHE").index()), m_venda(field(cds, "VENDA").index())
    {
        const int n = cds.recordCount();
        m_rows.reserve(std::size_t(n));
        for (int pos = 0; pos < cds.rowCount(); ++pos) {
            const RowId row = cds.rowAt(pos);
            if (row != NoBookmark)
                m_rows.emplace_back(row, cds.rowValue(row, m_encalhe), cds.rowValue(row, m_venda));
        }
    }

    void putBack()
    {
        m_cds.disableControls();
        const auto liberar = qScopeGuard([this] { m_cds.enableControls(); });
        for (const auto &[row, encalhe, venda] : m_rows)
            m_cds.refreshRow(row, {{m_encalhe, encalhe}, {m_venda, venda}});
    }

private:
    DataSet &m_cds;
    const int m_encalhe;
    const int m_venda;
    std::vector<std::tuple<RowId, QVariant, QVariant>> m_rows;
};

// One run of a command: the rows posted are written by the items' provider inside the one
// transaction of the run, committed at the end or rolled back with it.
class Run
{
public:
    explicit Run(TdmA &dm) : m_dm(dm), m_cds(dm.cdsCEItem), m_escrita(dm.sqlcPrincipal) {}

    fb::Transaction &transaction() { return m_escrita; }

    // The row is edited, changed by `assign` and posted; it is written with the next write.
    void change(const std::function<void(DataSet &)> &assign)
    {
        m_cds.edit();
        assign(m_cds);
        m_cds.post();
        m_pendentes.insert(field(m_cds, "EDICAO_ID").asInteger());
    }

    // Before a row reads its edition: a row of the same edition posted and not yet written
    // is written first. A row's write changes its own edition's figures only, so the read
    // sees every row before it.
    void beforeReading(qint64 edicao)
    {
        if (m_pendentes.contains(edicao))
            write();
    }

    void write()
    {
        m_dm.provedor(m_cds).apply(m_cds, m_escrita);
        m_pendentes.clear();
    }

    void commit()
    {
        write();
        m_escrita.commit();
    }

private:
    TdmA &m_dm;
    DataSet &m_cds;
    fb::Transaction m_escrita;   // rolled back when the run fails
    QSet<qint64> m_pendentes;    // editions of the rows posted since the last write
};

using Pass = std::function<void(Run &, DataSet &)>;

// One row of "Zerar Encalhe Venda": both to 0, in this order, through the validators.
void zeroBoth(Run &run, DataSet &)
{
    run.change([](DataSet &cds) {
        field(cds, "ENCALHE").setValue(0);
        field(cds, "VENDA").setValue(0);
    });
}

// Runs `passes` over every row, each pass written before the next starts, all in one
// transaction. Any failure leaves every row as it was, in the list and stored, and goes on to
// the caller.
void settle(QWidget *parent, const QString &caption, const QList<Pass> &passes)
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
    StoredFigures antes(cds);
    // each row is written by the run, not by the save after each post
    DataSet::Hook salvar = std::exchange(cds.afterPost, nullptr);
    const auto religar = qScopeGuard([&] { cds.afterPost = salvar; });

    QProgressDialog progresso(caption, QString(), 0, cds.recordCount() * int(passes.size()) + 1, parent);
    progresso.setWindowTitle(caption);
    progresso.setWindowModality(Qt::WindowModal);
    progresso.setMinimumDuration(500);
    int feitos = 0;

    try {
        Run run(dm);
        for (const Pass &passo : passes) {
            dm.ForEach(cds, [&] {
                passo(run, cds);
                if (++feitos % 50 == 0)
                    progresso.setValue(feitos);
            });
            run.write();
        }
        progresso.setValue(feitos);
        run.commit();
    } catch (...) {
        // the run's transaction is rolled back by now; the list follows it
        try {
            if (cds.isEditing())
                cds.cancel();
            cds.cancelUpdates();
            antes.putBack();
            if (!idAtual.isNull())
                cds.locate(QStringLiteral("ID"), {idAtual});
        } catch (...) {
            // the command's own failure says more
        }
        throw;
    }
    progresso.setValue(progresso.maximum());
}

} // namespace

void zeroReturns(QWidget *parent)
{
    settle(parent, QStringLiteral("Zerar Encalhe"), {[](Run &run, DataSet &) {
               run.change([](DataSet &cds) {
                   if (!totalRecall(cds))
                       return;
                   field(cds, "ENCALHE").setValue(0);
                   field(cds, "VENDA").setValue(field(cds, "REMESSA").value());
               });
           }});
}

void zeroSales(QWidget *parent)
{
    settle(parent, QStringLiteral("Zerar Venda"), {[](Run &run, DataSet &) {
               run.change([](DataSet &cds) {
                   if (!totalRecall(cds))
                       return;
                   field(cds, "ENCALHE").setValue(field(cds, "REMESSA").value());
                   field(cds, "VENDA").setValue(0);
               });
           }});
}

void zeroReturnsAndSales(QWidget *parent)
{
    settle(parent, QStringLiteral("Zerar Encalhe Venda"), {zeroBoth});
}

void updateReturnsAndSales(QWidget *parent)
{
    // The edition's unsettled sales as the run's transaction sees them: every row zeroed and
    // the rows before this one settled.
    TdmA &dm = *dmA;
    fb::Statement vendas(dm.sqlcPrincipal, QStringLiteral("SELECT VENDA - PAGO FROM EDICAO WHERE ID = :ID"));
    const Pass atualizar = [&](Run &run, DataSet &cds) {
        const qint64 edicao = field(cds, "EDICAO_ID").asInteger();
        run.beforeReading(edicao);
        vendas.setValues({edicao});
        fb::QueryResult r;
        vendas.fetch(run.transaction(), r);
        if (r.rows.isEmpty())
            return;   // the edition is gone: the row stays as the first pass left it
        const qint64 v = r.rows.first().first().toLongLong();
        run.change([v](DataSet &cds) {
            const qint64 remessa = field(cds, "REMESSA").asInteger();
            field(cds, "VENDA").setValue(remessa < v ? remessa : v);
            if (field(cds, "TIPO_RECOLHIMENTO").asString() == QLatin1String("P"))
                field(cds, "ENCALHE").setValue(0);
        });
    };
    settle(parent, QStringLiteral("Atualizar Encalhe Venda"), {zeroBoth, atualizar});
}

} // namespace velto::returncall
