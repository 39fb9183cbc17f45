// An invoice import whose attachment is killed from another connection while it checks the
// file, while it posts the rows and while it writes them: a loss inside a transaction ends in
// the Portuguese lost-connection message with nothing written, and the same import run again
// afterwards attaches anew and writes every row; a loss between two transactions is mended
// by attaching again, and the import runs to its end.
#include "data/dataset/dataset.h"
#include "data/dataset/provider.h"
#include "data/firebird/connection.h"
#include "registerfixture.h"
#include "stock/distributor/distributorfile.h"
#include "stock/invoiceimport.h"

#include <QtTest>

using namespace velto;
using velto::test::RegisterFixture;

namespace {

const QString kLost = QStringLiteral("A conexão com o servidor caiu");

// A "Morvinta" file of `rows` lines, products 1..rows/2 registered, the rest new (27 fields).
QByteArray morvinta(int rows)
{
    QByteArray out = "R;cabecalho\r\n";
    for (int i = 1; i <= rows; ++i)
        out += "2;77;10;500;0;7891234567890;" + QByteArray::number(i) + ";0;REVISTA " + QByteArray::number(i) + ";"
               + QByteArray::number(i) + ";0;Capa;" + QByteArray::number(i) + ";10;0;0;5,90;25;01/12/2026;31/12/2026;T;;;1;"
               "Diversos;0;capa" + QByteArray::number(i) + "\r\n";
    return out;
}

} // namespace

class TestInvoiceImportLostConnection : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;
    std::unique_ptr<fb::Connection> m_killer;
    static constexpr int Rows = 40;

    TdmA &dm() { return m_fx->dm(); }
    int count(const char *table)
    {
        return m_killer->query(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).rows[0][0].toInt();
    }
    void kill()
    {
        m_killer->execute(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID"),
                          {dm().sqlcPrincipal.attachmentId()});
    }
    void stage()
    {
        invoiceimport::prepareStaging(dm().cdsImportar);
        distributor::ReadOptions options;
        options.beforeLine = [](int, const QString &) {};
        invoiceimport::stageRows(dm().cdsImportar,
                                 distributor::readInvoiceFile(distributor::Format::Morvinta, morvinta(Rows), options).rows);
    }
    // The whole import; `atCheck`/`atPost` run before the check or the post of each row.
    void importAll(const std::function<void(int)> &atCheck = {}, const std::function<void(int)> &atPost = {})
    {
        stage();
        int checked = 0, posted = 0;
        invoiceimport::VerificarImportacao(dm(), dm().cdsImportar, [&](const QString &) {
            if (atCheck)
                atCheck(checked++);
        });
        invoiceimport::GravarImportacao(dm(), dm().cdsImportar, QDate::currentDate(), [&](const QString &) {
            if (atPost)
                atPost(posted++);
        });
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<RegisterFixture>();
        m_fx->messages();
        dm().teclasModificadoras = [] { return Qt::KeyboardModifiers(); };
        m_killer = std::make_unique<fb::Connection>(m_fx->db().params());
        m_killer->execute(QStringLiteral("INSERT INTO FORNECEDOR (CODIGO, CODIGOF, NOME, TIPO_ARQUIVO) "
                                         "VALUES (10, 77, 'Distribuidora', 'Morvinta')"));
        m_killer->execute(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
            "INSERT INTO PRODUTO (CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID) "
            "VALUES (:I, :I, 'REVISTA ' || :I, (SELECT ID FROM FORNECEDOR WHERE CODIGO = 10), 1, 1, 1, 1); "
            "I = I + 1; END END").arg(Rows / 2));
    }

    void cleanup()
    {
        m_killer.reset();
        m_fx.reset();
    }

    void killedAtEachStage_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<int>("row");
        QTest::addRow("check") << "check" << 0;
        // the first row, the first new product (keys reserved then), the last row
        for (const int row : {0, Rows / 2, Rows - 1}) {
            QTest::addRow("post, row %d", row) << "post" << row;
            QTest::addRow("write, row %d", row) << "write" << row;
        }
    }

    void killedAtEachStage()
    {
        QFETCH(QString, stage);
        QFETCH(int, row);
        // the write's own hook is wrapped: the kill comes just before the row's invoice,
        // product and edition are written
        Provider &dsp = dm().provedor(dm().cdsNotaItem);
        const auto hook = dsp.beforeUpdateRecord;
        int written = 0;
        dsp.beforeUpdateRecord = [&](const UpdateRecord &r, fb::Transaction &t) {
            if (stage == QLatin1String("write") && written++ == row)
                kill();
            hook(r, t);
        };
        const auto killAt = [&](const char *which) {
            return [this, which, &stage, row](int at) {
                if (stage == QLatin1String(which) && at == row)
                    kill();
            };
        };
        QString message;
        try {
            importAll(killAt("check"), killAt("post"));
        } catch (const std::exception &e) {
            const auto *error = dynamic_cast<const Error *>(&e);
            message = error ? error->message() : QString::fromUtf8(e.what());
        }
        if (message.isEmpty()) {
            // the kill came between two transactions: the next one attached again and the
            // import went on to its end
            QCOMPARE(count("NOTA_ITEM"), Rows);
            return;
        }
        QVERIFY2(message.contains(kLost), qPrintable(message));
        QCOMPARE(count("NOTA") + count("EDICAO") + count("NOTA_ITEM"), 0);
        QCOMPARE(count("PRODUTO"), Rows / 2);
        QCOMPARE(dm().cdsNotaItem.changeCount(), 0);

        // the same import again: attached anew, every row written
        dsp.beforeUpdateRecord = hook;
        importAll();
        QCOMPARE(count("NOTA_ITEM"), Rows);
        QCOMPARE(count("EDICAO"), Rows);
        QCOMPARE(count("PRODUTO"), Rows);
        QCOMPARE(count("NOTA"), 1);
    }
};

QTEST_MAIN(TestInvoiceImportLostConnection)
#include "tst_invoiceimport_lostconnection.moc"
