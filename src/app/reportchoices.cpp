#include "app/reportchoices.h"

#include "common/messages.h"
#include "reporting/reportenvironment.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSettings>

namespace velto {

namespace {

// "Software\Velto\Fonte": organization Velto, the key's last part as the application.
QSettings fontSettings()
{
    return QSettings(QStringLiteral("Velto"), QStringLiteral("Fonte"));
}

} // namespace

FonteRelatorio fonteSalva()
{
    const QSettings settings = fontSettings();
    FonteRelatorio fonte;
    if (settings.contains(QStringLiteral("Nome")))
        fonte.nome = settings.value(QStringLiteral("Nome")).toString();
    if (settings.contains(QStringLiteral("Tamanho")))
        fonte.tamanho = settings.value(QStringLiteral("Tamanho")).toInt();
    return fonte;
}

void lerFonteRelatorio()
{
    const FonteRelatorio fonte = fonteSalva();
    reportEnvironment().fonteNome = fonte.nome;
    reportEnvironment().fonteTamanho = fonte.tamanho;
}

FonteRelatorio fonteRelatorio()
{
    return {reportEnvironment().fonteNome, reportEnvironment().fonteTamanho};
}

void salvarFonteRelatorio(const FonteRelatorio &fonte)
{
    reportEnvironment().fonteNome = fonte.nome;
    reportEnvironment().fonteTamanho = fonte.tamanho;
    QSettings settings = fontSettings();
    settings.setValue(QStringLiteral("Nome"), fonte.nome);
    settings.setValue(QStringLiteral("Tamanho"), fonte.tamanho);
}

void copiarOpcoesRelatorio(bool configurarImpressao, bool linhaSeparadora, bool retornarJanelaAnterior)
{
    reportEnvironment().configurarImpressao = configurarImpressao;
    Q_UNUSED(linhaSeparadora)
    Q_UNUSED(retornarJanelaAnterior)
}

void configurarImpressora(QWidget *parent)
{
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        messages().information(QStringLiteral("Configurar Impressão"),
                               QStringLiteral("Não tem impressora instalada."));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!reportEnvironment().impressora.isEmpty())
        printer.setPrinterName(reportEnvironment().impressora);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Configurar Impressão"));
    if (dialog.exec() == QDialog::Accepted)
        reportEnvironment().impressora = printer.printerName();
}

} // namespace velto
