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

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QScopeGuard>
#include <QWidget>

namespace velto::distributorimport {

using distributor::Format;

namespace {

bool g_running = false;

void setCaption(QWidget *janela, const QString &texto)
{
    if (janela)
        janela->setWindowTitle(texto);
}

bool shiftHeld()
{
    return dmA->teclasModificadoras && (dmA->teclasModificadoras() & Qt::ShiftModifier);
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

// Reads the file into the staging set; false when a question ended the import.
bool readFile(QWidget *janela, Format formato, const QString &arquivo, const FixedSupplier &fornecedor,
              const ImportKind &kind)
{
    QFile file(arquivo);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(arquivo, file.errorString()));
    const auto restaurar = qScopeGuard([&] { setCaption(janela, kind.titulo); });
    setCaption(janela, QStringLiteral("Carregando arquivo..."));
    const QByteArray bytes = file.readAll();

    CaptionProgress progresso(janela);
    distributor::ReadOptions opcoes;
    opcoes.fixedSupplierCodigo = fornecedor.codigo;
    opcoes.acceptPoint = [&](const distributor::FilePoint &ponto) { return kind.acceptPoint(formato, fornecedor, ponto); };
    opcoes.beforeLine = [&](int, const QString &linha) { progresso(linha); };
    return kind.read(formato, bytes, opcoes);
}

// A step behind the wait cursor, with the caption as progress and back at rest afterwards.
template<typename Step>
auto waiting(QWidget *janela, const ImportKind &kind, const Step &step)
{
    cursorEspera(true);
    const auto restaurar = qScopeGuard([&] {
        cursorEspera(false);
        setCaption(janela, kind.titulo);
    });
    CaptionProgress progresso(janela);
    return step(Progress(std::ref(progresso)));
}

void run(QWidget *janela, Format formato, const QString &arquivo, const ImportKind &kind)
{
    const FixedSupplier fornecedor = chooseSupplier(formato);

    DataSet &staging = dmA->cdsImportar;
    TfImportar previa;
    const auto fechar = qScopeGuard([&] {
        previa.setDataSet(nullptr);
        staging.close();
    });
    kind.prepare();
    if (!readFile(janela, formato, arquivo, fornecedor, kind))
        return;
    waiting(janela, kind, kind.check);

    previa.setDataSet(&staging);
    staging.first();
    previa.confirmar = [&] { return waiting(janela, kind, kind.write); };
    previa.ShowModal();
}

} // namespace

CaptionProgress::CaptionProgress(QWidget *janela) : m_janela(janela)
{
    m_relogio.start();
}

void CaptionProgress::operator()(const QString &texto)
{
    if (m_relogio.elapsed() < 40)
        return;
    m_relogio.restart();
    setCaption(m_janela, texto);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool askToContinue(const QString &titulo, const QString &texto)
{
    return messages().show(Messages::Icon::Question, titulo, texto, Messages::Ok | Messages::Cancel) == Messages::Ok;
}

qint32 expectedPoint(const FixedSupplier &fornecedor, const distributor::FilePoint &ponto)
{
    if (fornecedor.codigo != 0 && fornecedor.codigof != 0)
        return fornecedor.codigof;
    const auto r = dmA->Pesquisar(QStringLiteral("SELECT CODIGOF FROM FORNECEDOR WHERE CODIGO = :CODIGO"),
                                  {ponto.supplierCodigo});
    return r->isEmpty() ? 0 : qint32(r->field(0).asInteger());
}

bool running()
{
    return g_running;
}

void importFile(QWidget *janela, Format formato, const QString &arquivo, const ImportKind &kind)
{
    if (g_running)
        return;
    g_running = true;
    const auto fim = qScopeGuard([] { g_running = false; });
    guard([&] { run(janela, formato, arquivo, kind); });
}

void chooseFile(QFileDialog *odCadastro, const QString &pasta, const QString &nome, const QStringList &filtros,
                const std::function<void(Format, const QString &)> &importar)
{
    if (g_running)
        return;
    odCadastro->setNameFilters(filtros);
    odCadastro->setDirectory(pasta);
    odCadastro->setDefaultSuffix(QStringLiteral("txt"));
    odCadastro->selectNameFilter(filtros.first());
    odCadastro->selectFile(nome);
    if (odCadastro->exec() != QDialog::Accepted || odCadastro->selectedFiles().isEmpty())
        return;
    static const Format formatos[] = {Format::Morvinta, Format::Distrib, Format::Sic, Format::Transbanca};
    const qsizetype indice = filtros.indexOf(odCadastro->selectedNameFilter());
    if (indice < 0 || indice >= qsizetype(std::size(formatos)))
        return;
    importar(formatos[indice], odCadastro->selectedFiles().first());
}

} // namespace velto::distributorimport
