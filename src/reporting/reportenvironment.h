#pragma once

#include "common/email.h"
#include "reporting/shopidentity.h"

#include <QMarginsF>
#include <QString>

#include <functional>

namespace velto {

// The sending routine the PDF creation mails through: sender name and address, server,
// login, password, TLS choice, recipients, subject, message, attachment, port. Throws on
// any failure, with the text to report.
using SendMail = std::function<void(const QString &nomeRemetente, const QString &emailRemetente,
                                    const QString &servidor, const QString &usuario,
                                    const QString &senha, const QString &ssl,
                                    const QString &destinatarios, const QString &assunto,
                                    const QString &mensagem, const QString &anexo, int porta)>;

// The shop's settings a report uses: the name in its header and as the mails' sender, the
// folder of its PDF files and the mail account.
struct ReportSettings
{
    QString nomeBanca;
    QString pastaDocumentos;            // PDF folder, ending with a separator
    QString email, servidorSMTP, servidorSMTPLogin, servidorSMTPSenha, ssl, porta;
};

// What the reports take from the data module and the workstation. The program fills it at
// start; every run reads it when it is created, and reads the shop's settings through it when
// it needs them, from the data module's one current copy, so a setting saved counts at once.
struct ReportEnvironment
{
    QString fonteNome = QStringLiteral("Arial");
    int fonteTamanho = 9;
    bool configurarImpressao = false;   // show "Opções de Saída" before a run
    QString impressora;                 // printer chosen in the printer setup; empty: the default

    std::function<ReportSettings()> lerConfiguracao;   // the settings as they stand now
    std::function<ShopIdentity()> lerLoja;     // the settings row; empty texts when missing
    std::function<void()> primeiroRegistro;    // the report's working set back to its first row
    SendMail enviarEmail = EnviarEmail;

    // The settings now; empty texts while nothing reads them.
    ReportSettings configuracao() const { return lerConfiguracao ? lerConfiguracao() : ReportSettings{}; }
};

ReportEnvironment &reportEnvironment();

// Dot-matrix printers are told apart by a per-workstation setting ("Impressora/Matricial"
// in the program's settings), off unless the user turns it on.
bool dotMatrixPrinter();
void setDotMatrixPrinter(bool on);

// The unprintable area of the current printer in millimetres (zero when there is none).
QMarginsF printerUnprintableArea();

// A top or bottom margin adapted to the printer: at least 5 mm, more where it cannot print.
double adaptedMargin(double unprintableMm);

} // namespace velto
