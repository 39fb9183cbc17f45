/*
 * Builds the two non-native file dialogs and runs export and import of the register's rows. Export
 * writes the listed rows of the window's dataset to one file, in the format of the chosen name
 * filter. Import fills TdmA's cdsImportar from the file after preparing it from the register's
 * dataset, then shows it in the TfImportar preview. On confirmation, rows are written into the
 * register's dataset and stay pending until applied. On every exit the import dataset is detached
 * from the preview and closed.
 */
#include "framework/tfcadastro.h"

#include "common/messages.h"
#include "data/cadastro/exportacao.h"
#include "data/cadastro/importacao.h"
#include "data/dataset/dataset.h"
#include "data/tdma/tdma.h"
#include "framework/cursorespera.h"
#include "framework/tfimportar.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>

using namespace velto;

// Export and import of the register's rows.

namespace {
// A filter's position here is both the FormatoCadastro passed to exportarCadastro and the index
// into kExtensoes, so the two lists must stay in the same order.
const QStringList kFiltrosExportar{QStringLiteral("Texto (*.csv)"), QStringLiteral("Texto (*.txt)"),
                                   QStringLiteral("XML (*.xml)"), QStringLiteral("Binário (*.cds)")};
const QStringList kExtensoes{QStringLiteral("csv"), QStringLiteral("txt"), QStringLiteral("xml"),
                             QStringLiteral("cds")};
} // namespace

void TfCadastro::buildFileDialogs()
{
    sdCadastro = new QFileDialog(this, QStringLiteral("Exportar"));
    sdCadastro->setObjectName(QStringLiteral("sdCadastro"));
    sdCadastro->setOption(QFileDialog::DontUseNativeDialog);
    sdCadastro->setAcceptMode(QFileDialog::AcceptSave);
    sdCadastro->setFileMode(QFileDialog::AnyFile);
    sdCadastro->setNameFilters(kFiltrosExportar);

    odCadastro = new QFileDialog(this, QStringLiteral("Importar"));
    odCadastro->setObjectName(QStringLiteral("odCadastro"));
    odCadastro->setOption(QFileDialog::DontUseNativeDialog);
    odCadastro->setAcceptMode(QFileDialog::AcceptOpen);
    odCadastro->setFileMode(QFileDialog::ExistingFile);
    odCadastro->setNameFilters({QStringLiteral("Texto (*.csv *.txt)")});
    odCadastro->setDefaultSuffix(QStringLiteral("csv"));
}

void TfCadastro::aExportarExecute()
{
    if (!m_cds || !m_cds->isActive() || m_cds->isEmpty())
        return;
    sdCadastro->selectFile(windowTitle());
    if (sdCadastro->exec() != QDialog::Accepted || sdCadastro->selectedFiles().isEmpty())
        return;
    // A filter's position gives the format. For example, "XML (*.xml)" is 2, giving extension
    // "xml" and FormatoCadastro(2). A fifth filter that a window added gives 4 and leaves here.
    const int tipo = int(sdCadastro->nameFilters().indexOf(sdCadastro->selectedNameFilter()));
    if (tipo < 0 || tipo >= kExtensoes.size())
        return;   // a window's own file type
    QString arquivo = sdCadastro->selectedFiles().first();
    // A name typed without a suffix gets the filter's own. For example, "Clientes" under the first
    // filter becomes "Clientes.csv". A name with any suffix is kept as typed.
    if (QFileInfo(arquivo).suffix().isEmpty())
        arquivo += QLatin1Char('.') + kExtensoes[tipo];

    cursorEspera(true);
    // The guard restores the cursor even when exportarCadastro throws.
    const auto restaurar = qScopeGuard([] { cursorEspera(false); });
    exportarCadastro(*m_cds, arquivo, FormatoCadastro(tipo));
}

void TfCadastro::aImportarExecute()
{
    if (!m_cds || !m_cds->isActive())
        return;
    odCadastro->selectFile(windowTitle());
    if (odCadastro->exec() != QDialog::Accepted || odCadastro->selectedFiles().isEmpty())
        return;
    const QString arquivo = odCadastro->selectedFiles().first();

    DataSet &importar = dmA->cdsImportar;
    TfImportar janela;
    // This also runs when preparar, ler or the preview throws, so the shared cdsImportar is always
    // closed and never left bound to the preview.
    const auto fechar = qScopeGuard([&] {
        janela.setDataSet(nullptr);
        importar.close();
    });
    importacao::preparar(*m_cds, importar);

    const QString titulo = windowTitle();
    {
        // The window's own title is put back even when reading fails.
        const auto restaurarTitulo = qScopeGuard([&] { setWindowTitle(titulo); });
        setWindowTitle(QStringLiteral("Carregando arquivo..."));
        // Each line read becomes the title. processEvents without user input repaints the window
        // but lets no click act during the read.
        importacao::ler(arquivo, *m_cds, importar, [this](int, const QString &linha) {
            setWindowTitle(linha);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    }
    janela.setDataSet(&importar);
    importar.first();

    // Only rows without an error are taken, and only when the user says so; a row the register
    // refuses keeps the preview open with that row marked.
    janela.confirmar = [&] {
        const int comErro = importacao::linhasComErro(importar);
        if (comErro > 0) {
            const int validas = importar.recordCount() - comErro;
            const QString texto = QStringLiteral("%1 linha(s) com erro (em vermelho) não serão importadas.\n"
                                                 "Importar as %2 linha(s) sem erro?").arg(comErro).arg(validas);
            if (!messages().confirm(QStringLiteral("Importar"), texto))
                return false;
        }
        // the keys of all the new rows in one round trip; progress in the preview's caption
        dmA->reservarChaves(*m_cds, importar.recordCount() - comErro);
        const QString tituloPrevia = janela.windowTitle();
        const auto restaurarPrevia = qScopeGuard([&] { janela.setWindowTitle(tituloPrevia); });
        importacao::gravar(importar, *m_cds, [&](int feitas, int total) {
            janela.setWindowTitle(QStringLiteral("Importando %1 de %2...").arg(feitas).arg(total));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        return true;
    };
    janela.ShowModal();
}
