/*
 * Provides the shop report helper TdmR. Its constructor takes the font, the setup-window option
 * and the margins from the report environment. Cabecalho prints the shop header at each page start
 * of a run, and CriarPdf writes a run to a PDF and can mail it. TdmRScope owns one TdmR and
 * publishes it through the global dmR.
 */
#include "reporting/tdmr.h"

#include "common/messages.h"
#include "common/error.h"
#include "common/formats.h"
#include "common/masks.h"
#include "common/system.h"
#include "data/dataset/dataset.h"
#include "reporting/reportstatus.h"

#include <QDateTime>
#include <QDir>

// Each TdmRScope sets this to its own run, and that scope clears it at its end only if it still
// holds that run.
TdmR *dmR = nullptr;

namespace velto {

// Slashes, backslashes and control characters become '_', then leading dots are dropped and the
// result is trimmed. For example, "../a/b" gives "_a_b", and an empty or blank name gives
// "Relatorio".
QString safeFileName(const QString &name)
{
    QString out;
    for (const QChar c : name)
        out += (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
                   ? QLatin1Char('_') : c;
    // No leading dots: neither a hidden file nor a way up.
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    out = out.trimmed();
    if (out.isEmpty())
        out = QStringLiteral("Relatorio");
    return out;
}

} // namespace velto

using namespace velto;

// Dot-matrix checking starts on. On a dot-matrix printer the layout keeps its default margins;
// otherwise the top and bottom margins follow the printer's unprintable area.
TdmR::TdmR() : m_env(reportEnvironment())
{
    VerificarImpressoraMatricial = true;
    rvsRelatorio.allowSetup = m_env.configurarImpressao;
    rvsRelatorio.font = ReportFont{m_env.fonteNome, double(m_env.fonteTamanho)};
    if (ImpressoraMatricial())
        return;   // all four margins stay 10 mm
    const QMarginsF unprintable = printerUnprintableArea();
    rvsRelatorio.layout.marginTop = adaptedMargin(unprintable.top());
    rvsRelatorio.layout.marginBottom = adaptedMargin(unprintable.bottom());
}

bool TdmR::ImpressoraMatricial() const
{
    return VerificarImpressoraMatricial && dotMatrixPrinter();
}

void TdmR::Cabecalho(const QDate &)
{
    ReportCanvas *canvas = rvsRelatorio.canvas();
    if (!canvas)
        return;
    ReportCanvas &c = *canvas;
    // Counts this run's pages. Only page 1 reads the settings and the shop, so a new run must
    // reset the counter to 0 to read them again.
    ++iPaginaCorrente;
    if (iPaginaCorrente == 1) {
        m_configuracao = m_env.configuracao();
        m_loja = m_env.lerLoja ? m_env.lerLoja() : ShopIdentity{};
    }
    // Preview and files need no printer; printing on paper checks for one itself.
    if (ImpressoraMatricial())
        c.setFont(QStringLiteral("Draft 12cpi"), 10);
    else
        c.setFont(m_env.fonteNome, m_env.fonteTamanho);

    const double left = c.marginLeft();
    const double right = c.pageWidth() - c.marginRight();
    const QDateTime now = QDateTime::currentDateTime();

    // The header has four lines: shop name with emission time and page, address with title,
    // documents with site, and phones with email. The rule then closes the fourth line.
    c.printLeft(left, m_configuracao.nomeBanca);
    c.printRight(right, QStringLiteral("Emissão  ") + formatDate(now.date()) + QLatin1Char(' ')
                            + formatShortTime(now.time()) + QStringLiteral("  Página  ")
                            + formatInteger(iPaginaCorrente, u"#,000"));
    c.newLine();

    c.printLeft(left, m_loja.endereco + QStringLiteral(", ") + m_loja.numero + QLatin1Char(' ') + m_loja.cidade
                          + QLatin1Char(' ') + m_loja.uf + QLatin1Char(' ')
                          + masks::formatCep(m_loja.cep));
    c.printRight(right, rvsRelatorio.title);
    c.newLine();

    c.printLeft(left, masks::formatDocument(m_loja.cnpj) + QStringLiteral("  IE  ") + m_loja.ie);
    c.printRight(right, m_loja.site);
    c.newLine();

    // Each of up to three phones has its own slot, 32 units right of the previous one, so an empty
    // phone leaves a gap.
    const QString phones[] = {m_loja.fone1, m_loja.fone2, m_loja.fone3};
    for (int i = 0; i < 3; ++i)
        if (!phones[i].isEmpty())
            c.printLeft(left + 32 * i, masks::formatPhonePrint(phones[i]));
    c.printRight(right, m_loja.email);

    c.rule(0.7);
    c.newLine();
}

void TdmR::CriarPdf(ReportSystem &RvSystem, const QString &Relatorio, const QString &Codigo,
                    const QString &Nome, const QString &Email)
{
    Messages &box = messages();
    // Declining the email leads to a second question about creating the file alone; declining both
    // leaves without generating anything.
    const bool enviar = box.show(Messages::Icon::Question, QStringLiteral("Email"), QStringLiteral("Enviar email?"),
                                 Messages::Ok | Messages::Cancel) == Messages::Ok;
    if (!enviar
        && box.show(Messages::Icon::Question, QStringLiteral("PDF"), QStringLiteral("Criar arquivo?"),
                    Messages::Ok | Messages::Cancel) != Messages::Ok)
        return;

    const ReportSettings configuracao = m_env.configuracao();
    // Turns dot-matrix checking off for this object, so the header uses the configured font in the
    // PDF, and the flag stays off for this object's later runs.
    VerificarImpressoraMatricial = false;
    if (m_env.primeiroRegistro)
        m_env.primeiroRegistro();
    const QString arquivo = safeFileName(Relatorio) + QStringLiteral(".pdf");
    // Zeroing the counter makes the header number pages from 1 and read the settings again on the
    // first page.
    iPaginaCorrente = 0;
    ReportOutput output;
    output.destination = ReportOutput::Destination::File;
    output.format = ReportFormat::Pdf;
    // A folder typed without its last separator still holds the file. The default folder is
    // made on its first use; a folder named in the settings that is missing is reported by
    // the writing.
    output.fileName = configuracao.pastaDocumentos.isEmpty() ? arquivo
                                                             : QDir(configuracao.pastaDocumentos).filePath(arquivo);
    makeDefaultDocumentsFolder(configuracao.pastaDocumentos);
    // The file's name and place are fixed, so no setup window for this pass.
    try {
        // A cancelled run ends quietly with no messages; other errors propagate before any mail is
        // tried.
        RvSystem.deliver(RvSystem.generate(), output);
    } catch (const ReportCancelled &) {
        return;
    }

    // At most one address is mailed, so the count shown is 0 or 1, followed by any collected error
    // lines.
    if (enviar) {
        QString erros;
        int enviados = 0;
        if (Email.trimmed().isEmpty()) {
            erros += QStringLiteral("Erro: Email não cadastrado ") + Codigo + QLatin1Char(' ') + Nome + QLatin1Char('\n');
        } else {
            const int porta = smtpPort(configuracao.porta);
            try {
                // An environment without a mail sender is reported as an Error, so it ends up in
                // the error text like a failed send.
                if (!m_env.enviarEmail)
                    throw Error(QStringLiteral("Envio de email não disponível."));
                m_env.enviarEmail(configuracao.nomeBanca, configuracao.email, configuracao.servidorSMTP,
                                  configuracao.servidorSMTPLogin, configuracao.servidorSMTPSenha, configuracao.ssl, Email, arquivo,
                                  QStringLiteral("Segue anexo o arquivo ") + arquivo, output.fileName, porta);
                enviados = 1;
            } catch (const Error &e) {
                erros += QStringLiteral("Erro: ") + arquivo + QStringLiteral("   ") + Email + QStringLiteral("   ")
                         + e.message() + QLatin1Char('\n');
            } catch (const std::exception &e) {
                erros += QStringLiteral("Erro: ") + arquivo + QStringLiteral("   ") + Email + QStringLiteral("   ")
                         + QString::fromUtf8(e.what()) + QLatin1Char('\n');
            }
        }
        box.information(QStringLiteral("Email"),
                        QStringLiteral("Email enviado: ") + QString::number(enviados) + QStringLiteral("\n\n") + erros);
    }
    // This message appears after every written file, whether or not mail was sent, and shows the
    // folder as the settings text, which may be empty.
    box.information(QStringLiteral("PDF"), QStringLiteral("Salvou arquivo na pasta ") + configuracao.pastaDocumentos);
}

// Creates a fresh TdmR and makes it the global dmR for the scope's lifetime.
TdmRScope::TdmRScope() : m_run(std::make_unique<TdmR>())
{
    dmR = m_run.get();
}

// Builds on the plain constructor, then gives the run its title and handlers, and keeps the rows
// to close at the end.
TdmRScope::TdmRScope(const QString &title, ReportSystem::Handler header, ReportSystem::Handler body, DataSet *rows)
    : TdmRScope()
{
    m_rows = rows;
    m_run->rvsRelatorio.title = title;
    m_run->rvsRelatorio.onPrintHeader = std::move(header);
    m_run->rvsRelatorio.onPrint = std::move(body);
}

TdmRScope::~TdmRScope()
{
    // dmR is cleared only while it still points to this run, so a newer scope's run stays
    // published. The run is destroyed before the rows are closed.
    if (dmR == m_run.get())
        dmR = nullptr;
    m_run.reset();
    if (m_rows)
        m_rows->close();
}
