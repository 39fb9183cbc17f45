#include "stock/returncallimport.h"

#include "common/abort.h"
#include "common/error.h"
#include "data/dataset/dataset.h"
#include "data/dataset/provider.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/firebird/unitofwork.h"
#include "data/tdma/tdma.h"
#include "stock/stagedrows.h"

#include <QScopeGuard>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace velto::returncallimport {

namespace {

// The batches of an edition: every edition row of the supplier, product number and edition
// number (its code and key), in the order of their codes.
const QString kEdicoes = QStringLiteral(
    "SELECT E.CODIGO, E.ID "
    "FROM EDICAO E "
    "JOIN PRODUTO P ON (P.ID = E.PRODUTO_ID) "
    "JOIN FORNECEDOR F ON (F.ID = P.FORNECEDOR_ID) "
    "WHERE F.CODIGO = :FORNECEDOR_CODIGO AND P.CODIGOF = :PRODUTO_CODIGOF AND E.CODIGOF = :EDICAO_CODIGOF "
    "ORDER BY E.CODIGO");

QString messageOf(const std::exception &e)
{
    if (const auto *erro = dynamic_cast<const Error *>(&e))
        return erro->message();
    return QString::fromUtf8(e.what());
}

// One staged row as the write reads it.
struct StagedRow
{
    QVariantMap valores;
    QVariant operator[](const char *campo) const { return valores.value(QLatin1String(campo)); }
    qint32 inteiro(const char *campo) const { return valores.value(QLatin1String(campo)).toInt(); }
    QString texto(const char *campo) const { return valores.value(QLatin1String(campo)).toString(); }
    Money dinheiro(const char *campo) const { return valores.value(QLatin1String(campo)).value<Money>(); }
};

QList<StagedRow> stagedRows(DataSet &importar)
{
    QList<StagedRow> linhas;
    for (importar.first(); !importar.eof(); importar.next()) {
        StagedRow l;
        for (int i = 0; i < importar.fieldCount(); ++i)
            l.valores.insert(importar.field(i).name(), importar.field(i).value());
        linhas << l;
    }
    importar.first();
    std::stable_sort(linhas.begin(), linhas.end(),
                     [](const StagedRow &a, const StagedRow &b) { return a.inteiro("ITEM") < b.inteiro("ITEM"); });
    return linhas;
}

// A staged row the write leaves out: its edition was not found, or its ERRO says why.
bool leftOut(const StagedRow &l)
{
    return l.inteiro("EDICAO_CODIGO") == 0 || !l.texto("ERRO").isEmpty();
}

// An edition row of a staged row: its code and key.
struct Batch
{
    qint64 codigo = 0;
    qint64 id = 0;
};

QList<Batch> batchesOf(fb::Statement &edicoes, fb::Transaction &t, const StagedRow &l)
{
    edicoes.setValues({l["FORNECEDOR_CODIGO"], l["PRODUTO_CODIGOF"], l["EDICAO_CODIGOF"]});
    fb::QueryResult r;
    edicoes.fetch(t, r);
    QList<Batch> lotes;
    for (const QVariantList &row : r.rows)
        lotes << Batch{row.value(0).toLongLong(), row.value(1).toLongLong()};
    return lotes;
}

// The items an attempt of the write put into the list: each is merged as it is written, so
// when the unit of work rolls the attempt back they are taken out again, with the row being
// filled and the one waiting for its write.
class AttemptRows
{
public:
    explicit AttemptRows(DataSet &cds) : m_cds(cds) {}
    void written(RowId row) { m_rows.push_back(row); }
    void undo()
    {
        if (m_cds.isEditing())
            m_cds.cancel();
        m_cds.cancelUpdates();
        m_cds.forgetRows(m_rows);
        m_rows.clear();
    }

private:
    DataSet &m_cds;
    std::vector<RowId> m_rows;
};

// One attempt of the write, in the transaction of the unit of work: the editions held, the
// header, then item after item; an item the rules or the database refuse is undone alone,
// back to the savepoint before it.
class ItemWriter
{
public:
    ItemWriter(TdmA &dm, fb::Transaction &t, AttemptRows &rows) : m_dm(dm), m_t(t), m_rows(rows) {}

    // The batches of every staged row written, each taking the file's recall kind (the last
    // row's that names it), whether its item is stored or not.
    void holdEditions(const QList<StagedRow> &linhas);
    void header(qint32 n, WriteResult &resultado);
    // The items of the staged row at `linha` of holdEditions()'s, one per batch of its edition.
    void write(qsizetype linha, const StagedRow &l, WriteResult &resultado);

private:
    DataSet &cds() { return m_dm.cdsCEItem; }
    Field &campo(const char *nome) { return m_dm.cdsCEItem.fieldByName(QLatin1String(nome)); }
    void fill(const StagedRow &l, qint64 codigo, bool ultimo, qint32 &soma);
    void store(const StagedRow &l, qint64 codigo, WriteResult &resultado);
    void run(const char *sql);

    TdmA &m_dm;
    fb::Transaction &m_t;
    AttemptRows &m_rows;
    fb::Statement m_edicoes{m_dm.sqlcPrincipal, kEdicoes};
    fb::Statement m_trava{m_dm.sqlcPrincipal, QStringLiteral("SELECT ID FROM EDICAO WHERE ID = :ID WITH LOCK")};
    fb::Statement m_recolhimento{m_dm.sqlcPrincipal,
                                 QStringLiteral("UPDATE EDICAO SET TIPO_RECOLHIMENTO = :TIPO_RECOLHIMENTO WHERE CODIGO = :CODIGO")};
    QList<QList<Batch>> m_lotes;   // of each staged row
    QVariant m_ceId, m_ceCodigo;
    qint32 m_n = 1;
};

void ItemWriter::holdEditions(const QList<StagedRow> &linhas)
{
    std::map<qint64, std::pair<qint64, QVariant>> recolhimento;   // by key: code, recall kind
    m_lotes.clear();
    for (const StagedRow &l : linhas) {
        m_lotes << (leftOut(l) ? QList<Batch>() : batchesOf(m_edicoes, m_t, l));
        for (const Batch &b : std::as_const(m_lotes.constLast()))
            recolhimento[b.id] = {b.codigo, l["TIPO_RECOLHIMENTO"]};
    }
    // Every edition is held before anything else, in the order of the keys, as a sale takes
    // them, so neither waits for an edition the other holds while holding one it needs. A lock
    // taken explicitly waits for a sale in flight and then holds the edition as that sale left
    // it, where an update would fail on it; held, the edition's figures the items are filled
    // from stay as read until the commit, and no sale of it is left out of them.
    for (auto it = recolhimento.cbegin(); it != recolhimento.cend(); ++it) {
        m_trava.setValues({it->first});
        fb::QueryResult travada;
        m_trava.fetch(m_t, travada);
        const auto &[codigo, tipo] = it->second;
        m_recolhimento.setValues({tipo, codigo});
        m_recolhimento.execute(m_t);
    }
}

void ItemWriter::run(const char *sql)
{
    m_dm.prepared(QLatin1String(sql))->execute(m_t);
}

void ItemWriter::header(qint32 n, WriteResult &resultado)
{
    m_n = n;
    fb::Statement insert(m_dm.sqlcPrincipal, QStringLiteral("INSERT INTO CE (CODIGOF) VALUES (:CODIGOF) RETURNING ID"));
    insert.setValues({n});
    insert.execute(m_t);
    // read back by the key the insert returned: another header of the same number and day,
    // from this workstation or another, is never taken for this one
    fb::Statement lido(m_dm.sqlcPrincipal, QStringLiteral("SELECT ID, CODIGO FROM CE WHERE ID = :ID"));
    lido.setValues({insert.returned().value(0)});
    fb::QueryResult r;
    lido.fetch(m_t, r);
    if (r.rows.isEmpty())
        throw Error(QStringLiteral("Não encontrou chamada encalhe: %1").arg(n));
    m_ceId = r.rows.first().value(0);
    m_ceCodigo = r.rows.first().value(1);
    resultado.ceId = m_ceId.toLongLong();
    resultado.ceCodigo = m_ceCodigo.toLongLong();
    resultado.ceCodigof = n;
}

void ItemWriter::fill(const StagedRow &l, qint64 codigo, bool ultimo, qint32 &soma)
{
    cds().append();
    campo("CE_ID").setValue(m_ceId);
    campo("CE_CODIGO").setValue(m_ceCodigo);
    campo("CE_CODIGOF").setValue(m_n);
    // read in the attempt's transaction: an earlier batch of the edition counts for the prefill
    m_dm.lookUpImportedEdition(campo("EDICAO_CODIGO"), QString::number(codigo), m_t);
    campo("ITEM").setValue(l["ITEM"]);
    campo("TIPO_RECOLHIMENTO").setValue(l["TIPO_RECOLHIMENTO"]);
    for (const char *c : {"TITULO_CAPA", "CODIGO_BARRAS", "CAPA"})
        if (campo(c).asString().isEmpty())
            campo(c).setValue(l[c]);

    soma += qint32(campo("REMESSA").asInteger());
    QString erro;
    if (ultimo && l.inteiro("REMESSA") != soma)
        erro = QStringLiteral("Remessa: %1").arg(l.inteiro("REMESSA"));
    if (campo("PRECO").asMoney().raw() != l.dinheiro("PRECO").raw())
        erro += QStringLiteral(" Preço: ") + l.dinheiro("PRECO").format(u",##0.00");
    if (campo("DESCONTO").asMoney().raw() != l.dinheiro("DESCONTO").raw())
        erro += QStringLiteral(" Desconto: ") + l.dinheiro("DESCONTO").format(u",##0.00");
    campo("ERRO").setValue(erro.isEmpty() ? QVariant() : QVariant(erro));
    // a partial recall returns nothing by itself
    if (campo("TIPO_RECOLHIMENTO").asString() == QLatin1String("P"))
        campo("ENCALHE").setValue(0);
}

void ItemWriter::store(const StagedRow &l, qint64 codigo, WriteResult &resultado)
{
    const auto falhou = [&](const QString &motivo) { resultado.failed << FailedBatch{l.inteiro("ITEM"), codigo, motivo}; };
    try {
        cds().post();   // keys and the required check; the item is not written yet
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        if (cds().isEditing())
            cds().cancel();
        falhou(messageOf(e));
        return;
    }

    run("SAVEPOINT ITEM_IMPORTADO");
    const RowId linha = cds().bookmark();
    ApplyContext escrita;
    QString motivo;
    try {
        if (m_dm.provedor(cds()).apply(cds(), m_t, &escrita) == 0) {
            m_rows.written(linha);
            ++resultado.written;
            return;
        }
    } catch (const Error &e) {
        // the item refused is left out, in the data module's words; anything else ends the attempt
        if (escrita.refusedRow == NoBookmark)
            throw;
        motivo = e.message();
    }
    run("ROLLBACK TO SAVEPOINT ITEM_IMPORTADO");
    cds().cancelUpdates();
    falhou(motivo);
}

void ItemWriter::write(qsizetype linha, const StagedRow &l, WriteResult &resultado)
{
    const QList<Batch> &lotes = m_lotes.at(linha);
    qint32 soma = 0;
    for (qsizetype i = 0; i < lotes.size(); ++i) {
        fill(l, lotes.at(i).codigo, i == lotes.size() - 1, soma);
        store(l, lotes.at(i).codigo, resultado);
    }
}

} // namespace

void prepareStaging(DataSet &importar)
{
    stagedrows::prepare(importar, distributor::ReturnCallStagingLayout);
}

void stageRows(DataSet &importar, const QList<distributor::ReturnCallStagingRow> &rows)
{
    stagedrows::append(importar, rows);
}

void VerificarImportacao(TdmA &dm, DataSet &importar, const Progress &progress)
{
    fb::Transaction leitura(dm.sqlcPrincipal, fb::Transaction::Access::ReadOnly);
    fb::Statement edicoes(dm.sqlcPrincipal, kEdicoes);
    const auto campo = [&importar](const char *nome) -> Field & { return importar.fieldByName(QLatin1String(nome)); };

    importar.disableControls();
    const auto liberar = qScopeGuard([&] { importar.enableControls(); });
    for (importar.first(); !importar.eof(); importar.next()) {
        if (progress)
            progress(QStringLiteral("Verificar ") + campo("PRODUTO_NOME").asString());
        edicoes.setValues({campo("FORNECEDOR_CODIGO").value(), campo("PRODUTO_CODIGOF").value(),
                           campo("EDICAO_CODIGOF").value()});
        fb::QueryResult r;
        edicoes.fetch(leitura, r);
        QString erro = stagedrows::valueProblems(importar);
        importar.edit();
        if (!r.rows.isEmpty()) {
            campo("EDICAO_CODIGO").setValue(r.rows.first().value(0));
        } else {
            campo("EDICAO_CODIGO").setValue(0);
            erro = QStringLiteral("Edição não encontrada") + (erro.isEmpty() ? QString() : QStringLiteral("; ") + erro);
        }
        campo("ERRO").setValue(erro.isEmpty() ? QVariant() : QVariant(erro.left(stagedrows::ErrorSize)));
        importar.post();
    }
    leitura.commit();
    importar.first();
}

WriteResult GravarImportacao(TdmA &dm, DataSet &importar, const Progress &progress)
{
    DataSet &cds = dm.cdsCEItem;
    if (!cds.isActive())
        dm.Abrir(cds);
    cds.checkBrowseMode();
    if (cds.changeCount() > 0)
        throw Error(QStringLiteral("Aplique ou cancele as alterações pendentes dos itens antes de importar."));

    const QList<StagedRow> linhas = stagedRows(importar);
    const qint32 primeiro = linhas.isEmpty() ? 0 : linhas.first().inteiro("CE_CODIGOF");
    const qint32 n = primeiro < 1 ? 1 : primeiro;

    cds.disableControls();
    const auto liberar = qScopeGuard([&] { cds.enableControls(); });
    const TdmA::UncheckedQuantities livres(dm);
    // the next item's values as they were, unless the write is committed
    TdmA::ItemBatch lote(dm);

    // One unit of work: a conflict with a till or another workstation rolls the attempt back
    // and runs it again, reading the batches, the editions' figures and the header's number
    // anew; past the unit's time the clerk reads its Portuguese message and nothing is written.
    WriteResult resultado;
    AttemptRows linhasDaTentativa(cds);
    try {
        fb::runUnitOfWork(dm.sqlcPrincipal, [&](fb::Transaction &t) {
            linhasDaTentativa.undo();   // what an attempt rolled back had put into the list
            // the last item's values an attempt leaves go back with it
            TdmA::ItemBatch tentativa(dm);
            ItemWriter gravacao(dm, t, linhasDaTentativa);
            gravacao.holdEditions(linhas);
            WriteResult feito;
            gravacao.header(n, feito);
            for (qsizetype i = 0; i < linhas.size(); ++i) {
                const StagedRow &l = linhas.at(i);
                if (progress)
                    progress(l.texto("PRODUTO_NOME"));
                if (!leftOut(l))
                    gravacao.write(i, l, feito);
            }
            tentativa.keep();
            resultado = feito;
        });
    } catch (...) {
        // nothing of it stays: the list shows what it showed
        linhasDaTentativa.undo();
        throw;
    }
    lote.keep();
    // the server plans the searches by figures worked out before these rows came
    if (resultado.written > 0)
        dm.refreshIndexStatisticsInBackground({QStringLiteral("CE"), QStringLiteral("CE_ITEM")});
    return resultado;
}

QString failedBatchesText(const QList<FailedBatch> &failed)
{
    if (failed.isEmpty())
        return {};
    QStringList linhas{QStringLiteral("Itens não gravados:")};
    for (const FailedBatch &f : failed)
        linhas << QStringLiteral("Item %1, edição %2: %3").arg(f.item).arg(f.edicaoCodigo).arg(f.reason);
    return linhas.join(u'\n');
}

} // namespace velto::returncallimport
