// The return-call import from the distributors' files over a real database: each format end
// to end (one new header, an item per batch of every edition found, the discrepancies in
// ERRO, the editions' quantities kept by the database), an unknown edition, a partial recall,
// batches the rules or the database refuse listed at the end, a failure that writes nothing
// and gives the validators back, two imports of one day, the questions and the open dialog.
#include "data/dataset/dataerror.h"
#include "data/dataset/dataset.h"
#include "framework/lookuptargets.h"
#include "framework/tfimportar.h"
#include "registerfixture.h"
#include "registers/tffornecedor.h"
#include "stock/distributorimportflow.h"
#include "stock/returncallimport.h"
#include "stock/returncallimportflow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace velto;
using distributor::Format;
using velto::test::RegisterFixture;

namespace {

int numeroDoDia()
{
    return QDate::currentDate().toString(QStringLiteral("ddMMyy")).toInt();
}

// A "Morvinta" return-call record (type 3, 27 fields) of product 1234, edition 56, item 1,
// 10 copies at 5,00 with 25 of discount; some fields replaced (1-based).
QByteArray morvinta(const QMap<int, QByteArray> &campos)
{
    QList<QByteArray> f{"3", "77", "10", "0", "4501", "7891000000056", "1234", "0", "REVISTA SEMANAL", "56", "0",
                        "Titulo", "56", "10", "0", "0", "5,00", "25", "01/12/2026", "31/12/2026", "T", "I", "0",
                        "1", "Revista", "1", "capa56"};
    for (auto it = campos.begin(); it != campos.end(); ++it)
        f[it.key() - 1] = it.value();
    return f.join(';');
}

// A "Distrib" return-call line; the launch date stands in columns 47 to 54, so the fields
// before it keep their widths.
QByteArray distrib(const QByteArray &edicao, const QByteArray &centavos4, const QByteArray &remessa2,
                   const QByteArray &recolhimento = "F")
{
    return "2;0077;X;1234;" + edicao + ";Monica Teen;0;" + centavos4 + ";0;25,0;" + remessa2 + ";01122026;"
           + recolhimento;
}

// A "SIC" return-call line: edition, copies, the batch's net value, the cover price.
QByteArray sic(const QByteArray &edicao, const QByteArray &remessa, const QByteArray &liquido, const QByteArray &preco)
{
    return "x|" + edicao + "|1234|Revista Semanal|Titulo|" + edicao + '|' + remessa + '|' + liquido + '|' + preco
           + "|7891000000056|Revista|Revista|Extra";
}

// A "Transbanca" return-call line of fixed columns, for point 77 and document 4501; prices
// in cents.
QByteArray transbanca(int edicao, int remessa, int centavos, int liquido)
{
    QByteArray l(196, ' ');
    const auto pos = [&l](int primeira, const QByteArray &texto) { l.replace(primeira - 1, texto.size(), texto); };
    const auto num = [](qint64 v, int largura) { return QByteArray::number(v).rightJustified(largura, '0'); };
    pos(23, num(77, 5));
    pos(28, num(4501, 8));
    pos(36, num(1234, 8));
    pos(44, num(edicao, 4));
    pos(48, "000007891000000056");
    pos(66, QByteArray("REVISTA SEMANAL").leftJustified(30, ' '));
    pos(96, num(remessa, 8));
    pos(139, num(centavos / 100, 8) + num(centavos % 100, 2));
    pos(149, num(liquido / 100, 8) + num(liquido % 100, 2));
    pos(159, QByteArray("Titulo").leftJustified(30, ' '));
    pos(189, "20261231");
    return l;
}

TfImportar *previaAberta()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<TfImportar *>(w); p && p->isVisible())
            return p;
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

} // namespace

class TestReturnCallImport : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;
    std::unique_ptr<QWidget> m_janela;
    QTemporaryDir m_dir;
    bool m_previaVista = false;
    QStringList m_erros;   // ERRO of every staged row when the preview showed

    TdmA &dm() { return m_fx->dm(); }
    QVariant escalar(const QString &sql, const QVariantList &v = {}) { return m_fx->scalar(sql, v); }
    int contar(const char *tabela)
    {
        return escalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela))).toInt();
    }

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

    // Supplier 10 (point 77) with product 1234 at 25 of discount: edition 56 in two batches
    // (501 with 6 copies, 502 with 4) at 5,00, edition 57 in one batch (503, 10 copies) at
    // 12,90; product 2000 of a group without code, edition 58 (504, 3 copies).
    void cadastro(const char *tipo)
    {
        m_fx->db().isql(QStringLiteral(
                            "INSERT INTO FORNECEDOR (ID, CODIGO, CODIGOF, NOME, ATIVO, TIPO_ARQUIVO) "
                            "VALUES (200, 10, 77, 'Distribuidora', 'S', '%1');\n"
                            "INSERT INTO EDITORA (ID, CODIGO, NOME) VALUES (200, 7, 'Editora');\n"
                            "INSERT INTO AUTOR (ID, CODIGO, NOME) VALUES (200, 7, 'Autor');\n"
                            "INSERT INTO ASSUNTO (ID, CODIGO, NOME) VALUES (200, 7, 'Assunto');\n"
                            "INSERT INTO GRUPO (ID, CODIGO, NOME) VALUES (200, 7, 'Grupo');\n"
                            "INSERT INTO GRUPO (ID, CODIGO, NOME) VALUES (201, NULL, 'Sem codigo');\n"
                            "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID,"
                            " ASSUNTO_ID, GRUPO_ID, PRECO, DESCONTO) VALUES (200, 50, 1234, 'Revista Semanal', 200,"
                            " 200, 200, 200, 200, 5, 25);\n"
                            "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID,"
                            " ASSUNTO_ID, GRUPO_ID, PRECO, DESCONTO) VALUES (201, 51, 2000, 'Livro', 200, 200, 200,"
                            " 200, 201, 5, 25);\n"
                            "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, PRECO, REMESSA,"
                            " TIPO_RECOLHIMENTO) VALUES (501, 501, 56, 200, '56', 5, 6, 'T');\n"
                            "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, PRECO, REMESSA,"
                            " TIPO_RECOLHIMENTO) VALUES (502, 502, 56, 200, '56', 5, 4, 'T');\n"
                            "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, PRECO, REMESSA,"
                            " TIPO_RECOLHIMENTO) VALUES (503, 503, 57, 200, '57', 12.9, 10, 'T');\n"
                            "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, PRECO, REMESSA,"
                            " TIPO_RECOLHIMENTO) VALUES (504, 504, 58, 201, '58', 5, 3, 'T');\n"
                            // a new register gets a code by itself: taken away afterwards
                            "UPDATE GRUPO SET CODIGO = NULL WHERE ID = 201;\n"
                            "COMMIT;\n")
                            .arg(QLatin1String(tipo)));
    }

    // One import of the file; `previa` runs in the preview (default: OK) and the ERRO texts
    // are kept.
    void importar(Format formato, const QString &path, std::function<void(TfImportar &)> previa = {})
    {
        m_previaVista = false;
        m_erros.clear();
        const QPointer<QTimer> passo = quando([this, previa] {
            TfImportar *p = previaAberta();
            if (!p)
                return false;
            m_previaVista = true;
            DataSet &s = dm().cdsImportar;
            for (s.first(); !s.eof(); s.next())
                m_erros << s.fieldByName(QStringLiteral("ERRO")).asString();
            s.first();
            if (previa)
                previa(*p);
            else
                p->bOK->click();
            return true;
        });
        returncallimport::importFile(m_janela.get(), formato, path);
        delete passo.data();   // a preview that never showed: the step must not answer the next one
    }

    // "EDICAO_CODIGO:ITEM:REMESSA:ENCALHE:VENDA" of every stored item, by edition.
    QString itensGravados()
    {
        return escalar("SELECT LIST(X, ',') FROM (SELECT E.CODIGO || ':' || I.ITEM || ':' || I.REMESSA || ':' || "
                       "I.ENCALHE || ':' || I.VENDA X FROM CE_ITEM I JOIN EDICAO E ON E.ID = I.EDICAO_ID "
                       "ORDER BY E.CODIGO, I.ID)")
            .toString();
    }

    // "EDICAO_CODIGO=ERRO" of every item the item dataset holds, by edition.
    QString errosDosItens()
    {
        DataSet &cds = dm().cdsCEItem;
        const int ed = cds.fieldByName(QStringLiteral("EDICAO_CODIGO")).index();
        const int erro = cds.fieldByName(QStringLiteral("ERRO")).index();
        QMap<qint64, QString> porEdicao;
        for (int i = 0; i < cds.rowCount(); ++i)
            porEdicao.insert(cds.valueAt(i, ed).toLongLong(), cds.valueAt(i, erro).toString());
        QStringList out;
        for (auto it = porEdicao.begin(); it != porEdicao.end(); ++it)
            out << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
        return out.join(u',');
    }

    QStringList avisos() const
    {
        QStringList out;
        for (const auto &s : m_fx->messages().shown)
            if (s.icon == Messages::Icon::Warning)
                out << s.text;
        return out;
    }

    // The quantity validators are bound and refuse more returns than copies.
    bool validadoresLigados()
    {
        DataSet &cds = dm().cdsCEItem;
        if (!cds.fieldByName(QStringLiteral("ENCALHE")).validate || !cds.fieldByName(QStringLiteral("VENDA")).validate)
            return false;
        if (!cds.isActive())
            dm().Abrir(cds);
        cds.append();
        const auto cancelar = qScopeGuard([&] { cds.cancel(); });
        cds.fieldByName(QStringLiteral("REMESSA")).setValue(1);
        try {
            cds.fieldByName(QStringLiteral("ENCALHE")).setValue(5);
        } catch (const DataError &e) {
            return e.message() == QStringLiteral("Encalhe maior que remessa");
        }
        return false;
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<RegisterFixture>();
        m_fx->messages();
        dm().teclasModificadoras = [] { return Qt::KeyboardModifiers(); };
        m_janela = std::make_unique<QWidget>();
        m_janela->setWindowTitle(QStringLiteral("Chamada Encalhe Item"));
        registerWindows().insert(QStringLiteral("aFornecedor"), [] { return new TfFornecedor; });
    }

    void cleanup()
    {
        QTRY_VERIFY(!previaAberta());
        m_janela.reset();
        m_fx.reset();
    }

    // Each format end to end: one new open header of today with the file's number; an item
    // per batch of every edition found, numbered as the file, with the copies still to settle
    // from the edition; "Remessa: " against the sum of the batches on the last one, the
    // price in ",##0.00"; an unknown edition red in the preview and not written.
    void cadaFormato_data()
    {
        QTest::addColumn<int>("formato");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QList<QByteArray>>("linhas");
        QTest::addColumn<int>("numero");

        QTest::newRow("Morvinta") << int(Format::Morvinta) << "Morvinta"
                                  << QList<QByteArray>{"R;     Ponto;Fornecedor;", morvinta({}),
                                                       morvinta({{10, "57"}, {14, "12"}, {17, "5,9"}, {26, "2"}}),
                                                       morvinta({{10, "99"}, {26, "3"}})}
                                  << 4501;
        QTest::newRow("Distrib") << int(Format::Distrib) << "Distrib"
                                 << QList<QByteArray>{"1;0077;Distribuidora", distrib("56", "0500", "10"),
                                                      distrib("57", "0590", "12"), distrib("99", "0500", "10")}
                                 << numeroDoDia();
        QTest::newRow("SIC") << int(Format::Sic) << "SIC"
                             << QList<QByteArray>{sic("56", "10", "37,50", "5,00"), sic("57", "12", "53,10", "5,90"),
                                                  sic("99", "1", "1,00", "1,00")}
                             << numeroDoDia();
        QTest::newRow("Transbanca") << int(Format::Transbanca) << "Transbanca"
                                    << QList<QByteArray>{transbanca(56, 10, 500, 375), transbanca(57, 12, 590, 442),
                                                         transbanca(99, 1, 100, 100)}
                                    << 4501;
    }

    void cadaFormato()
    {
        QFETCH(int, formato);
        QFETCH(QString, tipo);
        QFETCH(QList<QByteArray>, linhas);
        QFETCH(int, numero);
        cadastro(qPrintable(tipo));

        importar(Format(formato), arquivo(QStringLiteral("ce.txt"), linhas));
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        QVERIFY(m_fx->messages().shown.isEmpty());
        QVERIFY(m_previaVista);
        QCOMPARE(m_erros, QStringList({QString(), QString(), QStringLiteral("Edição não encontrada")}));
        QCOMPARE(m_janela->windowTitle(), QStringLiteral("Chamada Encalhe Item"));

        QCOMPARE(contar("CE"), 1);
        QCOMPARE(escalar("SELECT CODIGOF || '/' || FECHADA FROM CE").toString(), QStringLiteral("%1/N").arg(numero));
        QCOMPARE(escalar("SELECT EMISSAO FROM CE").toDate(), QDate::currentDate());
        QCOMPARE(escalar("SELECT COUNT(*) FROM CE_ITEM I JOIN CE C ON C.ID = I.CE_ID").toInt(), 3);

        // a total recall returns what is left of each batch; the database adds it to the edition
        QCOMPARE(itensGravados(), QStringLiteral("501:1:6:6:0,502:1:4:4:0,503:2:10:10:0"));
        QCOMPARE(escalar("SELECT LIST(ENCALHE || TIPO_RECOLHIMENTO, ',') FROM (SELECT ENCALHE, TIPO_RECOLHIMENTO "
                         "FROM EDICAO WHERE CODIGO < 504 ORDER BY CODIGO)")
                     .toString(),
                 QStringLiteral("6T,4T,10T"));
        QCOMPARE(errosDosItens(), QStringLiteral("501=,502=,503=Remessa: 12 Preço: 5,90"));
        QCOMPARE(dm().cdsCEItem.changeCount(), 0);
        QVERIFY(validadoresLigados());
    }

    // A partial recall: its batches become partial and their items return nothing, the
    // validators raising nothing meanwhile; a differing discount is said in ",##0.00".
    void recolhimentoParcial()
    {
        cadastro("Morvinta");
        importar(Format::Morvinta, arquivo(QStringLiteral("ce.csv"), {morvinta({{21, "P"}, {18, "1234,5"}})}));
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        QCOMPARE(itensGravados(), QStringLiteral("501:1:6:0:0,502:1:4:0:0"));
        QCOMPARE(escalar("SELECT LIST(TIPO_RECOLHIMENTO, ',') FROM (SELECT TIPO_RECOLHIMENTO FROM EDICAO "
                         "ORDER BY CODIGO)")
                     .toString(),
                 QStringLiteral("P,P,T,T"));
        QCOMPARE(errosDosItens(), QStringLiteral("501= Desconto: 1.234,50,502= Desconto: 1.234,50"));
        QVERIFY(validadoresLigados());
    }

    // An edition listed twice: the second row's prefill sees what the first returned, though
    // nothing is committed until the end.
    void mesmaEdicaoDuasVezes()
    {
        cadastro("Morvinta");
        importar(Format::Morvinta, arquivo(QStringLiteral("ce.csv"), {morvinta({{10, "57"}}),
                                                                      morvinta({{10, "57"}, {26, "2"}})}));
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        QCOMPARE(itensGravados(), QStringLiteral("503:1:10:10:0,503:2:0:0:0"));
        QCOMPARE(escalar("SELECT ENCALHE FROM EDICAO WHERE CODIGO = 503").toInt(), 10);
    }

    // An import by SYSDBA has the statistics of the indexes of what it wrote worked out again,
    // in the background.
    void estatisticasDepoisDaImportacao()
    {
        const auto menor = [this] {
            return escalar("SELECT MIN(COALESCE(RDB$STATISTICS, 0)) FROM RDB$INDICES "
                           "WHERE RDB$RELATION_NAME IN ('CE', 'CE_ITEM')")
                .toDouble();
        };
        cadastro("Morvinta");
        QCOMPARE(menor(), 0.0);
        importar(Format::Morvinta, arquivo(QStringLiteral("ce.csv"), {morvinta({{10, "57"}})}));
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        QCOMPARE(contar("CE_ITEM"), 1);
        QTRY_VERIFY_WITH_TIMEOUT(menor() > 0, 30000);
    }

    // Rows that must not be written are red in the preview with the reason, and left out.
    void linhasMarcadas()
    {
        cadastro("Morvinta");
        importar(Format::Morvinta,
                 arquivo(QStringLiteral("ce.csv"),
                         {morvinta({{14, "-5"}}), morvinta({{10, "57"}, {17, "-1,00"}, {26, "2"}}),
                          morvinta({{9, "REVISTA \xE2\x9C\x93"}, {26, "3"}})},
                         "\xEF\xBB\xBF"));
        QCOMPARE(m_erros, QStringList({QStringLiteral("Remessa negativa; "), QStringLiteral("Preço negativo; "),
                                       QStringLiteral("Caractere inválido em PRODUTO_NOME; ")}));
        QCOMPARE(contar("CE"), 1);
        QCOMPARE(contar("CE_ITEM"), 0);
    }

    // A batch whose item the rules refuse (a register without code) or the database refuses
    // is left out and listed at the end with its reason; the others are written.
    void loteRecusado()
    {
        cadastro("Morvinta");
        m_fx->exec(QStringLiteral("ALTER TABLE CE_ITEM ADD CONSTRAINT CK_TESTE_LOTE CHECK (EDICAO_ID <> 502)"));
        importar(Format::Morvinta,
                 arquivo(QStringLiteral("ce.csv"),
                         {morvinta({}), morvinta({{7, "2000"}, {10, "58"}, {14, "3"}, {26, "2"}}),
                          morvinta({{10, "57"}, {26, "3"}})}));
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        QCOMPARE(itensGravados(), QStringLiteral("501:1:6:6:0,503:3:10:10:0"));
        // the refused batch left nothing behind
        QCOMPARE(escalar("SELECT ENCALHE FROM EDICAO WHERE CODIGO = 502").toInt(), 0);
        const QStringList a = avisos();
        QCOMPARE(a.size(), 1);
        // in file order, each with the rules' or the server's own words
        QVERIFY2(a.first().startsWith(QStringLiteral("Itens não gravados:\nItem 1, edição 502: ")
                                      + QStringLiteral("O banco de dados recusou um valor: ele não atende a uma regra "
                                                       "da tabela.\n\nOperation violates CHECK constraint CK_TESTE_LOTE")),
                 qPrintable(a.first()));
        QVERIFY2(a.first().endsWith(QStringLiteral("\nItem 2, edição 504: O campo 'Grupo Código' deve ter um valor")),
                 qPrintable(a.first()));
        QCOMPARE(dm().cdsCEItem.changeCount(), 0);
        QCOMPARE(dm().cdsCEItem.recordCount(), 2);
        QVERIFY(validadoresLigados());
    }

    // A failure that is no batch's (an edition the database will not update) writes nothing,
    // not even the header; the error is shown, the preview stays open, the validators are back.
    void falhaNaoGravaNada()
    {
        cadastro("Morvinta");
        m_fx->exec(QStringLiteral("ALTER TABLE EDICAO ADD CONSTRAINT CK_TESTE_EDICAO "
                                  "CHECK (CODIGO <> 503 OR TIPO_RECOLHIMENTO <> 'P')"));
        bool continuaAberta = false;
        importar(Format::Morvinta,
                 arquivo(QStringLiteral("ce.csv"), {morvinta({}), morvinta({{10, "57"}, {21, "P"}, {26, "2"}})}),
                 [&](TfImportar &p) {
                     p.bOK->click();
                     continuaAberta = p.isVisible();
                     // a second import while this one runs does nothing
                     returncallimport::importFile(m_janela.get(), Format::Morvinta, QStringLiteral("/nao/existe"));
                     p.bCancelar->click();
                 });
        QVERIFY(continuaAberta);
        QCOMPARE(m_fx->errors().size(), 1);
        QVERIFY2(m_fx->errors().first().contains(QStringLiteral("CK_TESTE_EDICAO")), qPrintable(m_fx->errors().first()));
        QCOMPARE(contar("CE") + contar("CE_ITEM"), 0);
        QCOMPARE(escalar("SELECT SUM(ENCALHE) FROM EDICAO").toInt(), 0);
        QCOMPARE(dm().cdsCEItem.recordCount(), 0);
        QCOMPARE(dm().cdsCEItem.changeCount(), 0);
        QVERIFY(validadoresLigados());
        QVERIFY(!distributorimport::running());
        QCOMPARE(m_janela->windowTitle(), QStringLiteral("Chamada Encalhe Item"));
    }

    // Every import makes its own header, read back by the key its insert returned: a header of
    // the same number and day with a higher key (another workstation's) is never taken.
    void duasImportacoesNoDia()
    {
        cadastro("Morvinta");
        m_fx->exec(QStringLiteral("INSERT INTO CE (ID, CODIGO, CODIGOF) VALUES (900000, 900000, 4501)"));
        const QString path = arquivo(QStringLiteral("ce.csv"), {morvinta({})});
        importar(Format::Morvinta, path);
        importar(Format::Morvinta, path);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        QCOMPARE(escalar("SELECT COUNT(*) FROM CE WHERE CODIGOF = 4501 AND EMISSAO = CURRENT_DATE").toInt(), 3);
        QCOMPARE(escalar("SELECT COUNT(*) FROM CE_ITEM WHERE CE_ID = 900000").toInt(), 0);
        QCOMPARE(escalar("SELECT LIST(N, ',') FROM (SELECT COUNT(*) N FROM CE_ITEM GROUP BY CE_ID)").toString(),
                 QStringLiteral("2,2"));

        // the write's own answer names the header its items went on
        returncallimport::prepareStaging(dm().cdsImportar);
        distributor::ReturnCallStagingRow l;
        l.item = 1;
        l.fornecedorCodigo = 10;
        l.ceCodigoF = 4501;
        l.produtoCodigoF = 1234;
        l.produtoNome = QStringLiteral("Revista");
        l.edicaoCodigoF = 57;
        l.edicaoCapa = QStringLiteral("57");
        l.remessa = 10;
        l.preco = Money::fromRaw(129000);
        l.desconto = Money::fromRaw(250000);
        l.lancamento = l.recolhimento = QDate::currentDate();
        l.tipoRecolhimento = QStringLiteral("T");
        returncallimport::stageRows(dm().cdsImportar, {l});
        returncallimport::VerificarImportacao(dm(), dm().cdsImportar);
        const returncallimport::WriteResult r = returncallimport::GravarImportacao(dm(), dm().cdsImportar);
        dm().cdsImportar.close();
        QCOMPARE(r.written, 1);
        QVERIFY(r.failed.isEmpty());
        QCOMPARE(r.ceCodigof, 4501);
        QCOMPARE(escalar("SELECT CE_ID FROM CE_ITEM WHERE EDICAO_ID = 503").toLongLong(), r.ceId);
        QCOMPARE(escalar("SELECT CODIGO FROM CE WHERE ID = :ID", {r.ceId}).toLongLong(), r.ceCodigo);
        QVERIFY(r.ceId < 900000);
    }

    // The questions with their exact words and captions; Cancel writes nothing.
    void perguntas_data()
    {
        QTest::addColumn<int>("formato");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QList<QByteArray>>("linhas");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("pergunta");

        QTest::newRow("Morvinta estoque") << int(Format::Morvinta) << "Morvinta" << QList<QByteArray>{morvinta({{1, "1"}})}
                                          << "Estoque" << "Arquivo de estoque.\r\rContinuar?";
        QTest::newRow("Morvinta nota") << int(Format::Morvinta) << "Morvinta" << QList<QByteArray>{morvinta({{1, "2"}})}
                                       << "Nota" << "Arquivo de nota.\r\rContinuar?";
        QTest::newRow("Morvinta ponto") << int(Format::Morvinta) << "Morvinta" << QList<QByteArray>{morvinta({{2, "88"}})}
                                        << "Chamada Encalhe" << "Arquivo é do ponto 88\n\nContinuar?";
        QTest::newRow("Distrib ponto") << int(Format::Distrib) << "Distrib"
                                       << QList<QByteArray>{"1;0123;Distribuidora", distrib("56", "0500", "10")}
                                       << "Chamada Encalhe" << "Chamada encalhe é do ponto 123\n\nContinuar?";
        QTest::newRow("Transbanca ponto") << int(Format::Transbanca) << "Transbanca"
                                          << QList<QByteArray>{transbanca(56, 10, 500, 375).replace(22, 5, "00123")}
                                          << "Chamada Encalhe" << "Chamada encalhe é do ponto 123\n\nContinuar?";
    }

    void perguntas()
    {
        QFETCH(int, formato);
        QFETCH(QString, tipo);
        QFETCH(QList<QByteArray>, linhas);
        QFETCH(QString, titulo);
        QFETCH(QString, pergunta);
        cadastro(qPrintable(tipo));
        m_fx->messages().answers = {Messages::Cancel};
        importar(Format(formato), arquivo(QStringLiteral("ce.txt"), linhas));
        QVERIFY(!m_previaVista);
        QCOMPARE(m_fx->messages().shown.size(), 1);
        QCOMPARE(m_fx->messages().shown.first().caption, titulo);
        QCOMPARE(m_fx->messages().shown.first().text, pergunta);
        QCOMPARE(m_fx->messages().shown.first().icon, Messages::Icon::Question);
        QCOMPARE(contar("CE") + contar("CE_ITEM"), 0);
        QVERIFY(!dm().cdsImportar.isActive());

        // OK reads on
        m_fx->resetMessages();
        m_fx->messages().answers = {Messages::Ok};
        importar(Format(formato), arquivo(QStringLiteral("ce.txt"), linhas));
        QVERIFY(m_previaVista);
        QCOMPARE(contar("CE"), 1);
    }

    // aImportar: the open dialog in the return-calls folder with the four formats; the filter
    // chosen picks the reader.
    void dialogoDeArquivo()
    {
        cadastro("Transbanca");
        dm().PastaCE = m_dir.path();
        const QString path = arquivo(QStringLiteral("ce.rcl"), {transbanca(56, 10, 500, 375)});
        QFileDialog dialogo;
        dialogo.setOption(QFileDialog::DontUseNativeDialog);
        dialogo.setFileMode(QFileDialog::ExistingFile);
        QStringList filtros;
        QString pasta;
        QString nome;
        quando([&] {
            if (!dialogo.isVisible())
                return false;
            if (filtros.isEmpty()) {
                filtros = dialogo.nameFilters();
                pasta = dialogo.directory().absolutePath();
                if (auto *e = dialogo.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    nome = e->text();
                dialogo.selectNameFilter(QStringLiteral("Transbanca (*.rcl)"));
            }
            if (dialogo.selectedFiles().value(0) != path) {
                if (auto *e = dialogo.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    e->setText(QFileInfo(path).fileName());
                return false;
            }
            static_cast<QDialog &>(dialogo).done(QDialog::Accepted);
            return true;
        });
        quando([] {
            TfImportar *p = previaAberta();
            if (p)
                p->bOK->click();
            return p != nullptr;
        });
        returncallimport::aImportarExecute(m_janela.get(), &dialogo);
        QCOMPARE(filtros, QStringList({"Morvinta (*.csv *.txt)", "Distrib (*.txt)", "SIC (*.rtx)", "Transbanca (*.rcl)"}));
        QCOMPARE(pasta, QDir(m_dir.path()).absolutePath());
        QCOMPARE(nome, QStringLiteral("Chamada Encalhe"));
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        QCOMPARE(itensGravados(), QStringLiteral("501:1:6:6:0,502:1:4:4:0"));
    }
};

QTEST_MAIN(TestReturnCallImport)
#include "tst_returncallimport.moc"
