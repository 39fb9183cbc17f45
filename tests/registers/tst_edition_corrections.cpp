// Hand corrections of an edition's quantities, typed in the edition register as SYSDBA while
// two tills sell the edition and another workstation corrects it too. A correction typed over
// a value that changed since it was read is refused with the conflict message: nothing of the
// apply is written, the row shows the database's values again, and the clerk types the
// correction over them. Other columns are written by key as ever. The database is read back.
#include "clerk.h"
#include "data/dataset/provider.h"
#include "data/firebird/connection.h"
#include "data/tdma/tabelas.h"
#include "framework/grid/tmdbgrid.h"
#include "registerfixture.h"
#include "registers/tfedicao.h"
#include "tills.h"

#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace velto;
using velto::test::Clerk;
using velto::test::RegisterFixture;
using velto::test::TillsSelling;

namespace {

// Editions 5 (sold by the tills) and 6 of one product, 100 and 40 copies delivered.
QString fixture()
{
    return QStringLiteral(
        "INSERT INTO FORNECEDOR (ID, CODIGO, CODIGOF, NOME, ATIVO) VALUES (10, 5, 505, 'ATIVA', 'S');\n"
        "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID,"
        " PRECO) VALUES (100, 12, 1200, 'REVISTA DOZE', 10, 1, 1, 1, 1, 7.5);\n"
        "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, EDICAO_CAPA, PRECO, LANCAMENTO, RECOLHIMENTO, REMESSA)"
        " VALUES (5, 5, 100, '10', 7.5, '2026-01-05', '2026-02-05', 100);\n"
        "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, EDICAO_CAPA, PRECO, LANCAMENTO, RECOLHIMENTO, REMESSA)"
        " VALUES (6, 6, 100, '11', 7.5, '2026-01-05', '2026-02-05', 40);\n"
        "COMMIT;\n");
}

const QString kConflict = QStringLiteral("Outra estação alterou este registro depois que ele foi lido:\n");

// Another workstation on the edition register: the register's own fields, read and written
// through a connection of its own.
class OtherWorkstation
{
public:
    explicit OtherWorkstation(const fb::ConnectionParams &login) : m_connection(login), m_provider(m_connection)
    {
        m_connection.attach();
        const dm::Tabela edicao = dm::tabelaEdicao();
        dm::definirCampos(m_rows, edicao.campos);
        m_provider.setSql(edicao.selecao + QStringLiteral("WHERE E.ID = :ID"));
    }

    // Reads edition `id` and adds `copies` to what it shows as delivered; true when written.
    bool addToRemessa(int id, int copies)
    {
        m_provider.setParam(QStringLiteral("ID"), id);
        m_provider.open(m_rows);
        Field &remessa = m_rows.fieldByName(QStringLiteral("REMESSA"));
        m_rows.edit();
        remessa.setValue(remessa.asInteger() + copies);
        m_rows.post();
        return m_provider.apply(m_rows) == 0;
    }

private:
    fb::Connection m_connection;
    Provider m_provider;
    DataSet m_rows;
};

} // namespace

class TestEditionCorrections : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;

    int stored(const char *column, int id)
    {
        return m_fx->scalar(QStringLiteral("SELECT %1 FROM EDICAO WHERE ID = %2").arg(QLatin1String(column)).arg(id)).toInt();
    }
    // The copies the sale rows of edition `id` hold.
    int sold(int id)
    {
        return m_fx->scalar(QStringLiteral("SELECT COALESCE(SUM(QUANTIDADE), 0) FROM MOVIMENTO WHERE EDICAO_ID = %1")
                                .arg(id))
            .toInt();
    }
    // What VENDA of edition `id` holds beyond its sale rows: the hand corrections written.
    int beyondSales(int id) { return stored("VENDA", id) - sold(id); }
    static int shown(TfEdicao &w, const char *edit)
    {
        return w.control<QLineEdit>(QLatin1String(edit))->text().toInt();
    }

    // The clerk searches editions `from` to `to` by their codes: what the window shows was
    // read now.
    static void search(TfEdicao &w, int from, int to)
    {
        Clerk::press(Qt::Key_P, Qt::AltModifier);   // "&Pesquisa"
        Clerk::click(w.control(QStringLiteral("eEdicaoCodigoDe")));
        Clerk::retype(QString::number(from));
        Clerk::click(w.control(QStringLiteral("eEdicaoCodigoAte")));
        Clerk::retype(QString::number(to));
        Clerk::press(Qt::Key_S, Qt::AltModifier);   // "Pe&squisar"
    }
    // One edition searched and its form shown.
    static void openEdition(TfEdicao &w, int code)
    {
        search(w, code, code);
        Clerk::press(Qt::Key_F, Qt::AltModifier);   // "&Formulário"
    }
    // Alt and the letter of a field's label, the value typed over it, and Alt+A ("&Aplicar").
    static void correct(TfEdicao &w, Qt::Key letter, const char *edit, const QString &value)
    {
        Clerk::press(letter, Qt::AltModifier);
        QCOMPARE(Clerk::focused(), w.control(QLatin1String(edit)));
        Clerk::retype(value);
        Clerk::press(Qt::Key_A, Qt::AltModifier);
    }
    // A click on the grid's cell of `field` in the row of edition `code`, the text typed into
    // it and Enter.
    static void typeInCell(TfEdicao &w, int code, const char *field, const QString &text)
    {
        DataSet &cds = *w.dsCadastro();
        const int codigo = cds.fieldByName(QStringLiteral("CODIGO")).index();
        int row = -1;
        for (int i = 0; i < cds.rowCount(); ++i)
            if (cds.valueAt(i, codigo).toInt() == code)
                row = i;
        TMDBGrid *grid = w.dbgCadastro;
        Clerk::clickCell(grid, row, grid->horizontalHeader()->logicalIndex(grid->positionOfField(QLatin1String(field))));
        Clerk::type(text);
        Clerk::press(Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<RegisterFixture>();
        m_fx->db().isql(fixture());
    }
    void cleanupTestCase() { m_fx.reset(); }
    void init()
    {
        m_fx->resetMessages();
        m_fx->dm().Usuario = QStringLiteral("SYSDBA");
    }
    void cleanup()
    {
        DataSet &cds = m_fx->dm().cdsEdicao;
        if (cds.isActive())
            cds.cancelUpdates();
    }

    // Ten times the clerk reads the edition, the tills sell some copies, and the clerk types
    // the sold copies shown plus one: each time refused, the form showing what the tills
    // sold; VENDA still holds every sale row.
    void tillSalesSurviveACorrectionOfVenda()
    {
        const int corrected = beyondSales(5);
        TillsSelling tills(m_fx->db().params(), 2, {5});
        QVERIFY(tills.waitForSales(5));
        TfEdicao w;
        QVERIFY(Clerk::bringUp(&w));
        constexpr int rounds = 10;
        int written = 0, refused = 0;
        for (int round = 0; round < rounds; ++round) {
            openEdition(w, 5);
            const int read = shown(w, "dbeVenda");
            QVERIFY(tills.waitForSales(3));
            const qsizetype before = m_fx->errors().size();
            correct(w, Qt::Key_D, "dbeVenda", QString::number(read + 1));   // "Ven&da"
            if (m_fx->errors().size() == before) {
                ++written;
                continue;
            }
            ++refused;
            const QString said = m_fx->errors().last();
            QVERIFY2(said.startsWith(kConflict + QStringLiteral("Venda: era %1, agora é ").arg(read)), qPrintable(said));
            QVERIFY2(said.endsWith(QStringLiteral("Nada foi gravado. O registro foi lido de novo: confira e digite "
                                                  "a correção outra vez.")),
                     qPrintable(said));
            // the form shows what the tills sold, nothing pending
            QVERIFY(shown(w, "dbeVenda") > read);
            QVERIFY(!w.hasPendingChanges());
        }
        tills.stop();
        QVERIFY2(tills.failures().isEmpty(), qPrintable(tills.failures().join(u'\n')));
        const int wiped = corrected + written - beyondSales(5);
        qInfo("VENDA corrected on the value shown + 1 beside 2 tills, %d rounds: %d written, %d refused, "
              "%d till sales wiped (%d sold)",
              rounds, written, refused, wiped, tills.salesOf(5));
        QCOMPARE(wiped, 0);
        QCOMPARE(refused, rounds);
    }

    // Two workstations add to REMESSA from the same value shown while the tills sell: the one
    // that applies second is refused and sees the first one's copies; nothing of it is written.
    void secondOfTwoWorkstationsIsRefused()
    {
        const int corrected = beyondSales(5);
        TillsSelling tills(m_fx->db().params(), 2, {5});
        QVERIFY(tills.waitForSales(5));
        OtherWorkstation other(m_fx->db().params());
        TfEdicao w;
        QVERIFY(Clerk::bringUp(&w));
        constexpr int rounds = 10;
        int lost = 0, refused = 0;
        for (int round = 0; round < rounds; ++round) {
            openEdition(w, 5);
            const int read = shown(w, "dbeRemessa");
            QVERIFY(other.addToRemessa(5, 2));
            const qsizetype before = m_fx->errors().size();
            correct(w, Qt::Key_M, "dbeRemessa", QString::number(read + 3));   // "Re&messa"
            const int now = stored("REMESSA", 5);
            if (now != read + 2)
                ++lost;
            if (m_fx->errors().size() == before)
                continue;
            ++refused;
            QCOMPARE(m_fx->errors().last(),
                     kConflict + QStringLiteral("Remessa: era %1, agora é %2.\nNada foi gravado. O registro foi lido "
                                                "de novo: confira e digite a correção outra vez.")
                                     .arg(read)
                                     .arg(read + 2));
            QCOMPARE(shown(w, "dbeRemessa"), read + 2);
            QVERIFY(!w.hasPendingChanges());
        }
        tills.stop();
        qInfo("REMESSA added to from one value shown by two workstations beside 2 tills, %d rounds: the first's "
              "change lost %d times, the second refused %d times",
              rounds, lost, refused);
        QCOMPARE(lost, 0);
        QCOMPARE(refused, rounds);
        QCOMPARE(beyondSales(5), corrected);
    }

    // A change of the price beside the tills is written by key, and the form shows the sold
    // copies as stored now.
    void otherColumnsAreWrittenBesideTills()
    {
        const int corrected = beyondSales(5);
        TillsSelling tills(m_fx->db().params(), 2, {5});
        QVERIFY(tills.waitForSales(5));
        TfEdicao w;
        QVERIFY(Clerk::bringUp(&w));
        openEdition(w, 5);
        const int read = shown(w, "dbeVenda");
        QVERIFY(tills.waitForSales(3));
        Clerk::press(Qt::Key_O, Qt::AltModifier);   // "Preç&o"
        QCOMPARE(Clerk::focused(), w.control(QStringLiteral("dbePreco")));
        Clerk::retype(QStringLiteral("9,90"));
        Clerk::click(w.bAplicar);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join(u'\n')));
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT CAST(PRECO AS VARCHAR(20)) FROM EDICAO WHERE ID = 5")).toString(),
                 QStringLiteral("9.9000"));
        QVERIFY(shown(w, "dbeVenda") > read);
        tills.stop();
        QCOMPARE(beyondSales(5), corrected);
        m_fx->exec(QStringLiteral("UPDATE EDICAO SET PRECO = 7.5 WHERE ID = 5"));
    }

    // Typed in the list: a note on edition 6, a note and copies on edition 5, whose copies
    // another workstation changes first. Refused: nothing written, edition 5 shows the
    // database's copies with its note still typed, edition 6's note still pending; the
    // copies typed again over what is shown, everything is written.
    void refusedRowIsReadAgainAndTheRestStaysPending()
    {
        OtherWorkstation other(m_fx->db().params());
        TfEdicao w;
        QVERIFY(Clerk::bringUp(&w));
        search(w, 5, 6);
        Clerk::press(Qt::Key_L, Qt::AltModifier);   // "&Lista"
        DataSet &cds = *w.dsCadastro();
        QVERIFY(cds.locate(QStringLiteral("CODIGO"), {5}));
        const int read = int(cds.fieldByName(QStringLiteral("REMESSA")).asInteger());
        typeInCell(w, 6, "OBSERVACAO", QStringLiteral("conferida"));
        typeInCell(w, 5, "OBSERVACAO", QStringLiteral("recontada"));
        typeInCell(w, 5, "REMESSA", QString::number(read + 3));
        QVERIFY(other.addToRemessa(5, 2));
        Clerk::press(Qt::Key_A, Qt::AltModifier);
        QCOMPARE(m_fx->errors().size(), 1);
        QVERIFY2(m_fx->errors().first().startsWith(kConflict), qPrintable(m_fx->errors().first()));
        QCOMPARE(stored("REMESSA", 5), read + 2);
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT COUNT(*) FROM EDICAO WHERE OBSERVACAO IS NOT NULL")).toInt(), 0);
        QVERIFY(w.hasPendingChanges());
        QVERIFY(cds.locate(QStringLiteral("CODIGO"), {5}));
        QCOMPARE(cds.fieldByName(QStringLiteral("REMESSA")).asInteger(), read + 2);
        QCOMPARE(cds.fieldByName(QStringLiteral("OBSERVACAO")).asString(), QStringLiteral("recontada"));
        QVERIFY(cds.locate(QStringLiteral("CODIGO"), {6}));
        QCOMPARE(cds.fieldByName(QStringLiteral("OBSERVACAO")).asString(), QStringLiteral("conferida"));

        typeInCell(w, 5, "REMESSA", QString::number(read + 2 + 3));
        Clerk::press(Qt::Key_A, Qt::AltModifier);
        QVERIFY2(m_fx->errors().size() == 1, qPrintable(m_fx->errors().join(u'\n')));
        QVERIFY(!w.hasPendingChanges());
        QCOMPARE(stored("REMESSA", 5), read + 5);
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT LIST(ID || ':' || OBSERVACAO) FROM (SELECT ID, OBSERVACAO FROM EDICAO"
                                                 " WHERE ID IN (5, 6) ORDER BY ID)")).toString(),
                 QStringLiteral("5:recontada,6:conferida"));
        m_fx->exec(QStringLiteral("UPDATE EDICAO SET OBSERVACAO = NULL"));
    }

    // Fifty editions, 47 of them sold by two tills since the clerk read them: VENDA typed in
    // the first row and filled down the column (Ctrl+Alt and a click on its title), then
    // "Aplicar". One box names the 47 refused rows (the first five with what they held and
    // hold), nothing is written, every one of them shows what the tills sold and the three
    // unsold stay pending; with the tills stopped, "Aplicar" writes those three.
    void columnFillOverStaleRowsIsRefusedInOneApply()
    {
        constexpr int first = 201, sold = 47, last = 250;
        m_fx->exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = %1; BEGIN WHILE (I <= %2) DO BEGIN "
                                  "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, EDICAO_CAPA, PRECO, LANCAMENTO, "
                                  "RECOLHIMENTO, REMESSA) VALUES (:I, :I, 100, :I, 7.5, '2026-01-05', '2026-02-05', 100); "
                                  "I = I + 1; END END")
                       .arg(first)
                       .arg(last));
        QList<int> tillEditions;
        for (int id = first; id < first + sold; ++id)
            tillEditions << id;
        TillsSelling tills(m_fx->db().params(), 2, tillEditions);
        QVERIFY(tills.waitForSales(5));
        TfEdicao w;
        QVERIFY(Clerk::bringUp(&w));
        search(w, first, last);
        Clerk::press(Qt::Key_L, Qt::AltModifier);   // "&Lista"
        DataSet &cds = *w.dsCadastro();
        QCOMPARE(cds.rowCount(), last - first + 1);
        const int codigo = cds.fieldByName(QStringLiteral("CODIGO")).index();
        const int venda = cds.fieldByName(QStringLiteral("VENDA")).index();
        QList<int> codes;   // in the order the rows are read, the order they are filled
        QHash<int, int> read;
        for (int i = 0; i < cds.rowCount(); ++i) {
            codes << cds.valueAt(i, codigo).toInt();
            read.insert(codes.last(), cds.valueAt(i, venda).toInt());
        }
        // every edition the tills sell has sold since the clerk read it
        const auto allSoldSinceRead = [&] {
            for (const int id : std::as_const(tillEditions))
                if (stored("VENDA", id) == read.value(id))
                    return false;
            return true;
        };
        QVERIFY(QTest::qWaitFor(allSoldSinceRead, 60000));

        typeInCell(w, codes.first(), "VENDA", QStringLiteral("999"));
        QHeaderView *titles = w.dbgCadastro->horizontalHeader();
        const int column = titles->logicalIndex(w.dbgCadastro->positionOfField(QStringLiteral("VENDA")));
        m_fx->messages().answers = {Messages::Ok};   // "Alterar a coluna Venda = 999 em todas as linhas."
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier,
                          QPoint(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2,
                                 titles->height() / 2));
        Clerk::settle();
        QCOMPARE(m_fx->messages().shown.size(), 1);
        QCOMPARE(cds.changeCount(), last - first + 1);
        Clerk::press(Qt::Key_A, Qt::AltModifier);   // "&Aplicar"

        QCOMPARE(m_fx->messages().shown.size(), 2);
        QCOMPARE(m_fx->errors().size(), 1);
        // the first five refused in the order filled, each with what it held and holds now
        QString expected = QStringLiteral("Outra estação alterou %1 registros depois que eles foram lidos:").arg(sold);
        int listed = 0;
        for (const int code : std::as_const(codes)) {
            if (!tillEditions.contains(code) || listed == 5)
                continue;
            QVERIFY(cds.locate(QStringLiteral("CODIGO"), {code}));
            expected += QStringLiteral("\nCódigo %1 — Venda: era %2, agora é %3.")
                            .arg(code)
                            .arg(read.value(code))
                            .arg(cds.fieldByName(QStringLiteral("VENDA")).asInteger());
            ++listed;
        }
        expected += QStringLiteral("\ne mais %1.\nNada foi gravado. Os registros foram lidos de novo: confira e digite as "
                                   "correções outra vez.")
                        .arg(sold - 5);
        QCOMPARE(m_fx->errors().first(), expected);
        tills.stop();
        QVERIFY2(tills.failures().isEmpty(), qPrintable(tills.failures().join(u'\n')));
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT COUNT(*) FROM EDICAO WHERE VENDA = 999")).toInt(), 0);
        // the refused rows read again, no longer changed; the unsold ones still filled
        for (const int code : std::as_const(codes)) {
            QVERIFY(cds.locate(QStringLiteral("CODIGO"), {code}));
            const int shownNow = int(cds.fieldByName(QStringLiteral("VENDA")).asInteger());
            if (tillEditions.contains(code)) {
                QCOMPARE(cds.rowState(), RowState::Unchanged);
                QVERIFY2(shownNow > read.value(code) && shownNow <= stored("VENDA", code),
                         qPrintable(QStringLiteral("%1: read %2, shown %3").arg(code).arg(read.value(code)).arg(shownNow)));
            } else {
                QCOMPARE(cds.rowState(), RowState::Modified);
                QCOMPARE(shownNow, 999);
            }
        }

        Clerk::click(w.bAplicar);
        QCOMPARE(m_fx->messages().shown.size(), 2);
        QVERIFY(!w.hasPendingChanges());
        for (int id = first; id <= last; ++id) {
            if (tillEditions.contains(id))
                QCOMPARE(beyondSales(id), 0);   // VENDA holds the tills' sales, no more
            else
                QCOMPARE(stored("VENDA", id), 999);
        }
    }
};

QTEST_MAIN(TestEditionCorrections)
#include "tst_edition_corrections.moc"
