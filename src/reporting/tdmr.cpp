#include "reporting/tdmr.h"

#include "common/messages.h"
#include "common/usererror.h"
#include "reporting/reportstatus.h"

#include <QDateTime>
#include <QLocale>

TdmR *dmR = nullptr;

namespace velto {

QString formatPageNumber(int page)
{
    if (page < 1000 && page > -100)
        return QStringLiteral("%1").arg(page, 3, 10, QLatin1Char('0'));
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(page);
}

QString applyMask(const QString &text, const QString &mask)
{
    static const QString placeholders = QStringLiteral("09#LlAaCc");
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar m = mask.at(i);
        if (m == QLatin1Char('\\') && i + 1 < mask.size()) {
            out += mask.at(++i);
        } else if (placeholders.contains(m)) {
            out += next < text.size() ? text.at(next++) : QLatin1Char(' ');
        } else {
            out += m;
        }
    }
    return out;
}

QString documentText(const QString &cnpjOrCpf)
{
    if (cnpjOrCpf.size() == 11)
        return applyMask(cnpjOrCpf, QStringLiteral("999.999.999-99"));
    if (cnpjOrCpf.size() == 14)
        return applyMask(cnpjOrCpf, QStringLiteral("AA.AAA.AAA/AAAA-99"));
    return cnpjOrCpf;
}

QString phoneText(const QString &phone)
{
    // Mobile numbers have 11 digits; the 10-digit mask alone would drop the last one.
    return applyMask(phone, phone.size() == 11 ? QStringLiteral("99 99999 9999") : QStringLiteral("99 9999 9999"));
}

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
    ++iPaginaCorrente;
    if (iPaginaCorrente == 1)
        m_loja = m_env.lerLoja ? m_env.lerLoja() : ShopIdentity{};
    // Preview and files need no printer; printing on paper checks for one itself.
    if (ImpressoraMatricial())
        c.setFont(QStringLiteral("Draft 12cpi"), 10);
    else
        c.setFont(m_env.fonteNome, m_env.fonteTamanho);

    const double left = c.marginLeft();
    const double right = c.pageWidth() - c.marginRight();
    const QDateTime now = QDateTime::currentDateTime();

    c.printLeft(left, m_env.nomeBanca);
    c.printRight(right, QStringLiteral("Emissão  ") + now.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ')
                            + now.toString(QStringLiteral("HH:mm")) + QStringLiteral("  Página  ")
                            + formatPageNumber(iPaginaCorrente));
    c.newLine();

    c.printLeft(left, m_loja.endereco + QStringLiteral(", ") + m_loja.numero + QLatin1Char(' ') + m_loja.cidade
                          + QLatin1Char(' ') + m_loja.uf + QLatin1Char(' ')
                          + applyMask(m_loja.cep, QStringLiteral("99999-999")));
    c.printRight(right, rvsRelatorio.title);
    c.newLine();

    c.printLeft(left, documentText(m_loja.cnpj) + QStringLiteral("  IE  ") + m_loja.ie);
    c.printRight(right, m_loja.site);
    c.newLine();

    const QString phones[] = {m_loja.fone1, m_loja.fone2, m_loja.fone3};
    for (int i = 0; i < 3; ++i)
        if (!phones[i].isEmpty())
            c.printLeft(left + 32 * i, phoneText(phones[i]));
    c.printRight(right, m_loja.email);

    c.rule(0.7);
    c.newLine();
}

void TdmR::CriarPdf(ReportSystem &RvSystem, const QString &Relatorio, const QString &Codigo,
                    const QString &Nome, const QString &Email)
{
    Messages &box = messages();
    const bool enviar = box.show(Messages::Icon::Question, QStringLiteral("Email"), QStringLiteral("Enviar email?"),
                                 Messages::Ok | Messages::Cancel) == Messages::Ok;
    if (!enviar
        && box.show(Messages::Icon::Question, QStringLiteral("PDF"), QStringLiteral("Criar arquivo?"),
                    Messages::Ok | Messages::Cancel) != Messages::Ok)
        return;

    VerificarImpressoraMatricial = false;
    if (m_env.primeiroRegistro)
        m_env.primeiroRegistro();
    const QString arquivo = safeFileName(Relatorio) + QStringLiteral(".pdf");
    iPaginaCorrente = 0;
    ReportOutput output;
    output.destination = ReportOutput::Destination::File;
    output.format = ReportFormat::Pdf;
    output.fileName = m_env.pastaDocumentos + arquivo;
    // The file's name and place are fixed, so no setup window for this pass.
    try {
        RvSystem.deliver(RvSystem.generate(), output);
    } catch (const ReportCancelled &) {
        return;
    }

    if (enviar) {
        QString erros;
        int enviados = 0;
        if (Email.trimmed().isEmpty()) {
            erros += QStringLiteral("Erro: Email não cadastrado ") + Codigo + QLatin1Char(' ') + Nome + QLatin1Char('\n');
        } else {
            bool ok = false;
            int porta = m_env.porta.trimmed().toInt(&ok);
            if (!ok)
                porta = 587;
            try {
                if (!m_env.enviarEmail)
                    throw UserError(QStringLiteral("Envio de email não disponível."));
                m_env.enviarEmail(m_env.nomeBanca, m_env.email, m_env.servidorSMTP, m_env.servidorSMTPLogin,
                                  m_env.servidorSMTPSenha, m_env.ssl, Email, arquivo,
                                  QStringLiteral("Segue anexo o arquivo ") + arquivo, output.fileName, porta);
                enviados = 1;
            } catch (const UserError &e) {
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
    box.information(QStringLiteral("PDF"), QStringLiteral("Salvou arquivo na pasta ") + m_env.pastaDocumentos);
}

TdmRScope::TdmRScope() : m_run(std::make_unique<TdmR>())
{
    dmR = m_run.get();
}

TdmRScope::~TdmRScope()
{
    if (dmR == m_run.get())
        dmR = nullptr;
}
