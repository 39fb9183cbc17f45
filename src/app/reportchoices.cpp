/*
 * Keeps the report font, the report options and the chosen printer in two places: the data module
 * dmA, when one exists, and the shared reportEnvironment() that the reports read. The font is
 * stored under a registry key and read back with per-value defaults. fonteRelatorio returns what
 * the reports use now, not what is stored.
 */
#include "app/reportchoices.h"

#include "common/messages.h"
#include "common/registry.h"
#include "data/tdma/tdma.h"
#include "reporting/reportenvironment.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace velto {

namespace {

RegistryKey fontSettings()
{
    return RegistryKey(QStringLiteral("Software\\Velto\\Fonte"));
}

} // namespace

FonteRelatorio fonteSalva()
{
    const RegistryKey settings = fontSettings();
    FonteRelatorio fonte;
    // Each value is read only when it is present. A missing "Nome" or "Tamanho" therefore keeps
    // its own default without affecting the other.
    if (settings.contains(QStringLiteral("Nome")))
        fonte.nome = settings.value(QStringLiteral("Nome")).toString();
    if (settings.contains(QStringLiteral("Tamanho")))
        fonte.tamanho = settings.value(QStringLiteral("Tamanho")).toInt();
    return fonte;
}

namespace {
void usarFonte(const FonteRelatorio &fonte)
{
    // With no data module, only the report environment takes the font.
    if (dmA) {
        dmA->FonteNome = fonte.nome;
        dmA->FonteTamanho = fonte.tamanho;
    }
    reportEnvironment().fonteNome = fonte.nome;
    reportEnvironment().fonteTamanho = fonte.tamanho;
}
} // namespace

void lerFonteRelatorio()
{
    usarFonte(fonteSalva());
}

FonteRelatorio fonteRelatorio()
{
    return {reportEnvironment().fonteNome, reportEnvironment().fonteTamanho};
}

void salvarFonteRelatorio(const FonteRelatorio &fonte)
{
    usarFonte(fonte);
    RegistryKey settings = fontSettings();
    settings.setValue(QStringLiteral("Nome"), fonte.nome);
    settings.setValue(QStringLiteral("Tamanho"), fonte.tamanho);
}

void copiarOpcoesRelatorio(bool configurarImpressao, bool linhaSeparadora, bool retornarJanelaAnterior)
{
    if (dmA) {
        dmA->ConfigurarImpressao = configurarImpressao;
        dmA->LinhaSeparadora = linhaSeparadora;
        dmA->RetornarJanelaAnterior = retornarJanelaAnterior;
    }
    // Only configurarImpressao reaches the report environment. The other two options are kept in
    // the data module alone, so they are dropped when dmA is null.
    reportEnvironment().configurarImpressao = configurarImpressao;
}

void configurarImpressora(QWidget *parent)
{
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        messages().information(QStringLiteral("Configurar Impressão"),
                               QStringLiteral("Não tem impressora instalada."));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // An empty name leaves QPrinter's default printer in place. Otherwise the dialog opens on the
    // last accepted printer.
    if (!reportEnvironment().impressora.isEmpty())
        printer.setPrinterName(reportEnvironment().impressora);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Configurar Impressão"));
    // Only an accepted dialog changes the reports' printer; cancelling keeps the previous name.
    if (dialog.exec() == QDialog::Accepted)
        reportEnvironment().impressora = printer.printerName();
}

} // namespace velto
