// The invoice import from the distributors' files over a real database: each format end to
// end (headers, products new and known, batches, items, edition quantities), the supplier
// choice, every question answered Cancel, the preview cancelled, a re-import and an invoice
// number 0 caught by the check, rows the check marks and the preview shows so, the check row
// by row, files the readers refuse, a write that fails at one row leaving nothing written, and
// an item typed after an import that takes every check of its own.
#include "clerk.h"
#include "data/dataset/dataset.h"
#include "data/dataset/fieldvalue.h"
#include "data/dataset/provider.h"
#include "data/dataset/sqlquerytext.h"
#include "data/firebird/connection.h"
#include "framework/datasetnavigator.h"
#include "framework/grid/tmdbgrid.h"
#include "framework/lookuptargets.h"
#include "framework/tfimportar.h"
#include "registerfixture.h"
#include "registers/tffornecedor.h"
#include "stock/invoiceimport.h"
#include "stock/distributorimportflow.h"
#include "stock/tfnotaitem.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QPointer>
#include <QToolButton>
#include <QTimer>

using namespace velto;
using distributor::Format;
using velto::test::Clerk;
using velto::test::RegisterFixture;

namespace {

QString hoje(const char *formato)
{
    return QDate::currentDate().toString(QLatin1String(formato));
}

qint32 numeroDoDia()
{
    return hoje("ddMMyy").toInt();
}

// A "Morvinta" record of type 2 (27 fields), some replaced (1-based).
QByteArray morvinta(const QMap<int, QByteArray> &campos)
{
    QList<QByteArray> f{"2", "77", "10", "500", "0", "7890000000017", "1234", "0", "REVISTA NOVA", "42", "0",
                        "Capa", "42", "10", "0", "0", "5,00", "25", "01/12/2026", "31/12/2026", "T", "", "",
                        "1", "Diversos", "0", "capa42"};
    for (auto it = campos.begin(); it != campos.end(); ++it)
        f[it.key() - 1] = it.value();
    return f.join(';');
}

// A "Distrib" item line: product, edition, name, price in cents, discount, copies.
QByteArray distrib(int produto, int edicao, const QByteArray &nome, int centavos, int remessa)
{
    return "2;0;0;" + QByteArray::number(produto) + ';' + QByteArray::number(edicao) + ';' + nome + ';'
           + QByteArray::number(centavos) + ";0;20;" + QByteArray::number(remessa);
}

// A "SIC" line: edition, product, name, price, net price, copies.
QByteArray sic(int edicao, int produto, const QByteArray &nome, const QByteArray &preco, const QByteArray &liquido,
               int remessa)
{
    return QByteArray::number(edicao) + '|' + QByteArray::number(produto) + '|' + nome + "|Titulo||" + QByteArray::number(edicao)
           + "|A|Assunto|" + QByteArray::number(remessa) + '|' + liquido + "||" + preco + "||7891234567890";
}

// A "Transbanca" line of fixed columns.
QByteArray transbanca(int ponto, int nota, int produto, int edicao, const QByteArray &nome, int remessa, int reais,
                      int liquido)
{
    QByteArray l(196, ' ');
    const auto pos = [&l](int primeira, const QByteArray &texto) { l.replace(primeira - 1, texto.size(), texto); };
    const auto num = [](qint64 v, int largura) { return QByteArray::number(v).rightJustified(largura, '0'); };
    pos(23, num(ponto, 5));
    pos(28, num(nota, 8));
    pos(36, num(produto, 8));
    pos(44, num(edicao, 4));
    pos(48, "000007891234567890");
    pos(66, nome.leftJustified(30, ' '));
    pos(96, num(remessa, 8));
    pos(139, num(reais, 8) + "00");
    pos(149, num(liquido, 8) + "00");
    pos(159, QByteArray("Titulo").leftJustified(30, ' '));
    pos(189, "20261201");
    return l;
}

TfImportar *previaAberta()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<TfImportar *>(w); p && p->isVisible())
            return p;
    return nullptr;
}

template<typename T>
T *janelaModal()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *j = qobject_cast<T *>(w); j && j->isVisible())
            return j;
    return nullptr;
}

// Runs `passo` at every turn of the event loop (modal loops included) until it says done.
QPointer<QTimer> quando(std::function<bool()> passo)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, passo] {
        if (passo())
            timer->deleteLater();
    });
    timer->start();
    return timer;
}

// What the test does in the preview once it shows.
QPointer<QTimer> naPrevia(std::function<void(TfImportar &)> acao)
{
    return quando([acao] {
        TfImportar *p = previaAberta();
        if (!p)
            return false;
        acao(*p);
        return true;
    });
}

} // namespace

class TestInvoiceImport : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;
    std::unique_ptr<QWidget> m_janela;
    QTemporaryDir m_dir;
    bool m_previaVista = false;
    Qt::KeyboardModifiers m_teclas;   // held as the file is chosen
    QStringList m_erros;   // ERRO of every staged row when the preview showed

    TdmA &dm() { return m_fx->dm(); }
    QVariant escalar(const QString &sql, const QVariantList &v = {}) { return m_fx->scalar(sql, v); }
    int contar(const char *tabela) { return escalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela))).toInt(); }

    QString arquivo(const QString &nome, const QList<QByteArray> &linhas, const QByteArray &inicio = {})
    {
        const QString path = m_dir.filePath(nome);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        f.write(inicio);
        for (const QByteArray &l : linhas)
            f.write(l + "\r\n");
        return path;
    }

    void fornecedor(int codigo, int ponto, const char *tipo, const char *ativo = "S")
    {
        m_fx->exec(QStringLiteral("INSERT INTO FORNECEDOR (CODIGO, CODIGOF, NOME, TIPO_ARQUIVO, ATIVO) "
                                  "VALUES (:C, :P, :N, :T, :A)"),
                   {codigo, ponto, QStringLiteral("Distribuidora %1").arg(codigo), QLatin1String(tipo), QLatin1String(ativo)});
    }

    // A product registered for the supplier, with registers other than the import's code 1.
    void produtoConhecido(int fornecedor, int codigof)
    {
        m_fx->exec(QStringLiteral("INSERT INTO EDITORA (CODIGO, NOME) VALUES (2, 'Editora Dois')"));
        m_fx->exec(QStringLiteral("INSERT INTO AUTOR (CODIGO, NOME) VALUES (2, 'Autor Dois')"));
        m_fx->exec(QStringLiteral("INSERT INTO GRUPO (CODIGO, NOME) VALUES (2, 'Grupo Dois')"));
        m_fx->exec(QStringLiteral("INSERT INTO ASSUNTO (CODIGO, NOME) VALUES (2, 'Assunto Dois')"));
        m_fx->exec(QStringLiteral(
                       "INSERT INTO PRODUTO (CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, "
                       "GRUPO_ID, PRECO, DESCONTO) SELECT 900, :CF, 'NOME CADASTRADO', F.ID, "
                       "(SELECT ID FROM EDITORA WHERE CODIGO = 2), (SELECT ID FROM AUTOR WHERE CODIGO = 2), "
                       "(SELECT ID FROM ASSUNTO WHERE CODIGO = 2), (SELECT ID FROM GRUPO WHERE CODIGO = 2), 1, 1 "
                       "FROM FORNECEDOR F WHERE F.CODIGO = :F"),
                   {codigof, fornecedor});
    }

    // One import of the file; `previa` runs in the preview (default: OK) and the ERRO texts are kept.
    void importar(Format formato, const QString &path, std::function<void(TfImportar &)> previa = {})
    {
        m_previaVista = false;
        m_erros.clear();
        const QPointer<QTimer> passo = naPrevia([this, previa](TfImportar &p) {
            m_previaVista = true;
            DataSet &s = dm().cdsImportar;
            for (s.first(); !s.eof(); s.next())
                m_erros << s.fieldByName(QStringLiteral("ERRO")).asString();
            s.first();
            if (previa)
                previa(p);
            else
                p.bOK->click();
        });
        distributorimport::importFile(m_janela.get(), distributorimport::Kind::Invoice, formato, path, m_teclas);
        delete passo.data();   // a preview that never showed: the step must not answer the next one
    }

    QStringList errosMostrados() const { return m_fx->errors(); }

    // The staging set holding the rows of a "Morvinta" file, as the import reads them.
    DataSet &staged(const QByteArray &arquivo)
    {
        distributor::ReadOptions opcoes;
        opcoes.beforeLine = [](int, const QString &) {};
        DataSet &staging = dm().cdsImportar;
        invoiceimport::prepareStaging(staging);
        invoiceimport::stageRows(staging, distributor::readInvoiceFile(Format::Morvinta, arquivo, opcoes).rows);
        return staging;
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<RegisterFixture>();
        m_fx->messages();
        dm().teclasModificadoras = [] { return Qt::KeyboardModifiers(); };
        m_teclas = {};
        m_janela = std::make_unique<QWidget>();
        m_janela->setWindowTitle(QStringLiteral("Nota Item"));
        registerWindows().insert(QStringLiteral("aFornecedor"), [] { return new TfFornecedor; });
    }

    void cleanup()
    {
        QTRY_VERIFY(!previaAberta());
        m_janela.reset();
        m_fx.reset();
    }

    // Each format end to end: a known product keeps its registers and name and takes the
    // file's price and discount; a new product, twice in the file, is created once with the
    // registers of code 1; one header of the day; one new batch per line with its copies.
    void cadaFormato_data()
    {
        QTest::addColumn<int>("formato");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QList<QByteArray>>("linhas");
        QTest::addColumn<int>("nota");
        QTest::addColumn<QString>("preco");   // of the known product, as the file gives it

        QTest::newRow("Morvinta") << int(Format::Morvinta) << "Morvinta"
                                  << QList<QByteArray>{"R;cabecalho", morvinta({{7, "555"}, {9, "OUTRO NOME"}, {17, "7,50"}}),
                                                       morvinta({{10, "42"}}), morvinta({{10, "43"}, {14, "4"}})}
                                  << 500 << "7.5";
        QTest::newRow("Distrib") << int(Format::Distrib) << "Distrib"
                                 << QList<QByteArray>{"1;77;cabecalho", distrib(555, 9, "OUTRO NOME", 750, 10),
                                                      distrib(1234, 42, "REVISTA NOVA", 500, 10),
                                                      distrib(1234, 43, "REVISTA NOVA", 500, 4)}
                                 << numeroDoDia() << "7.5";
        QTest::newRow("SIC") << int(Format::Sic) << "SIC"
                             << QList<QByteArray>{sic(9, 555, "OUTRO NOME", "7,50", "6,00", 10),
                                                  sic(42, 1234, "REVISTA NOVA", "5,00", "3,75", 10),
                                                  sic(43, 1234, "REVISTA NOVA", "5,00", "3,75", 4)}
                             << numeroDoDia() << "7.5";
        QTest::newRow("Transbanca") << int(Format::Transbanca) << "Transbanca"
                                    << QList<QByteArray>{transbanca(77, 500, 555, 9, "OUTRO NOME", 10, 7, 6),
                                                         transbanca(77, 500, 1234, 42, "REVISTA NOVA", 10, 5, 4),
                                                         transbanca(77, 500, 1234, 43, "REVISTA NOVA", 4, 5, 4)}
                                    << 500 << "7";
    }

    void cadaFormato()
    {
        QFETCH(int, formato);
        QFETCH(QString, tipo);
        QFETCH(QList<QByteArray>, linhas);
        QFETCH(int, nota);
        QFETCH(QString, preco);
        fornecedor(10, 77, qPrintable(tipo));
        produtoConhecido(10, 555);

        importar(Format(formato), arquivo(QStringLiteral("nota.txt"), linhas));
        QVERIFY2(errosMostrados().isEmpty(), qPrintable(errosMostrados().join('\n')));
        QVERIFY(m_previaVista);
        QCOMPARE(m_janela->windowTitle(), QStringLiteral("Nota Item"));

        // one open header of today with the file's number
        QCOMPARE(contar("NOTA"), 1);
        QCOMPARE(escalar("SELECT CODIGOF FROM NOTA").toInt(), nota);
        QCOMPARE(escalar("SELECT EMISSAO FROM NOTA").toDate(), QDate::currentDate());
        QCOMPARE(escalar("SELECT FECHADA FROM NOTA").toString(), QStringLiteral("N"));

        // the known product: its registers and name stay, the file's price wins
        QCOMPARE(contar("PRODUTO"), 2);
        QCOMPARE(escalar("SELECT P.NOME || '/' || D.CODIGO || U.CODIGO || G.CODIGO || A.CODIGO FROM PRODUTO P "
                         "JOIN EDITORA D ON D.ID = P.EDITORA_ID JOIN AUTOR U ON U.ID = P.AUTOR_ID "
                         "JOIN GRUPO G ON G.ID = P.GRUPO_ID JOIN ASSUNTO A ON A.ID = P.ASSUNTO_ID WHERE P.CODIGOF = 555")
                     .toString(),
                 QStringLiteral("NOME CADASTRADO/2222"));
        QCOMPARE(escalar("SELECT CAST(PRECO AS VARCHAR(20)) FROM PRODUTO WHERE CODIGOF = 555").toString().toDouble(),
                 preco.toDouble());
        // the new product, created once for its two batches, with the registers of code 1
        QCOMPARE(escalar("SELECT TRIM(P.NOME) || '/' || D.CODIGO || U.CODIGO || G.CODIGO || F.CODIGO FROM PRODUTO P "
                         "JOIN EDITORA D ON D.ID = P.EDITORA_ID JOIN AUTOR U ON U.ID = P.AUTOR_ID "
                         "JOIN GRUPO G ON G.ID = P.GRUPO_ID JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID "
                         "WHERE P.CODIGOF = 1234")
                     .toString(),
                 QStringLiteral("REVISTA NOVA/11110"));

        // one new batch per line, on the header, with its copies kept by the database
        QCOMPARE(contar("EDICAO"), 3);
        QCOMPARE(contar("NOTA_ITEM"), 3);
        QCOMPARE(escalar("SELECT COUNT(*) FROM NOTA_ITEM I JOIN EDICAO E ON E.ID = I.EDICAO_ID "
                         "WHERE E.NOTA_ID = I.NOTA_ID AND E.REMESSA = I.REMESSA")
                     .toInt(),
                 3);
        QCOMPARE(escalar("SELECT LIST(E.CODIGOF || ':' || E.REMESSA, ',') FROM (SELECT CODIGOF, REMESSA FROM EDICAO "
                         "ORDER BY CODIGOF) E")
                     .toString(),
                 formato == int(Format::Morvinta) ? QStringLiteral("42:10,42:10,43:4") : QStringLiteral("9:10,42:10,43:4"));
        QCOMPARE(dm().cdsNotaItem.changeCount(), 0);
        QCOMPARE(dm().cdsNotaItem.recordCount(), 3);
    }

    // Every question answered Cancel, the preview cancelled and no supplier chosen: nothing
    // is written. Each question is asked with its exact words.
    void cancelado_data()
    {
        QTest::addColumn<int>("formato");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QList<QByteArray>>("linhas");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("pergunta");
        QTest::addColumn<bool>("previa");   // the preview shows and is cancelled

        QTest::newRow("Morvinta chamada encalhe")
            << int(Format::Morvinta) << "Morvinta" << QList<QByteArray>{morvinta({{1, "3"}})} << "Chamada Encalhe"
            << "Arquivo de chamada encalhe.\r\rContinuar?" << false;
        QTest::newRow("Morvinta ponto") << int(Format::Morvinta) << "Morvinta" << QList<QByteArray>{morvinta({{2, "88"}})}
                                        << "Nota" << "Arquivo é do ponto 88\n\nContinuar?" << false;
        QTest::newRow("Distrib ponto") << int(Format::Distrib) << "Distrib"
                                       << QList<QByteArray>{"1;123;x", distrib(1, 1, "A", 100, 1)} << "Nota"
                                       << "Nota é do ponto 123\n\nContinuar?" << false;
        QTest::newRow("Transbanca ponto") << int(Format::Transbanca) << "Transbanca"
                                          << QList<QByteArray>{transbanca(123, 1, 1, 1, "A", 1, 1, 1)} << "Nota"
                                          << "Nota é do ponto 123\n\nContinuar?" << false;
        QTest::newRow("prévia") << int(Format::Sic) << "SIC" << QList<QByteArray>{sic(1, 1, "A", "1,00", "0,70", 1)}
                                << "" << "" << true;
    }

    void cancelado()
    {
        QFETCH(int, formato);
        QFETCH(QString, tipo);
        QFETCH(QList<QByteArray>, linhas);
        QFETCH(QString, titulo);
        QFETCH(QString, pergunta);
        QFETCH(bool, previa);
        fornecedor(10, 77, qPrintable(tipo));
        m_fx->messages().answers = {Messages::Cancel};

        importar(Format(formato), arquivo(QStringLiteral("nota.txt"), linhas),
                 [](TfImportar &p) { p.bCancelar->click(); });
        QCOMPARE(m_previaVista, previa);
        if (!pergunta.isEmpty()) {
            QCOMPARE(m_fx->messages().shown.size(), 1);
            QCOMPARE(m_fx->messages().shown.first().caption, titulo);
            QCOMPARE(m_fx->messages().shown.first().text, pergunta);
            QCOMPARE(m_fx->messages().shown.first().icon, Messages::Icon::Question);
        }
        QVERIFY(errosMostrados().isEmpty());
        QCOMPARE(contar("NOTA") + contar("PRODUTO") + contar("EDICAO") + contar("NOTA_ITEM"), 0);
        QVERIFY(!dm().cdsImportar.isActive());
    }

    // OK to the questions reads on.
    void perguntaAceita()
    {
        fornecedor(10, 77, "Morvinta");
        m_fx->messages().answers = {Messages::Ok, Messages::Ok};
        importar(Format::Morvinta, arquivo(QStringLiteral("nota.csv"), {morvinta({{1, "3"}, {2, "88"}})}));
        QCOMPARE(m_fx->messages().shown.size(), 2);
        QCOMPARE(contar("NOTA_ITEM"), 1);
    }

    // Several suppliers of the file's kind: the register chooses; none of that kind and the
    // register closed: "Não selecionou fornecedor", nothing read. With Shift and exactly one
    // "Morvinta" supplier, that one is fixed without the register.
    void escolhaDoFornecedor()
    {
        fornecedor(10, 77, "Distrib");
        fornecedor(11, 77, "Distrib");
        quando([this] {
            auto *r = janelaModal<TfFornecedor>();
            if (!r)
                return false;
            dm().cdsFornecedor.locate(QStringLiteral("CODIGO"), {11});
            r->close();
            return true;
        });
        importar(Format::Distrib, arquivo(QStringLiteral("nota.txt"), {"1;77;x", distrib(1, 1, "A", 100, 1)}));
        QVERIFY(errosMostrados().isEmpty());
        QCOMPARE(escalar("SELECT F.CODIGO FROM PRODUTO P JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID").toInt(), 11);

        quando([] {
            auto *r = janelaModal<TfFornecedor>();
            if (r)
                r->close();
            return r != nullptr;
        });
        importar(Format::Transbanca, arquivo(QStringLiteral("nota.lct"), {transbanca(77, 1, 1, 1, "A", 1, 1, 1)}));
        QCOMPARE(errosMostrados(), QStringList{QStringLiteral("Não selecionou fornecedor")});
        QVERIFY(!m_previaVista);

        // the Morvinta supplier fixed by Shift: the file's supplier code is not used
        m_fx->resetMessages();
        fornecedor(12, 77, "Morvinta");
        m_teclas = Qt::ShiftModifier;
        importar(Format::Morvinta, arquivo(QStringLiteral("nota.csv"), {morvinta({{3, "999"}, {7, "4321"}})}));
        QVERIFY2(errosMostrados().isEmpty(), qPrintable(errosMostrados().join('\n')));
        QVERIFY(!janelaModal<TfFornecedor>());
        QCOMPARE(escalar("SELECT F.CODIGO FROM PRODUTO P JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID "
                         "WHERE P.CODIGOF = 4321").toInt(),
                 12);
    }

    // Importing the same file twice: the second check marks every row, OK writes nothing more.
    // A closed invoice says so. Invoice number 0 goes on invoice 1, and is caught again.
    void reimportacao_data()
    {
        QTest::addColumn<QByteArray>("nota");
        QTest::addColumn<int>("gravada");
        QTest::newRow("500") << QByteArray("500") << 500;
        QTest::newRow("0") << QByteArray("0") << 1;
        QTest::newRow("-3") << QByteArray("-3") << 1;
    }

    void reimportacao()
    {
        QFETCH(QByteArray, nota);
        QFETCH(int, gravada);
        fornecedor(10, 77, "Morvinta");
        const QString path = arquivo(QStringLiteral("nota.csv"), {morvinta({{4, nota}}), morvinta({{4, nota}, {10, "43"}})});
        importar(Format::Morvinta, path);
        QCOMPARE(m_erros, QStringList({QString(), QString()}));
        QCOMPARE(escalar("SELECT LIST(DISTINCT CODIGOF) FROM NOTA").toInt(), gravada);
        QCOMPARE(contar("NOTA_ITEM"), 2);

        const QString ja = QStringLiteral("Edição já foi lançada nesta nota; ");
        importar(Format::Morvinta, path);
        QCOMPARE(m_erros, QStringList({ja, ja}));
        QVERIFY(errosMostrados().isEmpty());
        QCOMPARE(contar("NOTA_ITEM"), 2);

        m_fx->exec(QStringLiteral("UPDATE NOTA SET FECHADA = 'S'"));
        importar(Format::Morvinta, path, [](TfImportar &p) { p.bCancelar->click(); });
        QCOMPARE(m_erros, QStringList({ja + "Nota fechada.", ja + "Nota fechada."}));
    }

    // A closed header of the day, or an open one of another day, is not written on: a new
    // open header of today takes the rows. Rows of one number share the header.
    void cabecalhoDoDia()
    {
        fornecedor(10, 77, "Morvinta");
        m_fx->exec(QStringLiteral("INSERT INTO NOTA (CODIGO, CODIGOF, EMISSAO, FECHADA) VALUES (1, 500, CURRENT_DATE, 'S')"));
        m_fx->exec(QStringLiteral("INSERT INTO NOTA (CODIGO, CODIGOF, EMISSAO, FECHADA) VALUES (2, 500, CURRENT_DATE - 1, 'N')"));
        importar(Format::Morvinta, arquivo(QStringLiteral("nota.csv"), {morvinta({{10, "1"}}), morvinta({{10, "2"}}),
                                                                        morvinta({{4, "501"}, {10, "3"}})}));
        QCOMPARE(contar("NOTA"), 4);
        QCOMPARE(escalar("SELECT COUNT(*) FROM NOTA_ITEM I JOIN NOTA N ON N.ID = I.NOTA_ID WHERE N.CODIGO = 3 "
                         "AND N.CODIGOF = 500 AND N.EMISSAO = CURRENT_DATE AND N.FECHADA = 'N'")
                     .toInt(),
                 2);
        QCOMPARE(escalar("SELECT COUNT(*) FROM NOTA_ITEM I JOIN NOTA N ON N.ID = I.NOTA_ID WHERE N.CODIGOF = 501").toInt(), 1);
    }

    // A product on several lines of the file, registered or new, ends as its last line leaves
    // it, whatever lines of other products come between.
    void produtoEmVariasLinhas()
    {
        fornecedor(10, 77, "Morvinta");
        produtoConhecido(10, 555);
        importar(Format::Morvinta,
                 arquivo(QStringLiteral("nota.csv"),
                         {morvinta({{7, "555"}, {10, "1"}, {17, "7,50"}}), morvinta({{7, "1234"}, {10, "2"}, {17, "5,00"}}),
                          morvinta({{7, "555"}, {10, "3"}, {17, "8,25"}}),
                          morvinta({{7, "1234"}, {9, "REVISTA NOVA 2"}, {10, "4"}, {17, "6,00"}})}));
        QVERIFY2(errosMostrados().isEmpty(), qPrintable(errosMostrados().join('\n')));
        QCOMPARE(contar("NOTA_ITEM"), 4);
        QCOMPARE(escalar("SELECT LIST(TRIM(NOME) || '=' || CAST(PRECO AS NUMERIC(9,2)), ',') FROM "
                         "(SELECT NOME, PRECO FROM PRODUTO ORDER BY CODIGOF)")
                     .toString(),
                 QStringLiteral("NOME CADASTRADO=8.25,REVISTA NOVA 2=6.00"));
    }

    // The rows an import leaves in the window hold what the database holds, as a new read of
    // them gives it: the rows stored as the import posted them, those whose product another
    // line wrote last, and those whose code another workstation took before the write.
    void linhasComoNoBanco_data()
    {
        QTest::addColumn<QString>("tomada");   // the table whose next code another workstation takes
        QTest::newRow("códigos livres") << QString();
        QTest::newRow("código da nota tomado") << QStringLiteral("NOTA");
        QTest::newRow("código do produto tomado") << QStringLiteral("PRODUTO");
        QTest::newRow("código da edição tomado") << QStringLiteral("EDICAO");
    }

    void linhasComoNoBanco()
    {
        QFETCH(QString, tomada);
        fornecedor(10, 77, "Morvinta");
        produtoConhecido(10, 555);
        const QByteArray arquivo = QList<QByteArray>{"R;cabecalho",
                                                     morvinta({{7, "555"}, {10, "1"}, {17, "7,50"}, {18, "30"}}),
                                                     morvinta({{7, "1234"}, {10, "2"}}),
                                                     morvinta({{7, "777"}, {9, "OUTRA"}, {10, "3"}}),
                                                     morvinta({{7, "555"}, {10, "4"}, {17, "8,25"}, {18, "20"}})}
                                       .join("\r\n");
        DataSet &staging = staged(arquivo);
        invoiceimport::VerificarImportacao(dm(), staging);
        int linha = 0;
        const auto outraEstacao = [&](const QString &) {
            // every row has its codes by now but the last; none is written yet
            if (++linha != 4 || tomada.isEmpty())
                return;
            if (tomada == QLatin1String("NOTA"))
                m_fx->exec(QStringLiteral("INSERT INTO NOTA (CODIGO, CODIGOF) "
                                          "SELECT COALESCE(MAX(CODIGO), 0) + 1, 999 FROM NOTA"));
            else if (tomada == QLatin1String("PRODUTO"))
                m_fx->exec(QStringLiteral("INSERT INTO PRODUTO (CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, "
                                          "ASSUNTO_ID, GRUPO_ID) SELECT (SELECT MAX(CODIGO) + 1 FROM PRODUTO), 999, "
                                          "'OUTRA ESTACAO', FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID "
                                          "FROM PRODUTO WHERE CODIGOF = 555"));
            else
                m_fx->exec(QStringLiteral("INSERT INTO EDICAO (CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, PRECO, "
                                          "TIPO_RECOLHIMENTO) SELECT (SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM EDICAO), "
                                          "999, ID, '999', 1, 'T' FROM PRODUTO WHERE CODIGOF = 555"));
        };
        QCOMPARE(invoiceimport::GravarImportacao(dm(), staging, QDate::currentDate(), outraEstacao), 4);
        if (!tomada.isEmpty())   // the write took the next free code
            QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODIGOF = 999").arg(tomada)).toInt(), 1);

        DataSet &itens = dm().cdsNotaItem;
        DataSet lidos;
        Provider leitura(dm().sqlcPrincipal, SqlQueryText::parse(dm().dspNotaItem.sql()).selectBase);
        leitura.open(lidos, fb::Transaction::Access::ReadOnly);
        QCOMPARE(lidos.recordCount(), 4);
        QCOMPARE(itens.recordCount(), 4);
        for (itens.first(); !itens.eof(); itens.next()) {
            QVERIFY(lidos.locate(QStringLiteral("ID"), {itens.fieldByName(QStringLiteral("ID")).value()}));
            for (int i = 0; i < itens.fieldCount(); ++i) {
                const Field &f = itens.field(i);
                if (f.isCalculated())
                    continue;
                const Field &guardado = lidos.fieldByName(f.name());
                QVERIFY2(sameValue(f.value(), guardado.value()),
                         qPrintable(QStringLiteral("item %1, %2: '%3' na janela, '%4' no banco")
                                        .arg(itens.fieldByName(QStringLiteral("ITEM")).asInteger())
                                        .arg(f.name(), f.asString(), guardado.asString())));
            }
        }
    }

    // A known product is written only when the file changes one of its columns: one whose
    // stored columns are what the write would set keeps its record as it was. Its location,
    // which no file carries, stays either way. A column stored empty (null) and written as an
    // empty text is a change.
    void produtoConhecidoSoMudando_data()
    {
        QTest::addColumn<QString>("mudanca");   // applied to the registered product before the import
        QTest::addColumn<bool>("escrito");

        QTest::newRow("mesmos valores") << QString() << false;
        QTest::newRow("outro preço") << "PRECO = 4.99" << true;
        QTest::newRow("outro desconto") << "DESCONTO = 30" << true;
        QTest::newRow("outro código de barras") << "CODIGO_BARRAS = '7890000000024'" << true;
        QTest::newRow("ISBN nulo") << "ISBN = NULL" << true;
    }

    void produtoConhecidoSoMudando()
    {
        QFETCH(QString, mudanca);
        QFETCH(bool, escrito);
        fornecedor(10, 77, "Morvinta");
        produtoConhecido(10, 555);
        // as the file's line below gives it, and a location of its own
        m_fx->exec(QStringLiteral("UPDATE PRODUTO SET PRECO = 5, DESCONTO = 25, CODIGO_BARRAS = '7890000000017', "
                                  "ISBN = '', MINIMO = 0, LOCALIZACAO = 'Estante 3' WHERE CODIGOF = 555"));
        if (!mudanca.isEmpty())
            m_fx->exec(QStringLiteral("UPDATE PRODUTO SET %1 WHERE CODIGOF = 555").arg(mudanca));
        const QString versao = QStringLiteral("SELECT RDB$RECORD_VERSION FROM PRODUTO WHERE CODIGOF = 555");
        const qint64 antes = escalar(versao).toLongLong();

        importar(Format::Morvinta, arquivo(QStringLiteral("nota.csv"), {morvinta({{7, "555"}, {10, "1"}})}));
        QVERIFY2(errosMostrados().isEmpty(), qPrintable(errosMostrados().join('\n')));
        QCOMPARE(contar("NOTA_ITEM"), 1);
        QCOMPARE(escalar(versao).toLongLong() != antes, escrito);
        QCOMPARE(escalar("SELECT TRIM(NOME) || '/' || CAST(PRECO AS NUMERIC(9,2)) || '/' || CAST(DESCONTO AS NUMERIC(9,2)) "
                         "|| '/' || CODIGO_BARRAS || '/' || COALESCE(ISBN, 'nulo') || '/' || LOCALIZACAO "
                         "FROM PRODUTO WHERE CODIGOF = 555")
                     .toString(),
                 QStringLiteral("NOME CADASTRADO/5.00/25.00/7890000000017//Estante 3"));
    }

    // An import by SYSDBA has the statistics of the indexes of what it wrote worked out again,
    // in the background: by those of the empty tables the indexes were made over, the server
    // reads every item to find one edition's.
    void estatisticasDepoisDaImportacao()
    {
        const auto menor = [this] {
            return escalar("SELECT MIN(COALESCE(RDB$STATISTICS, 0)) FROM RDB$INDICES "
                           "WHERE RDB$RELATION_NAME IN ('NOTA', 'NOTA_ITEM', 'EDICAO')")
                .toDouble();
        };
        QCOMPARE(menor(), 0.0);
        fornecedor(10, 77, "Morvinta");
        importar(Format::Morvinta, arquivo(QStringLiteral("nota.csv"), {morvinta({{10, "1"}}), morvinta({{10, "2"}})}));
        QVERIFY2(errosMostrados().isEmpty(), qPrintable(errosMostrados().join('\n')));
        QCOMPARE(contar("NOTA_ITEM"), 2);
        QTRY_VERIFY_WITH_TIMEOUT(menor() > 0, 30000);
    }

    // What the check marks is what the preview's grid shows, row by row: the reason a row is
    // left out, and whether its subject is registered. A new product takes a registered
    // subject of the file, the subject of code 1 otherwise.
    void marcasNaPrevia()
    {
        fornecedor(10, 77, "Morvinta");
        m_fx->exec(QStringLiteral("INSERT INTO ASSUNTO (CODIGO, NOME) VALUES (2, 'Assunto Dois')"));
        QStringList mostradas;
        const QList<QByteArray> linhas{morvinta({{7, "1234"}, {10, "1"}, {24, "2"}, {9, "REVISTA \xC7\xC3O"}}),
                                       morvinta({{7, "1235"}, {10, "2"}, {24, "3"}}),
                                       morvinta({{7, "1236"}, {10, "3"}, {24, "2"}, {14, "-5"}}),
                                       morvinta({{7, "1237"}, {10, "4"}, {24, "3"}, {17, "-1,00"}})};
        importar(Format::Morvinta, arquivo(QStringLiteral("nota.csv"), linhas), [&](TfImportar &p) {
            const QAbstractItemModel *grade = p.dbgImportar->model();
            const int erro = p.dbgImportar->positionOfField(QStringLiteral("ERRO"));
            const int assunto = p.dbgImportar->positionOfField(QStringLiteral("ASSUNTO_CADASTRADO"));
            for (int r = 0; r < grade->rowCount(); ++r)
                mostradas << grade->index(r, assunto).data().toString() + u'|' + grade->index(r, erro).data().toString();
            p.bOK->click();
        });
        QCOMPARE(mostradas, QStringList({QStringLiteral("S|"), QStringLiteral("N|"), QStringLiteral("S|Remessa negativa; "),
                                         QStringLiteral("N|Preço negativo; ")}));
        QVERIFY2(errosMostrados().isEmpty(), qPrintable(errosMostrados().join('\n')));
        QCOMPARE(contar("PRODUTO"), 2);
        QCOMPARE(escalar("SELECT A.CODIGO FROM PRODUTO P JOIN ASSUNTO A ON A.ID = P.ASSUNTO_ID WHERE P.CODIGOF = 1234").toInt(), 2);
        QCOMPARE(escalar("SELECT A.CODIGO FROM PRODUTO P JOIN ASSUNTO A ON A.ID = P.ASSUNTO_ID WHERE P.CODIGOF = 1235").toInt(), 1);
    }

    // The staging set holds each row as read, field by field, an absent value as null: a
    // text left empty.
    void linhasPreparadasComoLidas()
    {
        const QByteArray arquivo = QList<QByteArray>{morvinta({{7, "1234"}, {10, "1"}, {9, "REVISTA \xC7\xC3O"}}),
                                                     morvinta({{7, "1235"}, {10, "2"}, {12, ""}, {6, ""}}),
                                                     morvinta({{7, "1236"}, {10, "3"}, {17, "12,3456"}, {21, "P"}})}
                                       .join("\r\n");
        distributor::ReadOptions opcoes;
        opcoes.beforeLine = [](int, const QString &) {};
        const distributor::InvoiceRead lido = distributor::readInvoiceFile(Format::Morvinta, arquivo, opcoes);
        QCOMPARE(lido.error, QString());
        const QList<distributor::InvoiceStagingRow> &lidas = lido.rows;
        DataSet &staging = staged(arquivo);
        QCOMPARE(lidas.size(), 3);
        QCOMPARE(staging.rowCount(), 3);
        QCOMPARE(staging.fieldCount(), int(distributor::InvoiceStagingLayout.size()));
        for (int r = 0; r < lidas.size(); ++r) {
            const QVariantList valores = distributor::stagingValues(lidas.at(r));
            for (int f = 0; f < staging.fieldCount(); ++f) {
                const QVariant guardado = staging.rowValue(staging.rowAt(r), f);
                const QString onde = QStringLiteral("linha %1, %2").arg(r + 1).arg(staging.field(f).name());
                QVERIFY2(guardado.isNull() == valores.at(f).isNull(), qPrintable(onde));
                QVERIFY2(sameValue(guardado, valores.at(f)), qPrintable(onde));
            }
        }
        QVERIFY(staging.rowValue(staging.rowAt(1), staging.fieldByName(QStringLiteral("CODIGO_BARRAS")).index()).isNull());
        QVERIFY(staging.rowValue(staging.rowAt(1), staging.fieldByName(QStringLiteral("TITULO_CAPA")).index()).isNull());
        staging.close();
    }

    // The check says which row it is at, each in turn, with the staging set's views quiet, and
    // leaves the set on its first row.
    void verificacaoLinhaALinha()
    {
        fornecedor(10, 77, "Morvinta");
        const QByteArray arquivo = QList<QByteArray>{morvinta({{7, "1234"}, {10, "1"}}),
                                                     morvinta({{7, "1235"}, {10, "2"}, {9, "REVISTA \xC7\xC3O"}}),
                                                     morvinta({{7, "1236"}, {10, "3"}, {9, "OUTRA"}})}
                                       .join("\r\n");
        DataSet &staging = staged(arquivo);
        staging.last();
        QStringList legendas;
        invoiceimport::VerificarImportacao(dm(), staging, [&](const QString &legenda) {
            QVERIFY(staging.controlsDisabled());
            legendas << legenda;
        });
        QCOMPARE(legendas, QStringList({QStringLiteral("Verificar REVISTA NOVA"), QStringLiteral("Verificar REVISTA ÇÃO"),
                                        QStringLiteral("Verificar OUTRA")}));
        QVERIFY(!staging.controlsDisabled());
        QCOMPARE(staging.recNo(), 0);
        QCOMPARE(staging.fieldByName(QStringLiteral("PRODUTO_CODIGOF")).asInteger(), 1234);
        staging.close();
    }

    // Rows the database should not take are marked with the reason and left out of the write.
    void linhasMarcadas()
    {
        fornecedor(10, 77, "Morvinta");
        const QByteArray bom("\xEF\xBB\xBF");
        importar(Format::Morvinta,
                 arquivo(QStringLiteral("nota.csv"),
                         {morvinta({{10, "1"}, {14, "-5"}}), morvinta({{10, "2"}, {17, "-1,00"}}),
                          morvinta({{10, "3"}, {9, "REVISTA \xE2\x9C\x93"}}), morvinta({{10, "4"}})},
                         bom));
        QCOMPARE(m_erros, QStringList({QStringLiteral("Remessa negativa; "), QStringLiteral("Preço negativo; "),
                                       QStringLiteral("Caractere inválido em PRODUTO_NOME; "), QString()}));
        QVERIFY(errosMostrados().isEmpty());
        QCOMPARE(contar("NOTA_ITEM"), 1);
        QCOMPARE(escalar("SELECT CODIGOF FROM EDICAO").toInt(), 4);
    }

    // A file the readers refuse: the message names the line, no preview, nothing written.
    void arquivoRecusado_data()
    {
        QTest::addColumn<QList<QByteArray>>("linhas");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("vazio") << QList<QByteArray>{} << "Arquivo vazio";
        QTest::newRow("linha 2") << QList<QByteArray>{morvinta({}), morvinta({{14, "dez"}})}
                                 << "Linha 2: 'dez' não é um número inteiro válido (campo 14, REMESSA)";
    }

    void arquivoRecusado()
    {
        QFETCH(QList<QByteArray>, linhas);
        QFETCH(QString, mensagem);
        fornecedor(10, 77, "Morvinta");
        importar(Format::Morvinta, arquivo(QStringLiteral("nota.csv"), linhas));
        QVERIFY(!m_previaVista);
        QCOMPARE(errosMostrados(), QStringList{mensagem});
        QCOMPARE(contar("NOTA") + contar("PRODUTO") + contar("EDICAO") + contar("NOTA_ITEM"), 0);
        QCOMPARE(m_janela->windowTitle(), QStringLiteral("Nota Item"));
    }

    // A row that fails at the write, before the apply (a supplier not registered) or in it (a
    // value the database refuses), writes nothing at all: the preview stays open with that
    // row marked and the reason shown; a second import cannot start meanwhile.
    void falhaNaLinha_data()
    {
        QTest::addColumn<QList<QByteArray>>("linhas");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("fornecedor desconhecido")
            << QList<QByteArray>{morvinta({{10, "1"}}), morvinta({{10, "2"}, {3, "999"}, {7, "99"}}), morvinta({{10, "3"}})}
            << 2 << "O campo 'Fornecedor ID' deve ter um valor";
        QTest::newRow("recusada no banco")
            << QList<QByteArray>{morvinta({{10, "1"}}), morvinta({{10, "2"}, {7, "77"}}), morvinta({{10, "3"}, {27, "FALHA"}}),
                                 morvinta({{10, "4"}})}
            << 3 << "";
        QTest::newRow("fornecedor desativado")
            << QList<QByteArray>{morvinta({{10, "1"}}), morvinta({{10, "2"}, {3, "11"}})} << 2 << "Fornecedor desativado";
    }

    void falhaNaLinha()
    {
        QFETCH(QList<QByteArray>, linhas);
        QFETCH(int, item);
        QFETCH(QString, motivo);
        fornecedor(10, 77, "Morvinta");
        fornecedor(11, 77, "Morvinta", "N");
        m_fx->exec(QStringLiteral("ALTER TABLE EDICAO ADD CONSTRAINT CK_TESTE_CAPA CHECK (CAPA IS DISTINCT FROM 'FALHA')"));
        QString erroDaLinha;
        bool continuaAberta = false;
        importar(Format::Morvinta, arquivo(QStringLiteral("nota.csv"), linhas), [&](TfImportar &p) {
            p.bOK->click();
            continuaAberta = p.isVisible();
            DataSet &s = dm().cdsImportar;
            if (s.locate(QStringLiteral("ITEM"), {item}))
                erroDaLinha = s.fieldByName(QStringLiteral("ERRO")).asString();
            // a second import while this one runs does nothing
            distributorimport::importFile(m_janela.get(), distributorimport::Kind::Invoice, Format::Morvinta,
                                          QStringLiteral("/nao/existe"));
            p.bCancelar->click();
        });
        QVERIFY(continuaAberta);
        QCOMPARE(errosMostrados().size(), 1);
        QVERIFY2(errosMostrados().first().startsWith(QStringLiteral("Item %1: ").arg(item)), qPrintable(errosMostrados().first()));
        QVERIFY(!erroDaLinha.isEmpty());
        if (!motivo.isEmpty()) {
            QCOMPARE(errosMostrados().first(), QStringLiteral("Item %1: %2").arg(item).arg(motivo));
            QCOMPARE(erroDaLinha, motivo);
        }
        QCOMPARE(contar("NOTA") + contar("PRODUTO") + contar("EDICAO") + contar("NOTA_ITEM"), 0);
        QCOMPARE(dm().cdsNotaItem.changeCount(), 0);
        QCOMPARE(dm().cdsNotaItem.recordCount(), 0);
        QCOMPARE(m_janela->windowTitle(), QStringLiteral("Nota Item"));
        QVERIFY(!distributorimport::running());
    }

    // An item typed in the window after an import, written or refused, takes every check of
    // its own: nothing the import read or knew of its rows answers it. Another workstation
    // deactivates the supplier and renames the product the import looked up: the typed code
    // finds the new name and is refused for the supplier; once it is active again the item is
    // written on the stored invoice typed, with its typed price, which the product takes.
    void itemDigitadoDepoisDaImportacao_data()
    {
        QTest::addColumn<bool>("recusada");
        QTest::newRow("importação gravada") << false;
        QTest::newRow("importação recusada") << true;
    }

    void itemDigitadoDepoisDaImportacao()
    {
        QFETCH(bool, recusada);
        fornecedor(10, 77, "Morvinta");
        produtoConhecido(10, 555);
        m_fx->exec(QStringLiteral("INSERT INTO NOTA (CODIGO, CODIGOF, EMISSAO, FECHADA) VALUES (1, 4000, CURRENT_DATE - 1, 'N')"));
        m_fx->exec(QStringLiteral("ALTER TABLE EDICAO ADD CONSTRAINT CK_TESTE_CAPA CHECK (CAPA IS DISTINCT FROM 'FALHA')"));
        QList<QByteArray> linhas{morvinta({{7, "555"}, {10, "1"}, {17, "7,50"}}), morvinta({{10, "2"}})};
        if (recusada)
            linhas << morvinta({{10, "3"}, {27, "FALHA"}});
        importar(Format::Morvinta, arquivo(QStringLiteral("nota.csv"), linhas), [](TfImportar &p) {
            p.bOK->click();
            if (p.isVisible())   // the refused write keeps the preview open
                p.bCancelar->click();
        });
        QCOMPARE(errosMostrados().size(), recusada ? 1 : 0);
        const int itens = contar("NOTA_ITEM");
        QCOMPARE(itens, recusada ? 0 : 2);
        m_fx->resetMessages();

        fb::Connection outraEstacao(m_fx->db().params());
        outraEstacao.execute(QStringLiteral("UPDATE FORNECEDOR SET ATIVO = 'N' WHERE CODIGO = 10"));
        outraEstacao.execute(QStringLiteral("UPDATE PRODUTO SET NOME = 'NOME DA OUTRA ESTACAO' WHERE CODIGOF = 555"));

        TfNotaItem w;
        QVERIFY(Clerk::bringUp(&w));
        Clerk::click(w.dbnCadastro->button(DataSetNavigator::Insert));
        const auto digitar = [&w](const char *edit, const QString &texto) {
            Clerk::click(w.control(QLatin1String(edit)));
            Clerk::retype(texto);
            Clerk::press(Qt::Key_Return);
        };
        digitar("dbeNotaCodigo", QStringLiteral("1"));
        QCOMPARE(w.control<QLineEdit>(QStringLiteral("dbeNotaCodigof"))->text(), QStringLiteral("4000"));
        digitar("dbeEdicaoCapa", QStringLiteral("77"));
        digitar("dbeProdutoCodigo", QStringLiteral("900"));
        QCOMPARE(w.control<QLineEdit>(QStringLiteral("dbeProdutoNome"))->text(), QStringLiteral("NOME DA OUTRA ESTACAO"));
        QCOMPARE(errosMostrados(), QStringList{QStringLiteral("Fornecedor desativado")});

        outraEstacao.execute(QStringLiteral("UPDATE FORNECEDOR SET ATIVO = 'S' WHERE CODIGO = 10"));
        digitar("dbeProdutoCodigo", QStringLiteral("900"));
        QCOMPARE(w.control<QLineEdit>(QStringLiteral("dbeFornecedorCodigo"))->text(), QStringLiteral("10"));
        QCOMPARE(w.control<QLineEdit>(QStringLiteral("dbeEditoraCodigo"))->text(), QStringLiteral("2"));
        digitar("dbePreco", QStringLiteral("9,99"));
        digitar("dbeRemessa", QStringLiteral("3"));
        Clerk::press(Qt::Key_A, Qt::AltModifier);   // "&Aplicar"
        QCOMPARE(errosMostrados(), QStringList{QStringLiteral("Fornecedor desativado")});
        QVERIFY(!w.hasPendingChanges());

        // the item, a new batch of the product on an invoice that exists, and the product with
        // the typed price and the name it has now
        QCOMPARE(contar("NOTA_ITEM"), itens + 1);
        QCOMPARE(escalar("SELECT COUNT(*) FROM NOTA_ITEM I JOIN NOTA N ON N.ID = I.NOTA_ID JOIN EDICAO E "
                         "ON E.ID = I.EDICAO_ID AND E.NOTA_ID = N.ID JOIN PRODUTO P ON P.ID = E.PRODUTO_ID "
                         "WHERE N.CODIGO = 1 AND N.CODIGOF = 4000 AND P.CODIGOF = 555 AND E.EDICAO_CAPA = '77' "
                         "AND E.REMESSA = 3 AND I.REMESSA = 3")
                     .toInt(),
                 1);
        QCOMPARE(escalar("SELECT TRIM(NOME) || '/' || CAST(PRECO AS NUMERIC(9,2)) FROM PRODUTO WHERE CODIGOF = 555").toString(),
                 QStringLiteral("NOME DA OUTRA ESTACAO/9.99"));
        QCOMPARE(contar("NOTA"), recusada ? 1 : 2);
    }

    // A new item typed after an import follows its last row: the next item number, the same
    // invoice, supplier and registers, the same dates and discount. With the known product
    // last, its registers are the product's own; with a new product last, code 1 and the
    // supplier's.
    void itemNovoSegueAUltimaLinha_data()
    {
        QTest::addColumn<bool>("conhecidoPorUltimo");
        QTest::newRow("produto novo por último") << false;
        QTest::newRow("produto conhecido por último") << true;
    }

    void itemNovoSegueAUltimaLinha()
    {
        QFETCH(bool, conhecidoPorUltimo);
        fornecedor(10, 77, "Morvinta");
        produtoConhecido(10, 555);
        QList<QByteArray> linhas{morvinta({{7, "1234"}, {10, "1"}, {18, "30"}, {19, "02/12/2026"}}),
                                 morvinta({{7, "555"}, {10, "2"}, {18, "20"}, {19, "03/12/2026"}})};
        if (!conhecidoPorUltimo)
            std::swap(linhas[0], linhas[1]);
        importar(Format::Morvinta, arquivo(QStringLiteral("nota.csv"), linhas));
        QCOMPARE(contar("NOTA_ITEM"), 2);

        TfNotaItem w;
        QVERIFY(Clerk::bringUp(&w));
        Clerk::click(w.dbnCadastro->button(DataSetNavigator::Insert));
        const auto texto = [&w](const char *edit) { return w.control<QLineEdit>(QLatin1String(edit))->text(); };
        QCOMPARE(texto("dbeItem"), QStringLiteral("3"));
        QCOMPARE(texto("dbeNotaCodigof"), QStringLiteral("500"));
        QCOMPARE(texto("dbeNotaCodigo"), escalar("SELECT CODIGO FROM NOTA WHERE CODIGOF = 500").toString());
        QCOMPARE(texto("dbeFornecedorCodigo"), QStringLiteral("10"));
        QCOMPARE(texto("dbeFornecedorNome"), QStringLiteral("Distribuidora 10"));
        QCOMPARE(texto("dbeEditoraCodigo"), conhecidoPorUltimo ? QStringLiteral("2") : QStringLiteral("1"));
        QCOMPARE(texto("dbeLancamento"), conhecidoPorUltimo ? QStringLiteral("03/12/2026") : QStringLiteral("02/12/2026"));
        QCOMPARE(texto("dbeDesconto"), conhecidoPorUltimo ? QStringLiteral("20,00") : QStringLiteral("30,00"));
        Clerk::press(Qt::Key_Escape);
    }

    // aImportar: the open dialog in the invoices folder with the four formats; the filter
    // chosen picks the reader.
    void dialogoDeArquivo()
    {
        fornecedor(10, 77, "SIC");
        dm().PastaNota = m_dir.path();
        const QString path = arquivo(QStringLiteral("nota.rtx"), {sic(1, 1, "A", "1,00", "0,70", 1)});
        QFileDialog dialogo;
        dialogo.setOption(QFileDialog::DontUseNativeDialog);
        QStringList filtros;
        QString pasta;
        quando([&] {
            if (!dialogo.isVisible())
                return false;
            if (filtros.isEmpty()) {
                filtros = dialogo.nameFilters();
                pasta = dialogo.directory().absolutePath();
                dialogo.selectNameFilter(QStringLiteral("SIC (*.rtx)"));
            }
            // the dialog takes a typed name once it has read the folder, as the user types it
            if (dialogo.selectedFiles().value(0) != path) {
                if (auto *nome = dialogo.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    nome->setText(QFileInfo(path).fileName());
                return false;
            }
            static_cast<QDialog &>(dialogo).done(QDialog::Accepted);
            return true;
        });
        naPrevia([](TfImportar &p) { p.bOK->click(); });
        distributorimport::aImportarExecute(m_janela.get(), &dialogo, distributorimport::Kind::Invoice);
        QCOMPARE(filtros, QStringList({"Morvinta (*.csv *.txt)", "Distrib (*.txt)", "SIC (*.rtx)", "Transbanca (*.lct)"}));
        QCOMPARE(pasta, QDir(m_dir.path()).absolutePath());
        QVERIFY2(errosMostrados().isEmpty(), qPrintable(errosMostrados().join('\n')));
        QCOMPARE(contar("NOTA_ITEM"), 1);
    }
};

QTEST_MAIN(TestInvoiceImport)
#include "tst_invoiceimport.moc"
