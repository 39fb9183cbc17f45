// A register window's Exportar and Importar against a real database: the save and open
// dialogs, the preview TfImportar with its bad lines, confirming, cancelling, a row the
// register refuses, and the rows written only by Aplicar.
#include "clerk.h"
#include "data/cadastro/importacao.h"
#include "data/dataset/datapacket.h"
#include "data/dataset/dataset.h"
#include "data/firebird/connection.h"
#include "data/tdma/tdma.h"
#include "framework/grid/tmdbgrid.h"
#include "framework/tfcadastro.h"
#include "framework/tfimportar.h"
#include "scriptedmessages.h"
#include "testdatabase.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace velto;
using velto::test::Clerk;
using velto::test::ScriptedMessages;
using velto::test::TestDatabase;

namespace {

// Reads dmA's data set and query text when each window is built in init, after the data module has
// connected. SelectPesquisa is SelectTodos with a WHERE on CODIGO appended.
RegisterDefinition fornecedor()
{
    RegisterDefinition d;
    d.table = QStringLiteral("FORNECEDOR");
    d.caption = QStringLiteral("Fornecedor");
    d.dataSet = &dmA->cdsFornecedor;
    d.SelectNenhum = dmA->sqldsFornecedor.sql();
    d.SelectTodos = dmA->sqldsFornecedor.selecao;
    d.SelectPesquisa = d.SelectTodos + QStringLiteral("WHERE CODIGO = :CODIGO");
    return d;
}

class TfFornecedorTeste : public TfCadastro
{
public:
    TfFornecedorTeste() : TfCadastro(nullptr, fornecedor()) {}
};

// Runs `passo` at every turn of the event loop (modal loops included) until it says done.
void quando(std::function<bool()> passo)
{
    // The timer has no parent and is freed by deleteLater once passo returns true. It fires in
    // whatever event loop is running, including the ones of modal dialogs and of the preview.
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, passo] {
        if (passo())
            timer->deleteLater();
    });
    timer->start();
}

// Returns the first visible top-level TfImportar, or null. Hidden instances are skipped, so a
// closed preview is not found again.
TfImportar *preview()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<TfImportar *>(w); p && p->isVisible())
            return p;
    return nullptr;
}

// Watches for the dialog to show, sets the filter if one is given, points the dialog at the file's
// folder, types the name, and accepts only once selectedFiles() reports the wanted path.
void escolher(QFileDialog *dialogo, const QString &arquivo, const QString &filtro = QString())
{
    quando([=] {
        if (!dialogo->isVisible())
            return false;
        if (!filtro.isEmpty())
            dialogo->selectNameFilter(filtro);
        // the dialog takes a typed path over once it has read the folder
        // typed into the file name box, as the user does
        if (dialogo->selectedFiles().value(0) != arquivo) {
            const QFileInfo info(arquivo);
            dialogo->setDirectory(info.absolutePath());
            if (auto *nome = dialogo->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                nome->setText(info.fileName());
            // Returning false lets the next tick check selectedFiles() again, after the dialog has
            // read the folder.
            return false;
        }
        // what the dialog hands back once the user picked the file (its own checks of the
        // typed name are Qt's business, and may ask a question of their own)
        static_cast<QDialog *>(dialogo)->done(QDialog::Accepted);
        return true;
    });
}

void gravar(const QString &path, const QByteArray &bytes)
{
    // QFile closes on destruction, so the bytes are on disk when gravar returns.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestTfCadastroArquivos : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TdmA> m_dm;
    // Records every box shown and answers them from its queue. It is recreated in each init, so
    // counts start at zero.
    std::unique_ptr<ScriptedMessages> m_caixas;
    std::unique_ptr<TfFornecedorTeste> m_janela;
    QTemporaryDir m_dir;

    // Gives the first column of the first row, or an invalid QVariant when there are no rows,
    // which toInt() turns into 0.
    QVariant escalar(const QString &sql)
    {
        const fb::QueryResult r = m_dm->sqlcPrincipal.query(sql);
        return r.rows.isEmpty() ? QVariant() : r.rows.first().first();
    }

    DataSet &cds() { return m_dm->cdsFornecedor; }

    // Header, two good lines, a line with a date that is none.
    QString arquivoComLinhaRuim()
    {
        const QString path = m_dir.filePath("entrada.csv");
        QStringList linhas{"cabeçalho"};
        for (const char *nome : {"Ótica São Luís", "Banca Zé", "Data Ruim"}) {
            QStringList valores;
            for (int i = 0; i < cds().fieldCount(); ++i) {
                const QString n = cds().field(i).name();
                QString v = n == "NOME" ? QString::fromUtf8(nome)
                          : n == "UF" ? "RJ" : n == "ATIVO" ? "S" : n == "TIPO_ARQUIVO" ? "SIC"
                          : n == "CADASTRO" || n == "PAGAMENTO" ? "01/02/2026" : n == "DESCONTO" ? "2,5" : "";
                if (n == "CADASTRO" && QByteArray(nome) == "Data Ruim")
                    v = "32/01/2026";
                valores << v;
            }
            linhas << valores.join(';') + ';';
        }
        QByteArray bytes;
        for (const QString &l : linhas)
            bytes += l.toLatin1() + "\r\n";   // Latin-1 holds these accents as Windows-1252 does
        gravar(path, bytes);
        return path;
    }

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>();
        // The one supplier present before each test, with ID 100.
        m_db->isql("INSERT INTO FORNECEDOR (ID, NOME) VALUES (100, 'Distribuidora');\nCOMMIT;\n");
    }

    void cleanupTestCase() { m_db.reset(); }

    void init()
    {
        m_dm = std::make_unique<TdmA>();
        m_db->fillLogin(*m_dm);
        m_dm->Conectar();
        m_caixas = std::make_unique<ScriptedMessages>();
        // Limits the data set to ID 100, so it starts each test with one record and no changes.
        m_dm->provedor(cds()).setSql(m_dm->sqldsFornecedor.selecao + "WHERE ID = 100");
        m_dm->Abrir(cds());
        m_janela = std::make_unique<TfFornecedorTeste>();
        m_janela->show();
    }

    void cleanup()
    {
        // Pending changes are dropped first, then the window, then the data module the window's
        // data set belongs to.
        cds().cancelUpdates();
        m_janela.reset();
        m_dm.reset();
        m_caixas.reset();
    }

    void exportarXmlPeloDialogoMantemPendencias()
    {
        cds().edit();
        cds().fieldByName("NOME").setEditText("Distribuidora Ação");
        const QString semExtensao = m_dir.filePath("fornecedores");
        // The path has no extension; the chosen XML filter is expected to add ".xml".
        escolher(m_janela->sdCadastro, semExtensao, "XML (*.xml)");
        m_janela->aExportar->trigger();
        QVERIFY(QFile::exists(semExtensao + ".xml"));
        // Exporting does not apply or drop the pending edit, and the XML file still carries the
        // edited name.
        QCOMPARE(cds().changeCount(), 1);
        DataSet lido;
        loadDataPacket(lido, semExtensao + ".xml");
        QCOMPARE(lido.fieldByName("NOME").asString(), QString("Distribuidora Ação"));
    }

    void importarMostraLinhasRuinsEGravaAsBoasSoComAplicar()
    {
        const QString arquivo = arquivoComLinhaRuim();
        const int antes = escalar("SELECT COUNT(*) FROM FORNECEDOR").toInt();
        escolher(m_janela->odCadastro, arquivo);
        QStringList legendas;
        bool vermelho = false;
        int linhas = 0, ruins = 0;
        // The single answer is for the box reporting the bad lines.
        m_caixas->answers << Messages::Ok;   // import the rows without an error
        quando([&] {
            TfImportar *p = preview();
            if (!p)
                return false;
            legendas << m_janela->windowTitle() << p->windowTitle();
            linhas = p->dataSet()->recordCount();
            ruins = importacao::linhasComErro(*p->dataSet());
            QAbstractItemModel *modelo = p->dbgImportar->model();
            // Row 2 is the bad-date line. Its colours are compared with row 0's, so either a
            // foreground or a background difference counts as marked.
            vermelho = modelo->data(modelo->index(2, 0), Qt::ForegroundRole)
                       != modelo->data(modelo->index(0, 0), Qt::ForegroundRole)
                    || modelo->data(modelo->index(2, 0), Qt::BackgroundRole)
                       != modelo->data(modelo->index(0, 0), Qt::BackgroundRole);
            p->bOK->click();
            return true;
        });
        // Runs the open dialog and then the preview modally; the two quando steps act inside those
        // loops.
        m_janela->aImportar->trigger();

        QCOMPARE(linhas, 3);
        QCOMPARE(ruins, 1);
        QCOMPARE(legendas, (QStringList{"Fornecedor", "Importar"}));
        QVERIFY(vermelho);
        QCOMPARE(m_caixas->shown.size(), 1);
        QVERIFY(m_caixas->shown[0].text.startsWith("1 linha(s) com erro"));
        QVERIFY(!m_dm->cdsImportar.isActive());
        // Only the two good lines are appended: 1 + 2 = 3 records with 2 pending changes, and the
        // database count is unchanged until Aplicar.
        QCOMPARE(cds().recordCount(), 3);
        QCOMPARE(cds().changeCount(), 2);
        QCOMPARE(escalar("SELECT COUNT(*) FROM FORNECEDOR").toInt(), antes);

        // Refreshes the actions so aAplicar reflects the pending changes before it is triggered.
        m_janela->updateActions();
        m_janela->aAplicar->trigger();
        QCOMPARE(m_caixas->shown.size(), 1);
        QCOMPARE(cds().changeCount(), 0);
        QCOMPARE(escalar("SELECT COUNT(*) FROM FORNECEDOR").toInt(), antes + 2);
        // Both rows came in with UF RJ, a discount of 2.5 from "2,5", and the date 2026-02-01 from
        // "01/02/2026".
        QCOMPARE(escalar("SELECT COUNT(*) FROM FORNECEDOR WHERE UF = 'RJ' AND DESCONTO = 2.5 AND "
                         "TIPO_ARQUIVO = 'SIC' AND CADASTRO = '2026-02-01'").toInt(), 2);
    }

    // Cancelar clicked, or Escape as in a dialog; in a cell being typed the first Escape takes
    // the cell back and the next one cancels.
    void cancelarNaoMudaNada_data()
    {
        QTest::addColumn<bool>("celula");         // a name typed into the first row's cell first
        QTest::addColumn<QList<int>>("teclas");   // none: Cancelar clicked
        QTest::newRow("Cancelar") << false << QList<int>{};
        QTest::newRow("Esc") << false << QList<int>{Qt::Key_Escape};
        QTest::newRow("Esc numa célula digitada") << true << QList<int>{Qt::Key_Escape, Qt::Key_Escape};
    }

    void cancelarNaoMudaNada()
    {
        QFETCH(bool, celula);
        QFETCH(QList<int>, teclas);
        escolher(m_janela->odCadastro, arquivoComLinhaRuim());
        bool ficouAberta = false;
        bool digitando = false;
        quando([&] {
            TfImportar *p = preview();
            // Waits until the preview is the active window, so the clicks and keys reach it.
            if (!p || QApplication::activeWindow() != p)
                return false;
            if (celula) {
                Clerk::clickCell(p->dbgImportar, 0, p->dataSet()->fieldByName("NOME").index());
                Clerk::type(QStringLiteral("Outro Nome"));
                // True only when a cell editor has the focus, which shows the typed name is still
                // in the cell.
                digitando = qobject_cast<QLineEdit *>(Clerk::focused()) != nullptr;
            }
            if (teclas.isEmpty())
                Clerk::click(p->bCancelar);
            for (int tecla : std::as_const(teclas))
                Clerk::press(tecla);
            // If the keys did not close the preview, Cancelar is clicked so trigger() returns, and
            // the QVERIFY below then fails.
            ficouAberta = p->isVisible();
            if (ficouAberta)
                p->bCancelar->click();
            return true;
        });
        m_janela->aImportar->trigger();
        QCOMPARE(digitando, celula);
        QVERIFY(!ficouAberta);
        QCOMPARE(cds().changeCount(), 0);
        QCOMPARE(cds().recordCount(), 1);
        // Cancelling appends nothing and shows no box, not even the bad-lines report.
        QVERIFY(m_caixas->shown.isEmpty());
    }

    // The register's own text rule refuses a CNPJ: nothing is appended, the preview stays
    // open with the row marked; once the user deletes it, OK takes the rest.
    void linhaRecusadaMantemAPreviaAberta()
    {
        const QString path = arquivoComLinhaRuim();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        // the second line's CNPJ (after NOME, CONTATO, address, UF, CEP and phones)
        QList<QByteArray> linhas = bytes.split('\n');
        QList<QByteArray> pedacos = linhas[2].split(';');
        pedacos[cds().fieldByName("CNPJ").index()] = "11111111111";
        linhas[2] = pedacos.join(';');
        gravar(path, linhas.join('\n'));

        escolher(m_janela->odCadastro, path);
        // Two Ok answers: one for the bad-lines box, one for the refusal.
        m_caixas->answers << Messages::Ok << Messages::Ok;
        int passo = 0;
        bool aberta = false;
        int comErro = 0, pendentes = -1;
        QString motivo;
        quando([&] {
            TfImportar *p = preview();
            if (!p)
                return false;
            DataSet &s = *p->dataSet();
            // First tick: OK is refused, the state is recorded, and the refused row (LINHA 3) is
            // deleted. Returning false lets the next tick press OK on the remaining rows.
            if (passo++ == 0) {
                p->bOK->click();   // refused: the box is shown, the preview stays
                aberta = p->isVisible();
                pendentes = cds().changeCount();
                comErro = importacao::linhasComErro(s);
                if (s.locate("LINHA", {3})) {
                    motivo = s.fieldByName("ERRO").asString();
                    s.deleteRecord();
                }
                return false;
            }
            p->bOK->click();
            return true;
        });
        m_janela->aImportar->trigger();
        QVERIFY(aberta);
        // The refusal appends nothing at all, not even the rows that would pass.
        QCOMPARE(pendentes, 0);
        // Two marked lines: the bad date and the refused CNPJ.
        QCOMPARE(comErro, 2);
        QCOMPARE(motivo, QString("CPF inválido"));
        QStringList textos;
        for (const auto &m : m_caixas->shown)
            textos << m.text;
        QCOMPARE(textos.size(), 3);
        QVERIFY(textos[0].startsWith("1 linha(s) com erro"));
        QCOMPARE(textos[1], QString("Linha 3: CPF inválido"));
        // Only Ótica is appended. The bad-date line is left out and the Banca Zé line was deleted,
        // so the last record is Ótica.
        QCOMPARE(cds().changeCount(), 1);
        cds().last();
        QCOMPARE(cds().fieldByName("NOME").asString(), QString("Ótica São Luís"));
    }
};

QTEST_MAIN(TestTfCadastroArquivos)
#include "tst_tfcadastro_arquivos.moc"
