#include "stock/distributorimportflow.h"

#include "common/error.h"
#include "common/messages.h"
#include "data/dataset/dataset.h"
#include "data/tdma/tdma.h"
#include "framework/cursorespera.h"
#include "framework/errorguard.h"
#include "framework/lookuptargets.h"
#include "framework/tfcadastro.h"
#include "framework/tfimportar.h"
#include "stock/invoiceimport.h"
#include "stock/returncallimport.h"
#include "stock/stagedrows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QWidget>

#include <functional>

namespace velto::distributorimport {

using distributor::Format;

namespace {

using Progress = std::function<void(const QString &caption)>;

// What one kind of import gives the flow: its texts and its own steps over the staging set.
struct ImportKind
{
    QString caption;            // the window's caption at rest
    QString TdmA::*folder;      // where the open dialog starts
    QString fileName;           // the name it proposes
    QStringList filters;        // one per format, in the order of kFormats
    // The question on a file of another sales point: its caption, and its text for the
    // "Distrib" and "Transbanca" files ("%1" the file's point).
    QString pointCaption;
    QString otherPointText;
    // A "Morvinta" file of another kind: its record type, and the question it raises.
    struct OtherFile
    {
        const char *recordType;
        QString caption, text;
    };
    QList<OtherFile> otherFiles;
    // Rebuilds the staging set in the kind's layout.
    void (*prepare)(DataSet &staging);
    // Reads the file into the staging set; false when a question stopped it. Throws the
    // reader's failure.
    bool (*read)(Format, const QByteArray &, const distributor::ReadOptions &, DataSet &staging);
    void (*check)(TdmA &, DataSet &staging, const Progress &);
    // OK in the preview; false (or a failure, which is shown) keeps the preview open.
    bool (*write)(TdmA &, DataSet &staging, const Progress &);
};

const Format kFormats[] = {Format::Morvinta, Format::Distrib, Format::Sic, Format::Transbanca};

template<class Row>
bool staged(const distributor::ReadResult<Row> &read, DataSet &staging,
            void (*stage)(DataSet &, const QList<Row> &))
{
    if (read.status == distributor::ReadStatus::Stopped)
        return false;
    if (read.status == distributor::ReadStatus::Failed)
        throw Error(read.error);
    stage(staging, read.rows);
    return true;
}

// The invoice import's write, all or nothing. A row that fails is marked and current, so the
// preview stays open on it with the reason.
bool writeInvoices(TdmA &dm, DataSet &staging, const Progress &progress)
{
    try {
        invoiceimport::GravarImportacao(dm, staging, QDate::currentDate(), progress);
    } catch (const invoiceimport::WriteFailure &failure) {
        if (staging.locate(QStringLiteral("ITEM"), {failure.item()})) {
            staging.edit();
            staging.fieldByName(QStringLiteral("ERRO")).setValue(failure.reason().left(stagedrows::ErrorSize));
            staging.post();
        }
        throw;
    }
    return true;
}

// The return-call import's write; the batches it had to leave out are listed once it is done.
bool writeReturnCalls(TdmA &dm, DataSet &staging, const Progress &progress)
{
    const returncallimport::WriteResult r = returncallimport::GravarImportacao(dm, staging, progress);
    if (!r.failed.isEmpty())
        messages().show(Messages::Icon::Warning, QStringLiteral("Chamada Encalhe"),
                        returncallimport::failedBatchesText(r.failed));
    return true;
}

const ImportKind &importKind(Kind kind)
{
    static const ImportKind invoices{
        QStringLiteral("Nota Item"),
        &TdmA::PastaNota,
        QStringLiteral("Nota"),
        {QStringLiteral("Morvinta (*.csv *.txt)"), QStringLiteral("Distrib (*.txt)"), QStringLiteral("SIC (*.rtx)"),
         QStringLiteral("Transbanca (*.lct)")},
        QStringLiteral("Nota"),
        QStringLiteral("Nota é do ponto %1\n\nContinuar?"),
        {{"3", QStringLiteral("Chamada Encalhe"), QStringLiteral("Arquivo de chamada encalhe.\r\rContinuar?")}},
        &invoiceimport::prepareStaging,
        [](Format format, const QByteArray &bytes, const distributor::ReadOptions &options, DataSet &staging) {
            return staged(distributor::readInvoiceFile(format, bytes, options), staging, &invoiceimport::stageRows);
        },
        &invoiceimport::VerificarImportacao,
        &writeInvoices,
    };
    static const ImportKind returnCalls{
        QStringLiteral("Chamada Encalhe Item"),
        &TdmA::PastaCE,
        QStringLiteral("Chamada Encalhe"),
        {QStringLiteral("Morvinta (*.csv *.txt)"), QStringLiteral("Distrib (*.txt)"), QStringLiteral("SIC (*.rtx)"),
         QStringLiteral("Transbanca (*.rcl)")},
        QStringLiteral("Chamada Encalhe"),
        QStringLiteral("Chamada encalhe é do ponto %1\n\nContinuar?"),
        {{"1", QStringLiteral("Estoque"), QStringLiteral("Arquivo de estoque.\r\rContinuar?")},
         {"2", QStringLiteral("Nota"), QStringLiteral("Arquivo de nota.\r\rContinuar?")}},
        &returncallimport::prepareStaging,
        [](Format format, const QByteArray &bytes, const distributor::ReadOptions &options, DataSet &staging) {
            return staged(distributor::readReturnCallFile(format, bytes, options), staging, &returncallimport::stageRows);
        },
        &returncallimport::VerificarImportacao,
        &writeReturnCalls,
    };
    return kind == Kind::Invoice ? invoices : returnCalls;
}

bool g_running = false;

void setCaption(QWidget *window, const QString &text)
{
    if (window)
        window->setWindowTitle(text);
}

// The window's caption as progress; the window is let breathe a few times a second, not for
// every line, so a long file is not slowed down by its own progress.
class CaptionProgress
{
public:
    explicit CaptionProgress(QWidget *window) : m_window(window) { m_clock.start(); }

    void operator()(const QString &text)
    {
        if (m_clock.elapsed() < 40)
            return;
        m_clock.restart();
        setCaption(m_window, text);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    QWidget *m_window;
    QElapsedTimer m_clock;
};

// An OK/Cancel question; true for OK.
bool askToContinue(const QString &caption, const QString &text)
{
    return messages().show(Messages::Icon::Question, caption, text, Messages::Ok | Messages::Cancel) == Messages::Ok;
}

// The supplier the import fixed for the whole file; CODIGO 0 when each record names its own.
struct FixedSupplier
{
    qint32 codigo = 0;
    qint32 codigof = 0;
};

// The point number the file should carry: the fixed supplier's CODIGOF, or, when none is
// known, the CODIGOF of the supplier the "Morvinta" record names (0 when there is none).
qint32 expectedPoint(const FixedSupplier &supplier, const distributor::FilePoint &point)
{
    if (supplier.codigo != 0 && supplier.codigof != 0)
        return supplier.codigof;
    const auto r = dmA->Pesquisar(QStringLiteral("SELECT CODIGOF FROM FORNECEDOR WHERE CODIGO = :CODIGO"),
                                  {point.supplierCodigo});
    return r->isEmpty() ? 0 : qint32(r->field(0).asInteger());
}

// The questions the file's first record or line raises; false ends the import.
bool acceptPoint(const ImportKind &kind, Format format, const FixedSupplier &supplier,
                 const distributor::FilePoint &point)
{
    switch (format) {
    case Format::Morvinta:
        for (const ImportKind::OtherFile &other : kind.otherFiles)
            if (point.recordType == QLatin1String(other.recordType) && !askToContinue(other.caption, other.text))
                return false;
        return point.pointNumber == expectedPoint(supplier, point)
            || askToContinue(kind.pointCaption,
                             QStringLiteral("Arquivo é do ponto %1\n\nContinuar?").arg(point.pointNumber));
    case Format::Distrib:
    case Format::Transbanca:
        return point.pointNumber == supplier.codigof
            || askToContinue(kind.pointCaption, kind.otherPointText.arg(point.pointNumber));
    case Format::Sic:
        break;
    }
    return true;
}

// The suppliers whose files come in this format; the register chooses when there is not
// exactly one, or when Shift is held. A "Morvinta" file fixes no supplier unless Shift is held.
FixedSupplier chooseSupplier(Format format, Qt::KeyboardModifiers keys)
{
    const bool shift = keys.testFlag(Qt::ShiftModifier);
    if (format == Format::Morvinta && !shift)
        return {};
    DataSet &cds = dmA->cdsFornecedor;
    cds.close();
    Provider &dsp = dmA->provedor(cds);
    dsp.setSql(QStringLiteral("SELECT * FROM FORNECEDOR WHERE TIPO_ARQUIVO = :TIPO_ARQUIVO"));
    dsp.clearParams();
    dsp.setParam(QStringLiteral("TIPO_ARQUIVO"), distributor::formatName(format));
    dmA->Abrir(cds);
    if (cds.recordCount() != 1 || (shift && format != Format::Morvinta)) {
        if (const auto factory = registerWindows().value(QStringLiteral("aFornecedor"))) {
            std::unique_ptr<TfCadastro> registerWindow(factory());
            registerWindow->setAttribute(Qt::WA_DeleteOnClose, false);
            registerWindow->Codigo = 0;
            registerWindow->ShowModal();
        }
    }
    if (!cds.isActive() || cds.isEmpty() || cds.fieldByName(QStringLiteral("CODIGO")).asInteger() < 1)
        throw Error(QStringLiteral("Não selecionou fornecedor"));
    return {qint32(cds.fieldByName(QStringLiteral("CODIGO")).asInteger()),
            qint32(cds.fieldByName(QStringLiteral("CODIGOF")).asInteger())};
}

// Reads the file into the staging set; false when a question ended the import.
bool readFile(QWidget *window, const ImportKind &kind, Format format, const QString &path,
              const FixedSupplier &supplier)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(path, file.errorString()));
    const auto atRest = qScopeGuard([&] { setCaption(window, kind.caption); });
    setCaption(window, QStringLiteral("Carregando arquivo..."));
    const QByteArray bytes = file.readAll();

    CaptionProgress progress(window);
    distributor::ReadOptions options;
    options.fixedSupplierCodigo = supplier.codigo;
    options.acceptPoint = [&](const distributor::FilePoint &point) { return acceptPoint(kind, format, supplier, point); };
    options.beforeLine = [&](int, const QString &line) { progress(line); };
    return kind.read(format, bytes, options, dmA->cdsImportar);
}

// A step behind the wait cursor, with the caption as progress and back at rest afterwards.
template<typename Step>
auto waiting(QWidget *window, const ImportKind &kind, const Step &step)
{
    cursorEspera(true);
    const auto atRest = qScopeGuard([&] {
        cursorEspera(false);
        setCaption(window, kind.caption);
    });
    CaptionProgress progress(window);
    return step(*dmA, dmA->cdsImportar, Progress(std::ref(progress)));
}

void run(QWidget *window, const ImportKind &kind, Format format, const QString &path, Qt::KeyboardModifiers keys)
{
    const FixedSupplier supplier = chooseSupplier(format, keys);

    DataSet &staging = dmA->cdsImportar;
    TfImportar preview;
    const auto close = qScopeGuard([&] {
        preview.setDataSet(nullptr);
        staging.close();
    });
    kind.prepare(staging);
    if (!readFile(window, kind, format, path, supplier))
        return;
    waiting(window, kind, kind.check);

    preview.setDataSet(&staging);
    staging.first();
    preview.confirmar = [&] { return waiting(window, kind, kind.write); };
    preview.ShowModal();
}

} // namespace

bool running()
{
    return g_running;
}

void importFile(QWidget *window, Kind kind, Format format, const QString &path, Qt::KeyboardModifiers keys)
{
    if (g_running)
        return;
    g_running = true;
    const auto done = qScopeGuard([] { g_running = false; });
    guard([&] { run(window, importKind(kind), format, path, keys); });
}

void aImportarExecute(QWidget *window, QFileDialog *odCadastro, Kind kind)
{
    if (g_running)
        return;
    const ImportKind &k = importKind(kind);
    odCadastro->setNameFilters(k.filters);
    odCadastro->setDirectory(dmA->*k.folder);
    odCadastro->setDefaultSuffix(QStringLiteral("txt"));
    odCadastro->selectNameFilter(k.filters.first());
    odCadastro->selectFile(k.fileName);
    if (odCadastro->exec() != QDialog::Accepted || odCadastro->selectedFiles().isEmpty())
        return;
    const qsizetype chosen = k.filters.indexOf(odCadastro->selectedNameFilter());
    if (chosen < 0 || chosen >= qsizetype(std::size(kFormats)))
        return;
    // Shift held as the file is confirmed fixes the supplier
    importFile(window, kind, kFormats[chosen], odCadastro->selectedFiles().first(),
               QGuiApplication::queryKeyboardModifiers());
}

} // namespace velto::distributorimport
