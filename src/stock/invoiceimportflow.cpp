#include "stock/invoiceimportflow.h"

#include "common/messages.h"
#include "data/dataset/dataset.h"
#include "data/tdma/tdma.h"
#include "framework/cursorespera.h"
#include "framework/errorguard.h"
#include "framework/lookuptargets.h"
#include "framework/tfcadastro.h"
#include "framework/tfimportar.h"
#include "stock/invoiceimport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <QFile>
#include <QFileDialog>
#include <QScopeGuard>
#include <QWidget>

namespace velto::invoiceimport {

using distributor::Format;

namespace {

bool g_running = false;

const QString kTitulo = QStringLiteral("Nota Item");

// The supplier the import fixed for the whole file; CODIGO 0 when each record names its own.
struct FixedSupplier
{
    qint32 codigo = 0;
    qint32 codigof = 0;
};

// The caption of the window as progress; the window is let breathe a few times a second, not
// for every line, so a long file is not slowed down by its own progress.
class CaptionProgress
{
public:
    explicit CaptionProgress(QWidget *janela) : m_janela(janela) { m_relogio.start(); }

    void operator()(const QString &texto)
    {
        if (m_relogio.elapsed() < 40)
            return;
        m_relogio.restart();
        if (m_janela)
            m_janela->setWindowTitle(texto);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    QWidget *m_janela;
    QElapsedTimer m_relogio;
};

void setCaption(QWidget *janela, const QString &texto)
{
    if (janela)
        janela->setWindowTitle(texto);
}

bool shiftHeld()
{
    return dmA->teclasModificadoras && (dmA->teclasModificadoras() & Qt::ShiftModifier);
}

bool askToContinue(const QString &titulo, const QString &texto)
{
    return messages().show(Messages::Icon::Question, titulo, texto, Messages::Ok | Messages::Cancel) == Messages::Ok;
}

// The suppliers whose files come in this format; the register chooses when there is not
// exactly one, or when Shift is held. A "Morvinta" file fixes no supplier unless Shift is held.
FixedSupplier chooseSupplier(Format formato)
{
    const bool shift = shiftHeld();
    if (formato == Format::Morvinta && !shift)
        return {};
    DataSet &cds = dmA->cdsFornecedor;
    cds.close();
    Provider &dsp = dmA->provedor(cds);
    dsp.setSql(QStringLiteral("SELECT * FROM FORNECEDOR WHERE TIPO_ARQUIVO = :TIPO_ARQUIVO"));
    dsp.clearParams();
    dsp.setParam(QStringLiteral("TIPO_ARQUIVO"), distributor::formatName(formato));
    dmA->Abrir(cds);
    if (cds.recordCount() != 1 || (shift && formato != Format::Morvinta)) {
        if (const auto fabrica = registerWindows().value(QStringLiteral("aFornecedor"))) {
            std::unique_ptr<TfCadastro> registro(fabrica());
            registro->setAttribute(Qt::WA_DeleteOnClose, false);
            registro->Codigo = 0;
            registro->ShowModal();
        }
    }
    if (!cds.isActive() || cds.isEmpty() || cds.fieldByName(QStringLiteral("CODIGO")).asInteger() < 1)
        throw Error(QStringLiteral("Não selecionou fornecedor"));
    return {qint32(cds.fieldByName(QStringLiteral("CODIGO")).asInteger()),
            qint32(cds.fieldByName(QStringLiteral("CODIGOF")).asInteger())};
}

// The questions the file's first record or line raises; false ends the import.
bool acceptPoint(Format formato, const FixedSupplier &fornecedor, const distributor::FilePoint &ponto)
{
    switch (formato) {
    case Format::Morvinta: {
        if (ponto.recordType == QLatin1String("3")
            && !askToContinue(QStringLiteral("Chamada Encalhe"), QStringLiteral("Arquivo de chamada encalhe.\r\rContinuar?")))
            return false;
        qint32 codigof = fornecedor.codigof;
        if (fornecedor.codigo == 0 || codigof == 0) {
            const auto r = dmA->Pesquisar(QStringLiteral("SELECT CODIGOF FROM FORNECEDOR WHERE CODIGO = :CODIGO"),
                                          {ponto.supplierCodigo});
            codigof = r->isEmpty() ? 0 : qint32(r->field(0).asInteger());
        }
        return ponto.pointNumber == codigof
            || askToContinue(QStringLiteral("Nota"),
                         QStringLiteral("Arquivo é do ponto %1\n\nContinuar?").arg(ponto.pointNumber));
    }
    case Format::Distrib:
    case Format::Transbanca:
        return ponto.pointNumber == fornecedor.codigof
            || askToContinue(QStringLiteral("Nota"), QStringLiteral("Nota é do ponto %1\n\nContinuar?").arg(ponto.pointNumber));
    case Format::Sic:
        break;
    }
    return true;
}

// Reads the file into the staging set; false when a question ended the import.
bool readFile(QWidget *janela, Format formato, const QString &arquivo, const FixedSupplier &fornecedor)
{
    QFile file(arquivo);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(arquivo, file.errorString()));
    const auto restaurar = qScopeGuard([janela] { setCaption(janela, kTitulo); });
    setCaption(janela, QStringLiteral("Carregando arquivo..."));
    const QByteArray bytes = file.readAll();

    CaptionProgress progresso(janela);
    distributor::ReadOptions opcoes;
    opcoes.fixedSupplierCodigo = fornecedor.codigo;
    opcoes.acceptPoint = [&](const distributor::FilePoint &ponto) { return acceptPoint(formato, fornecedor, ponto); };
    opcoes.beforeLine = [&](int, const QString &linha) { progresso(linha); };
    const distributor::InvoiceRead lido = distributor::readInvoiceFile(formato, bytes, opcoes);
    if (lido.status == distributor::ReadStatus::Stopped)
        return false;
    if (lido.status == distributor::ReadStatus::Failed)
        throw Error(lido.error);
    stageRows(dmA->cdsImportar, lido.rows);
    return true;
}

void check(QWidget *janela)
{
    cursorEspera(true);
    const auto restaurar = qScopeGuard([janela] {
        cursorEspera(false);
        setCaption(janela, kTitulo);
    });
    CaptionProgress progresso(janela);
    VerificarImportacao(*dmA, dmA->cdsImportar, std::ref(progresso));
}

// OK in the preview: the write, all or nothing. A row that fails is marked and current, so
// the preview stays open on it with the reason.
bool write(QWidget *janela)
{
    DataSet &staging = dmA->cdsImportar;
    cursorEspera(true);
    const auto restaurar = qScopeGuard([janela] {
        cursorEspera(false);
        setCaption(janela, kTitulo);
    });
    CaptionProgress progresso(janela);
    try {
        GravarImportacao(*dmA, staging, QDate::currentDate(), std::ref(progresso));
    } catch (const WriteFailure &falha) {
        if (staging.locate(QStringLiteral("ITEM"), {falha.item()})) {
            staging.edit();
            staging.fieldByName(QStringLiteral("ERRO")).setValue(falha.reason().left(50));
            staging.post();
        }
        throw;
    }
    return true;
}

void run(QWidget *janela, Format formato, const QString &arquivo)
{
    const FixedSupplier fornecedor = chooseSupplier(formato);

    DataSet &staging = dmA->cdsImportar;
    TfImportar previa;
    const auto fechar = qScopeGuard([&] {
        previa.setDataSet(nullptr);
        staging.close();
    });
    prepareStaging(staging);
    if (!readFile(janela, formato, arquivo, fornecedor))
        return;
    check(janela);

    previa.setDataSet(&staging);
    staging.first();
    previa.confirmar = [janela] { return write(janela); };
    previa.ShowModal();
}

} // namespace

bool running()
{
    return g_running;
}

void importFile(QWidget *janela, Format formato, const QString &arquivo)
{
    if (g_running)
        return;
    g_running = true;
    const auto fim = qScopeGuard([] { g_running = false; });
    guard([&] { run(janela, formato, arquivo); });
}

void importFile(QWidget *janela, Format formato, QFileDialog *odCadastro)
{
    importFile(janela, formato, odCadastro->selectedFiles().value(0));
}

void aImportarExecute(QWidget *janela, QFileDialog *odCadastro)
{
    if (g_running)
        return;
    const QStringList filtros{QStringLiteral("Morvinta (*.csv *.txt)"), QStringLiteral("Distrib (*.txt)"),
                              QStringLiteral("SIC (*.rtx)"), QStringLiteral("Transbanca (*.lct)")};
    odCadastro->setNameFilters(filtros);
    odCadastro->setDirectory(dmA->PastaNota);
    odCadastro->setDefaultSuffix(QStringLiteral("txt"));
    odCadastro->selectNameFilter(filtros.first());
    odCadastro->selectFile(QStringLiteral("Nota"));
    if (odCadastro->exec() != QDialog::Accepted || odCadastro->selectedFiles().isEmpty())
        return;
    static const Format formatos[] = {Format::Morvinta, Format::Distrib, Format::Sic, Format::Transbanca};
    const qsizetype indice = filtros.indexOf(odCadastro->selectedNameFilter());
    if (indice < 0)
        return;
    importFile(janela, formatos[indice], odCadastro);
}

} // namespace velto::invoiceimport
