#pragma once

// The set-up the report dialogs' tests share: the register fixture over a fresh database
// holding the test's rows, the shop "Banca Central" of the sample settings with SYSDBA logged
// in, the reports going straight to the preview, PDFs into a temporary folder and the roll
// into a file there. Header-only, so only the report test programs pull in the reporting
// layer.

#include "common/network_settings.h"
#include "fakesmtpserver.h"
#include "registerfixture.h"
#include "reporting/bobina/bobinatxt.h"
#include "reporting/reportenvironment.h"
#include "reportreadback.h"

#include <QFile>
#include <QTemporaryDir>

namespace velto::test {

class ReportDialogFixture : public RegisterFixture
{
public:
    // `rows`: the isql script of the test's rows, ending in its COMMIT.
    explicit ReportDialogFixture(const char *rows)
    {
        db().isql(QString::fromLatin1(rows));
        dm().Usuario = QStringLiteral("SYSDBA");
        dm().NomeBanca = QStringLiteral("Banca Central");
        ReportEnvironment &env = reportEnvironment();
        env.configurarImpressao = false;   // straight to the preview
        reportsReadTheDataModule();
        env.lerLoja = [] { return sampleShop(); };
        dm().PastaDocumentos = m_folder.path() + QLatin1Char('/');
        BobinaTxt::saveDestination(rollFile());
    }

    // For each test case: fresh boxes, the report options off.
    void reset()
    {
        resetMessages();
        dm().LinhaSeparadora = false;
        dm().RetornarJanelaAnterior = false;
    }

    // The shop's mail goes to `server`, with a login, trusting its certificate.
    void mailThrough(const FakeSmtpServer &server)
    {
        NetworkSettings network = networkSettings();
        network.extraCaFile = server.caFile();
        setNetworkSettings(network);
        dm().Email = QStringLiteral("loja@banca.com.br");
        dm().ServidorSMTP = QStringLiteral("127.0.0.1");
        dm().Porta = QString::number(server.port());
        dm().ServidorSMTPLogin = QStringLiteral("login");
        dm().ServidorSMTPSenha = QStringLiteral("segredo");
    }

    // A file in the folder of the PDFs and the roll.
    QString file(const QString &name) const { return m_folder.filePath(name); }
    QString rollFile() const { return file(QStringLiteral("bobina.txt")); }

    // What the last roll wrote; empty when none was written.
    QByteArray rollWritten() const
    {
        QFile roll(rollFile());
        return roll.open(QIODevice::ReadOnly) ? roll.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_folder;
};

} // namespace velto::test
