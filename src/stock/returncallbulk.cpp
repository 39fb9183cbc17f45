#include "stock/returncallbulk.h"

#include "common/messages.h"
#include "data/firebird/keybatches.h"
#include "data/firebird/connection.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/tdma/tdma.h"

#include <QProgressDialog>
#include <QScopeGuard>
#include <QHash>

#include <algorithm>
#include <functional>
#include <optional>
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

// One run of a command: the rows are posted in the list and written by the items' provider
// once, after every pass, inside the one transaction of the run, committed at the end or
// rolled back with it. A row posted twice is written once, with its last values.
class Run
{
public:
    explicit Run(TdmA &dm) : m_dm(dm), m_cds(dm.cdsCEItem), m_escrita(dm.sqlcPrincipal) {}

    fb::Transaction &transaction() { return m_escrita; }

    // The row is edited, changed by `assign` and posted; it is written at the commit.
    void change(const std::function<void(DataSet &)> &assign)
    {
        m_cds.edit();
        assign(m_cds);
        m_cds.post();
    }

    void commit()
    {
        m_dm.provedor(m_cds).apply(m_cds, m_escrita);
        m_escrita.commit();
    }

private:
    TdmA &m_dm;
    DataSet &m_cds;
    fb::Transaction m_escrita;   // rolled back when the run fails
};

// What the edition of each listed row has sold and not settled once every listed row is
// zeroed: its VENDA - PAGO with the copies the listed rows hold settled given back, as stored
// (the edition's figures follow the stored rows), read in the command's transaction before
// anything is written. Each row settled takes its copies off its edition's figure, so the
// next row of that edition sees what is left.
class UnsettledSales
{
public:
    UnsettledSales(fb::Connection &conexao, fb::Transaction &transacao, DataSet &cds)
    {
        QVariantList ids;
        const int id = field(cds, "ID").index();
        for (int pos = 0; pos < cds.rowCount(); ++pos)
            if (const RowId row = cds.rowAt(pos); row != NoBookmark)
                ids << cds.rowValue(row, id);
        if (ids.isEmpty())
            return;
        constexpr int kLote = 200;
        const fb::StatementLease st = conexao.prepared(
            QStringLiteral("SELECT I.ID, I.EDICAO_ID, I.VENDA, E.VENDA - E.PAGO FROM CE_ITEM I "
                           "JOIN EDICAO E ON E.ID = I.EDICAO_ID WHERE I.ID IN (%1)")
                .arg(fb::keyMarks(kLote)));
        fb::forEachKeyBatch(ids, kLote, {}, [&](const QVariantList &valores, qsizetype) {
            st->setValues(valores);
            fb::QueryResult r;
            st->fetch(transacao, r);
            for (const QVariantList &l : std::as_const(r.rows)) {
                const qint64 item = l.at(0).toLongLong();
                const qint64 edicao = l.at(1).toLongLong();
                if (m_edicaoDe.contains(item))
                    continue;
                m_edicaoDe.insert(item, edicao);
                if (!m_sobra.contains(edicao))
                    m_sobra.insert(edicao, l.at(3).toLongLong());
                m_sobra[edicao] += l.at(2).toLongLong();
            }
        });
    }

    // The unsettled sales the item's edition has left; none when the item or its edition is gone.
    std::optional<qint64> of(qint64 item) const
    {
        const auto e = m_edicaoDe.constFind(item);
        if (e == m_edicaoDe.constEnd())
            return std::nullopt;
        return m_sobra.value(*e);
    }

    void settle(qint64 item, qint64 vendido)
    {
        const auto e = m_edicaoDe.constFind(item);
        if (e != m_edicaoDe.constEnd())
            m_sobra[*e] -= vendido;
    }

private:
    QHash<qint64, qint64> m_edicaoDe;   // item -> its edition, as stored
    QHash<qint64, qint64> m_sobra;      // edition -> sold and not settled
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

// Runs `passes` over every row, each over the list as the pass before left it, and writes
// the rows in one transaction. Any failure leaves every row as it was, in the list and
// stored, and goes on to the caller.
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
    // Nothing is written before every row is settled: each edition's unsettled sales are read
    // once, before the first write, and settled in memory row by row, as the database would
    // see them with every row zeroed and the rows before this one settled.
    TdmA &dm = *dmA;
    std::optional<UnsettledSales> vendas;
    const Pass atualizar = [&](Run &run, DataSet &cds) {
        if (!vendas)
            vendas.emplace(dm.sqlcPrincipal, run.transaction(), cds);
        const qint64 item = field(cds, "ID").asInteger();
        const std::optional<qint64> v = vendas->of(item);
        if (!v)
            return;   // the edition is gone: the row stays as the first pass left it
        qint64 vendido = 0;
        run.change([&](DataSet &cds) {
            const qint64 remessa = field(cds, "REMESSA").asInteger();
            field(cds, "VENDA").setValue(remessa < *v ? remessa : *v);
            if (field(cds, "TIPO_RECOLHIMENTO").asString() == QLatin1String("P"))
                field(cds, "ENCALHE").setValue(0);
            vendido = field(cds, "VENDA").asInteger();
        });
        vendas->settle(item, vendido);
    };
    settle(parent, QStringLiteral("Atualizar Encalhe Venda"), {zeroBoth, atualizar});
}

} // namespace velto::returncall
