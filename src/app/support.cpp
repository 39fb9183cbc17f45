/*
 * Supplies what the help and support commands need: the support addresses from settings, the
 * support e-mail, the About text, the main window's caption, the start of a remote-support program
 * and the receipt-printer prompt. enviarSuporte runs the whole mail path. It queries the settings
 * row by supportShopColumns(), reads any clipboard text, composes the message with supportMessage
 * and sends it with dmA's mail settings. Any caught error text is wrapped by supportFailure.
 * enviarSuporte dereferences dmA directly, so it may run only once the data module exists.
 */
#include "app/support.h"

#include "common/email.h"
#include "common/error.h"
#include "common/formats.h"
#include "common/messages.h"
#include "common/registry.h"
#include "common/system.h"
#include "data/tdma/tdma.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

namespace velto {

SupportSettings SupportSettings::load()
{
    const RegistryKey settings(ProgramKey);
    SupportSettings s;
    // Each value falls back to the struct's default when its key is absent.
    s.email = settings.value(QStringLiteral("Suporte/Email"), s.email).toString();
    s.site = settings.value(QStringLiteral("Suporte/Site"), s.site).toString();
    return s;
}

const QStringList &supportShopColumns()
{
    // Matched by index to the labels in supportMessage, so both lists must keep the same order and
    // length (16).
    static const QStringList columns = {
        QStringLiteral("NOME_BANCA"), QStringLiteral("CONTATO"), QStringLiteral("ENDERECO"),
        QStringLiteral("NUMERO"),     QStringLiteral("COMPLEMENTO"), QStringLiteral("BAIRRO"),
        QStringLiteral("CIDADE"),     QStringLiteral("UF"),      QStringLiteral("CEP"),
        QStringLiteral("FONE1"),      QStringLiteral("FONE2"),   QStringLiteral("FONE3"),
        QStringLiteral("CNPJ"),       QStringLiteral("IE"),      QStringLiteral("EMAIL"),
        QStringLiteral("SITE")};
    return columns;
}

QString supportMessage(const QStringList &shop, QDate today, const QString &programVersion,
                       const QString &databaseVersion, const std::optional<QString> &clipboardText)
{
    static const QStringList labels = {
        QStringLiteral("Nome Banca: "), QStringLiteral("Contato: "), QStringLiteral("Endereço: "),
        QStringLiteral("Número: "),     QStringLiteral("Complemento: "), QStringLiteral("Bairro: "),
        QStringLiteral("Cidade: "),     QStringLiteral("UF: "),      QStringLiteral("CEP: "),
        QStringLiteral("Fone1: "),      QStringLiteral("Fone2: "),   QStringLiteral("Fone3: "),
        QStringLiteral("CNPJ: "),       QStringLiteral("IE: "),      QStringLiteral("Email: "),
        QStringLiteral("Site: ")};
    QStringList lines;
    for (qsizetype i = 0; i < labels.size(); ++i)
        lines.append(labels[i] + shop.value(i));
    lines.append(QStringLiteral("Data: ") + formatDate(today));
    lines.append(QStringLiteral("Versão Velto: ") + programVersion);
    lines.append(QStringLiteral("Versão Banco Dados: ") + databaseVersion);
    // A line of 44 dashes divides the shop's data from the clipboard text.
    lines.append(QString(44, u'-'));
    if (clipboardText)
        lines.append(*clipboardText);
    // The trailing CR LF ends the last line too; for example, the lines "a" and "b" become
    // "a\r\nb\r\n".
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString supportFailure(const QString &error)
{
    return error
           + QStringLiteral("\n\n1. Esta conectado a internet?"
                            "\n2. Configurou Servidor SMTP? (Arquivo/Configurar Sistema/Servidor SMTP)"
                            "\n3. Email do remetente é do mesmo servidor SMTP? (Arquivo/Configurar Sistema/Email)");
}

void enviarSuporte(const QString &recipient)
{
    QString sql = QStringLiteral("SELECT ") + supportShopColumns().join(QStringLiteral(", "))
                  + QStringLiteral(" FROM CONFIGURAR WHERE ID = 1");
    QStringList shop;
    {
        // The dataset is destroyed at the end of this block, before the mail is composed and sent.
        const std::unique_ptr<DataSet> cds = dmA->Pesquisar(sql);
        for (const QString &column : supportShopColumns())
            shop.append(cds->isEmpty() ? QString() : cds->fieldByName(column).asString());
    }
    std::optional<QString> clipboardText;
    // Only text is taken. With no clipboard data or non-text data, clipboardText stays empty and
    // the message ends at the dashed line.
    if (const QMimeData *data = QApplication::clipboard()->mimeData(); data && data->hasText())
        clipboardText = data->text();
    const QString message = supportMessage(shop, QDate::currentDate(), programVersion(),
                                           QString::number(dmA->VersaoBancoDados), clipboardText);
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard is destroyed when control leaves the try block, and that happens before a
        // catch handler runs. The failure message therefore appears with the normal cursor.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        // A throw from this check is reported like a failed send.
        dmA->VerificarSenhaSMTP();
        EnviarEmail(dmA->NomeBanca, dmA->Email, dmA->ServidorSMTP, dmA->ServidorSMTPLogin,
                    dmA->ServidorSMTPSenha, dmA->SSL, recipient, QStringLiteral("Suporte Velto"),
                    message, QString(), smtpPort(dmA->Porta));
    } catch (const Error &e) {
        messages().information(QStringLiteral("Email"), supportFailure(e.message()));
        return;
    } catch (const std::exception &e) {
        // Other exception types are not caught here. Neither is a failing query above the try,
        // which propagates to the caller.
        messages().information(QStringLiteral("Email"), supportFailure(QString::fromLocal8Bit(e.what())));
        return;
    }
    messages().information(QStringLiteral("Email"), QStringLiteral("Enviou email para o suporte."));
}

QString textoSobre()
{
    return QStringLiteral("Versão Velto: ") + programVersion()
           + QStringLiteral("\nVersão Banco Dados: ")
           + (dmA ? QString::number(dmA->VersaoBancoDados) : QString());
}

QString principalCaption()
{
    if (!dmA)
        return QStringLiteral("Velto");
    // The parts are joined by two spaces, and an empty part still keeps its separators.
    return QStringList{QStringLiteral("Velto"), dmA->NomeBanca, dmA->Servidor, dmA->BancoDados,
                       dmA->Usuario}
        .join(QStringLiteral("  "));
}

void startRemoteSupport(const QString &tool)
{
    // The tools' Linux programs, as their makers name them, beside ours.
    const QDir folder(QCoreApplication::applicationDirPath());
    // Tries the exact name first, then its lowercase form. The first executable file found is
    // started, and the loop stops there.
    for (const QString &name : {tool, tool.toLower()}) {
        const QFileInfo program(folder.filePath(name));
        if (program.isFile() && program.isExecutable()) {
            // The program is started without arguments, with our folder as its working directory,
            // and is not waited for.
            QProcess::startDetached(program.absoluteFilePath(), {}, folder.absolutePath());
            return;
        }
    }
}

QString receiptPrinterPrompt()
{
    const QString home = QDir::homePath();
    // The user's home folder is added as the last example destination.
    return QStringLiteral("Exemplo:\nLPT1\nLPT2\nLPT3\nCOM1\nCOM2\nCOM3\nUSB001\nUSB002\nUSB003\n"
                          "/dev/usb/lp0\n/dev/ttyUSB0\n/mnt/servidor/Impressora/Bobina.txt\n")
           + home + QStringLiteral("/Impressora/Bobina.txt\n\nImpressora Bobina: ");
}

} // namespace velto
