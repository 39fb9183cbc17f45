#pragma once

// A report's pages read back as a person would get them: the ";"-separated file's lines and
// the text of a PDF (by pdftotext); and what the report dialogs' tests share (the shop, the
// roll's lines, OK pressed with the preview answering). Header-only, so only the report test
// programs pull in the reporting layer.

#include "data/tdma/tdma.h"
#include "reporting/reportenvironment.h"
#include "reporting/reportpreview.h"
#include "reporting/reportrenderers.h"
#include "reporting/shopidentity.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <QtTest>

namespace velto::test {

// Every line of the ";"-separated renderer's output, the empty ones closing each page included.
inline QStringList csvLines(const ReportDocument &doc)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    writeCsv(doc, b);
    return QString::fromLatin1(b.data()).split(QStringLiteral("\r\n"));
}

// The PDF's text laid out as on the page.
inline QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Lines as the roll writes them: Latin-1 here, each ended by CR LF.
inline QByteArray crlf(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += l.toLatin1() + "\r\n";
    return out;
}

// The reports read the shop's settings as the program has them read: the data module's
// fields as they stand when a run needs them.
inline void reportsReadTheDataModule()
{
    reportEnvironment().lerConfiguracao = [] {
        if (!dmA)
            return ReportSettings{};
        return ReportSettings{dmA->NomeBanca, dmA->PastaDocumentos, dmA->Email, dmA->ServidorSMTP,
                              dmA->ServidorSMTPLogin, dmA->ServidorSMTPSenha, dmA->SSL, dmA->Porta};
    };
}

// The shop of the report tests: every header line set, one message (the second).
inline ShopIdentity sampleShop()
{
    ShopIdentity s;
    s.endereco = QStringLiteral("Rua A");
    s.numero = QStringLiteral("10");
    s.bairro = QStringLiteral("Centro");
    s.cidade = QStringLiteral("Santos");
    s.uf = QStringLiteral("SP");
    s.cep = QStringLiteral("11010000");
    s.fone1 = QStringLiteral("1332345678");
    s.cnpj = QStringLiteral("12345678909");
    s.site = QStringLiteral("banca.com.br");
    s.email = QStringLiteral("banca@banca.com.br");
    s.mensagens = {QString(), QStringLiteral("Obrigado pela preferencia"), QString(), QString()};
    return s;
}

// Clicks `ok` with the preview answering: the report's lines as the ";"-separated file has
// them, each line's texts left to right (a blank cell is no text).
inline QStringList previewLines(QAbstractButton &ok)
{
    QStringList csv;
    QTimer::singleShot(100, [&] {
        auto *preview = qobject_cast<ReportPreview *>(QApplication::activeModalWidget());
        QVERIFY(preview);
        for (const QString &line : csvLines(preview->document()))
            csv << line.split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(';'));
        preview->reject();
    });
    ok.click();
    return csv;
}

} // namespace velto::test
