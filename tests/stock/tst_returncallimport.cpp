// The return-call import from the distributors' files over a real database: each format end
// to end (one new header, an item per batch of every edition found, the discrepancies in
// ERRO, the editions' quantities kept by the database), an unknown edition, a partial recall,
// batches the rules or the database refuse listed at the end, a failure that writes nothing
// and gives the validators back, two imports of one day, two workstations writing at once,
// the questions and the open dialog; imports beside tills selling the very editions of the
// file, from the window's menu too, and one of 2,000 lines; batches another workstation
// commits during the write, a till selling while the header waits for another import's code,
// a sale committed between the read of the editions' figures and the write, an attempt run
// again, and one that meets a row another workstation keeps past the time it may retry.
#include "clerk.h"
#include "common/error.h"
#include "data/dataset/dataerror.h"
#include "data/dataset/dataset.h"
#include "data/firebird/connection.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/firebird/unitofwork.h"
#include "framework/grid/tmdbgrid.h"
#include "framework/lookuptargets.h"
#include "framework/tfimportar.h"
#include "registerfixture.h"
#include "registers/tffornecedor.h"
#include "stock/distributorimportflow.h"
#include "stock/returncallimport.h"
#include "stock/tfceitem.h"
#include "anotherworkstation.h"
#include "tills.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

using namespace velto;
using distributor::Format;
using velto::test::Clerk;
using velto::test::OpenTransaction;
using velto::test::RegisterFixture;
using velto::test::TillsSelling;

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

// The editions the tills sell beside the imports: edition 56 in its two batches and 57, as the
// file names them, each with copies the tills never sell out.
const QHash<int, int> kRemessaNasCaixas{{501, 600000}, {502, 400000}, {503, 500000}};

// The record conflicts the server counted on this attachment so far: each a row found held
// by another transaction.
int conflitosDe(fb::Connection &c)
{
    return c.query(QStringLiteral("SELECT R.MON$RECORD_CONFLICTS FROM MON$ATTACHMENTS A"
                                  " JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = A.MON$STAT_ID"
                                  " WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"))
        .rows.value(0).value(0).toInt();
}

// The unit of work's message when another workstation keeps a row past the time it retries.
bool mensagemDeConflito(const QString &texto)
{
    return texto.startsWith(QStringLiteral("Outra estação "))
        && texto.contains(QStringLiteral(" Nada foi gravado: tente de novo em instantes.\n\n"));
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
            if (previa) {
                previa(*p);
            } else {
                p->bOK->click();
                if (p->isVisible())   // a failed write leaves it open
                    p->bCancelar->click();
            }
            return true;
        });
        distributorimport::importFile(m_janela.get(), distributorimport::Kind::ReturnCall, formato, path);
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

    // The editions of cadastro() with copies the tills never sell out.
    void cadastroNasCaixas()
    {
        cadastro("Morvinta");
        for (auto it = kRemessaNasCaixas.cbegin(); it != kRemessaNasCaixas.cend(); ++it)
            m_fx->exec(QStringLiteral("UPDATE EDICAO SET REMESSA = :R WHERE ID = :ID"), {it.value(), it.key()});
    }

    // The file of the imports beside the tills, every row of recall kind `tipo`: edition 56
    // with the copies of both batches, edition 57 at a price the edition does not have.
    QString arquivoNasCaixas(const QByteArray &tipo)
    {
        return arquivo(QStringLiteral("ce-%1.csv").arg(QLatin1String(tipo)),
                       {morvinta({{14, "1000000"}, {21, tipo}}),
                        morvinta({{10, "57"}, {14, "500000"}, {17, "5,9"}, {21, tipo}, {26, "2"}})});
    }

    // The copies of each edition the tills sold, as committed now.
    QHash<int, int> vendidas()
    {
        QHash<int, int> out;
        const auto r = dm().sqlcPrincipal.query(QStringLiteral("SELECT ID, VENDA FROM EDICAO WHERE ID IN (501, 502, 503)"));
        for (const QVariantList &l : r.rows)
            out.insert(l.value(0).toInt(), l.value(1).toInt());
        return out;
    }

    // The items go, so the editions' returns and settled copies are 0 again; in one unit of
    // work that first holds the editions the delete's triggers write, as the program's delete
    // does: the tills sell the same editions, and a sale in flight is waited for.
    void semItens()
    {
        TdmA &d = dm();
        fb::runUnitOfWork(d.sqlcPrincipal, [&d](fb::Transaction &t) {
            fb::QueryResult r;
            fb::Statement(d.sqlcPrincipal, QStringLiteral("SELECT DISTINCT EDICAO_ID FROM CE_ITEM")).fetch(t, r);
            std::vector<qint64> edicoes;
            for (const QVariantList &l : std::as_const(r.rows))
                edicoes.push_back(l.value(0).toLongLong());
            d.holdEditions(t, edicoes);
            fb::Statement(d.sqlcPrincipal, QStringLiteral("DELETE FROM CE_ITEM")).execute(t);
        });
    }

    // What is wrong with the return call `ce` an import of arquivoNasCaixas(tipo) (or of a
    // file that begins as it does) wrote while the tills sold, their sales committed `antes` it
    // started and `depois` it ended, as far as the tills' editions go; nothing when it is right. Each batch's item settles the sales of one moment in between and, on a
    // total recall, returns every other copy; the batches take the file's recall kind; the list
    // holds the items as stored, with the file's differences in ERRO; the editions' returns and
    // settled copies are their items'.
    QStringList conferir(qint64 ce, const QString &tipo, const QHash<int, int> &antes, const QHash<int, int> &depois)
    {
        QStringList errado;
        const auto r = dm().sqlcPrincipal.query(
            QStringLiteral("SELECT I.EDICAO_ID, I.ITEM, I.REMESSA, I.ENCALHE, I.VENDA, E.TIPO_RECOLHIMENTO"
                           " FROM CE_ITEM I JOIN EDICAO E ON E.ID = I.EDICAO_ID"
                           " WHERE I.CE_ID = :CE AND I.EDICAO_ID IN (501, 502, 503) ORDER BY I.EDICAO_ID"),
            {ce});
        QStringList gravados;
        QList<int> edicoes;
        for (const QVariantList &l : r.rows) {
            const int e = l.value(0).toInt();
            const int remessa = l.value(2).toInt(), encalhe = l.value(3).toInt(), venda = l.value(4).toInt();
            edicoes << e;
            if (l.value(1).toInt() != (e == 503 ? 2 : 1) || remessa != kRemessaNasCaixas.value(e))
                errado << QStringLiteral("%1: item %2 of %3 copies").arg(e).arg(l.value(1).toInt()).arg(remessa);
            if (venda < antes.value(e) || venda > depois.value(e))
                errado << QStringLiteral("%1: settles %2 sold, the tills had sold %3 to %4")
                              .arg(e).arg(venda).arg(antes.value(e)).arg(depois.value(e));
            if (encalhe != (tipo == QLatin1String("T") ? remessa - venda : 0))
                errado << QStringLiteral("%1: returns %2 of %3 with %4 sold").arg(e).arg(encalhe).arg(remessa).arg(venda);
            if (l.value(5).toString() != tipo)
                errado << QStringLiteral("%1: recall kind %2").arg(e).arg(l.value(5).toString());
            gravados << QStringLiteral("%1:%2/%3%4=%5").arg(e).arg(encalhe).arg(venda).arg(tipo)
                            .arg(e == 503 ? QStringLiteral(" Preço: 5,90") : QString());
        }
        if (edicoes != QList<int>{501, 502, 503})
            errado << QStringLiteral("items of editions %1").arg(QVariant::fromValue(edicoes).toStringList().join(u','));

        DataSet &cds = dm().cdsCEItem;
        const int ceId = cds.fieldByName(QStringLiteral("CE_ID")).index();
        const int ed = cds.fieldByName(QStringLiteral("EDICAO_ID")).index();
        const int en = cds.fieldByName(QStringLiteral("ENCALHE")).index();
        const int ve = cds.fieldByName(QStringLiteral("VENDA")).index();
        const int tr = cds.fieldByName(QStringLiteral("TIPO_RECOLHIMENTO")).index();
        const int erro = cds.fieldByName(QStringLiteral("ERRO")).index();
        QStringList listados;
        for (int i = 0; i < cds.rowCount(); ++i)
            if (cds.valueAt(i, ceId).toLongLong() == ce && kRemessaNasCaixas.contains(cds.valueAt(i, ed).toInt()))
                listados << QStringLiteral("%1:%2/%3%4=%5").arg(cds.valueAt(i, ed).toInt()).arg(cds.valueAt(i, en).toInt())
                                .arg(cds.valueAt(i, ve).toInt()).arg(cds.valueAt(i, tr).toString(), cds.valueAt(i, erro).toString());
        listados.sort();
        if (listados != gravados || cds.changeCount() != 0)
            errado << QStringLiteral("listed %1 for %2").arg(listados.join(u','), gravados.join(u','));
        errado << velto::test::editionsOutOfStep(dm().sqlcPrincipal, {501, 502, 503});
        return errado;
    }

    // The staging set of `dm` holding a line of the file for each of product 1234's editions
    // `edicoes`, items 1, 2..., checked, as the preview shows them before OK.
    static void encenado(TdmA &dm, const QList<int> &edicoes)
    {
        returncallimport::prepareStaging(dm.cdsImportar);
        QList<distributor::ReturnCallStagingRow> linhas;
        for (const int edicao : edicoes) {
            distributor::ReturnCallStagingRow &l = linhas.emplace_back();
            l.item = int(linhas.size());
            l.fornecedorCodigo = 10;
            l.ceCodigoF = 4501;
            l.produtoCodigoF = 1234;
            l.produtoNome = QStringLiteral("Revista");
            l.edicaoCodigoF = edicao;
            l.edicaoCapa = QString::number(edicao);
            l.remessa = 10;
            l.preco = Money::fromRaw(50000);
            l.desconto = Money::fromRaw(250000);
            l.lancamento = l.recolhimento = QDate::currentDate();
            l.tipoRecolhimento = QStringLiteral("T");
        }
        returncallimport::stageRows(dm.cdsImportar, linhas);
        returncallimport::VerificarImportacao(dm, dm.cdsImportar);
    }

    // A data module on a connection of its own: another workstation of the shop.
    std::unique_ptr<TdmA> outraEstacao(const fb::ConnectionParams &login)
    {
        TdmA &aqui = dm();
        auto outra = std::make_unique<TdmA>();
        dmA = &aqui;
        outra->sqlcPrincipal.setParams(login);
        outra->sqlcPrincipal.attach();
        return outra;
    }

    // One import confirmed with OK in the preview, as the clerk clicks it; a preview a failed
    // write left open is cancelled. `comecar` starts the import and returns when it is over.
    void confirmarPrevia(const std::function<void()> &comecar)
    {
        const QPointer<QTimer> passo = quando([] {
            TfImportar *p = previaAberta();
            if (!p || !p->isActiveWindow())
                return false;
            Clerk::click(p->bOK);
            if (p->isVisible())
                Clerk::click(p->bCancelar);
            return true;
        });
        comecar();
        delete passo.data();
    }

    // The clerk's "Importar..." from the list's menu, the file's name typed into the dialog
    // and Enter.
    void importarPelaJanela(TfCEItem &w, const QString &path)
    {
        QVERIFY(Clerk::clickTab(w.pcCadastro, w.tsLista));
        const QPointer<QTimer> digitar = quando([&w, path] {
            QWidget *foco = QApplication::focusWidget();
            if (QApplication::activeModalWidget() != w.odCadastro || !foco || !w.odCadastro->isAncestorOf(foco))
                return false;
            Clerk::type(path);
            Clerk::press(Qt::Key_Return);
            return true;
        });
        Clerk::rightClick(w.dbgCadastro->viewport());
        const bool escolhido = Clerk::chooseInMenu(QStringLiteral("Importar..."));
        const bool digitado = !digitar;
        delete digitar.data();
        QVERIFY(escolhido);
        QVERIFY(digitado);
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

    // The file's cover title, barcode and cover fill an item where its edition has none, and
    // the clerk reads them in the list after the import; an edition's own texts stay.
    void textosDoArquivoNaLista()
    {
        cadastro("Morvinta");
        m_fx->exec(QStringLiteral("UPDATE EDICAO SET TITULO_CAPA = 'Capa Propria', CODIGO_BARRAS = '7890000000503', "
                                  "CAPA = 'propria' WHERE ID = 503"));
        importar(Format::Morvinta,
                 arquivo(QStringLiteral("ce.csv"), {morvinta({}), morvinta({{10, "57"}, {26, "2"}})}));
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        DataSet &cds = dm().cdsCEItem;
        const auto coluna = [&cds](const char *nome) { return cds.fieldByName(QLatin1String(nome)).index(); };
        QStringList textos;
        for (int i = 0; i < cds.rowCount(); ++i)
            textos << QStringLiteral("%1:%2/%3/%4")
                          .arg(cds.valueAt(i, coluna("EDICAO_CODIGO")).toString(),
                               cds.valueAt(i, coluna("TITULO_CAPA")).toString(),
                               cds.valueAt(i, coluna("CODIGO_BARRAS")).toString(), cds.valueAt(i, coluna("CAPA")).toString());
        textos.sort();
        QCOMPARE(textos, QStringList({"501:Titulo/7891000000056/capa56", "502:Titulo/7891000000056/capa56",
                                      "503:Capa Propria/7890000000503/propria"}));
        QCOMPARE(cds.changeCount(), 0);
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
                     distributorimport::importFile(m_janela.get(), distributorimport::Kind::ReturnCall, Format::Morvinta,
                                                   QStringLiteral("/nao/existe"));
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

    // Two workstations write an import at the same moment, round after round, each of its own
    // editions: both land, each on a header of its own with a code of its own, the second
    // taking the next code when the first stored the one it had taken.
    void duasEstacoesAoMesmoTempo()
    {
        constexpr int kRodadas = 12;
        cadastro("Morvinta");
        // the other workstation: a data module on a connection of its own
        TdmA &aqui = dm();
        const std::unique_ptr<TdmA> outra = outraEstacao(m_fx->db().params());
        QStringList falhas;
        for (int rodada = 1; rodada <= kRodadas; ++rodada) {
            encenado(aqui, {56});
            encenado(*outra, {57});
            const int antes = contar("CE");
            returncallimport::WriteResult resultado[2];
            QString erro[2];
            std::atomic<int> prontas{0};
            const auto gravar = [&](int i, TdmA &estacao) {
                ++prontas;
                while (prontas < 2) {
                }
                try {
                    resultado[i] = returncallimport::GravarImportacao(estacao, estacao.cdsImportar);
                } catch (const std::exception &e) {
                    const auto *v = dynamic_cast<const Error *>(&e);
                    erro[i] = v ? v->message() : QString::fromUtf8(e.what());
                }
            };
            std::thread a(gravar, 0, std::ref(aqui)), b(gravar, 1, std::ref(*outra));
            a.join();
            b.join();
            aqui.cdsImportar.close();
            outra->cdsImportar.close();
            QStringList errado;
            for (int i = 0; i < 2; ++i) {
                if (!erro[i].isEmpty())
                    errado << erro[i];
                else if (escalar("SELECT CODIGO FROM CE WHERE ID = :ID", {resultado[i].ceId}).toLongLong()
                         != resultado[i].ceCodigo)
                    errado << QStringLiteral("header %1 stored with another code than %2")
                                  .arg(resultado[i].ceId).arg(resultado[i].ceCodigo);
            }
            if (errado.isEmpty() && resultado[0].ceCodigo == resultado[1].ceCodigo)
                errado << QStringLiteral("both on code %1").arg(resultado[0].ceCodigo);
            // nothing half written: a failed write leaves no header
            const int gravadas = int(erro[0].isEmpty()) + int(erro[1].isEmpty());
            if (contar("CE") != antes + gravadas)
                errado << QStringLiteral("%1 headers for %2 writes").arg(contar("CE") - antes).arg(gravadas);
            // each import's items on its own header, nothing of the other's
            if (errado.isEmpty()
                && escalar("SELECT LIST(CE_ID || ':' || EDICAO_ID, ',') FROM (SELECT CE_ID, EDICAO_ID FROM CE_ITEM "
                           "WHERE CE_ID IN (:A, :B) ORDER BY EDICAO_ID)", {resultado[0].ceId, resultado[1].ceId})
                           .toString()
                       != QStringLiteral("%1:501,%1:502,%2:503").arg(resultado[0].ceId).arg(resultado[1].ceId))
                errado << QStringLiteral("items on the wrong headers");
            if (!errado.isEmpty())
                falhas << QStringLiteral("round %1: %2").arg(rodada).arg(errado.join(QStringLiteral(" | ")));
            semItens();
        }
        qInfo("%d of %d rounds with both imports written", kRodadas - int(falhas.size()), kRodadas);
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));
        QCOMPARE(velto::test::editionsOutOfStep(dm().sqlcPrincipal, {501, 502, 503}), QStringList());
    }

    // Imports of a return call whose editions 2 to 4 tills keep selling, round after round,
    // through the import command and from the window's menu as the clerk gives it: every
    // import is written whole, each item settling the sales committed at one moment between
    // its start and its end; no till fails, and the editions' figures follow their sales and
    // items.
    void aoLadoDasCaixas_data()
    {
        QTest::addColumn<int>("caixas");
        QTest::addColumn<bool>("janela");
        QTest::newRow("2 caixas") << 2 << false;
        QTest::newRow("3 caixas") << 3 << false;
        QTest::newRow("4 caixas") << 4 << false;
        QTest::newRow("janela, 3 caixas") << 3 << true;
    }
    void aoLadoDasCaixas()
    {
        QFETCH(int, caixas);
        QFETCH(bool, janela);
        constexpr int kRodadas = 20;
        cadastroNasCaixas();
        const QString arquivos[] = {arquivoNasCaixas("T"), arquivoNasCaixas("P")};
        std::unique_ptr<TfCEItem> w;
        if (janela) {
            dm().PastaCE = m_dir.path();
            w = std::make_unique<TfCEItem>();
            QVERIFY(Clerk::bringUp(w.get()));
        }

        TillsSelling tills(m_fx->db().params(), caixas, {501, 502, 503});
        QVERIFY2(tills.waitForSales(30), qPrintable(tills.failures().join(u'\n')));
        int gravadas = 0, conflitos = 0;
        qint64 maisLenta = 0;
        QStringList falhas;
        qint64 anterior = 0;
        for (int rodada = 1; rodada <= kRodadas; ++rodada) {
            semItens();
            m_fx->resetMessages();
            const QString tipo = rodada % 2 ? QStringLiteral("T") : QStringLiteral("P");
            const QString &path = arquivos[rodada % 2 ? 0 : 1];
            const QHash<int, int> antes = vendidas();
            const int conflitosAntes = conflitosDe(dm().sqlcPrincipal);
            QElapsedTimer relogio;
            relogio.start();
            confirmarPrevia([&] {
                if (janela)
                    importarPelaJanela(*w, path);
                else
                    distributorimport::importFile(m_janela.get(), distributorimport::Kind::ReturnCall, Format::Morvinta,
                                                  path);
            });
            if (QTest::currentTestFailed())
                return;
            maisLenta = std::max(maisLenta, relogio.elapsed());
            conflitos += conflitosDe(dm().sqlcPrincipal) - conflitosAntes;
            const QHash<int, int> depois = vendidas();
            const qint64 ce = escalar("SELECT COALESCE(MAX(ID), 0) FROM CE").toLongLong();
            QStringList errado = m_fx->errors();
            if (errado.isEmpty() && ce == anterior)
                errado << QStringLiteral("no return call written");
            if (errado.isEmpty())
                errado = conferir(ce, tipo, antes, depois);
            if (errado.isEmpty())
                ++gravadas;
            else
                falhas << QStringLiteral("round %1: %2").arg(rodada).arg(errado.join(QStringLiteral(" | ")));
            anterior = ce;
        }
        tills.stop();
        qInfo("%d tills%s: %d of %d imports written, %d rows found held by a till, slowest %lld ms; %d sales, "
              "%d till failures",
              caixas, janela ? " (window)" : "", gravadas, kRodadas, conflitos, maisLenta, tills.sales(),
              int(tills.failures().size()));
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));
        QVERIFY2(tills.failures().isEmpty(), qPrintable(tills.failures().join(u'\n')));
        // every sale the tills saw committed is stored once and counted once
        for (const int e : {501, 502, 503}) {
            QCOMPARE(escalar("SELECT COUNT(*) FROM MOVIMENTO WHERE EDICAO_ID = :E", {e}).toInt(), tills.salesOf(e));
            QCOMPARE(vendidas().value(e), tills.salesOf(e));
        }
        QCOMPARE(velto::test::editionsOutOfStep(dm().sqlcPrincipal, {501, 502, 503}), QStringList());
    }

    // An import of 2,000 lines beside 2 tills selling three of its editions: no sale fails
    // while the import writes, and the import is right, each of its lines written and listed.
    void importacaoGrandeAoLadoDasCaixas()
    {
        constexpr int kLinhas = 2000;
        cadastroNasCaixas();
        // after the tills' editions, one more edition of 10 copies for every other line
        m_fx->db().isql(QStringLiteral(
                            "SET TERM ^;\n"
                            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN\n"
                            "  WHILE (I < %1) DO BEGIN\n"
                            "    INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, PRECO, REMESSA,"
                            " TIPO_RECOLHIMENTO) VALUES (1000 + :I, 1000 + :I, 100 + :I, 200, '1', 5, 10, 'T');\n"
                            "    I = I + 1;\n"
                            "  END\n"
                            "END^\n"
                            "SET TERM ;^\n"
                            "COMMIT;\n")
                            .arg(kLinhas - 2));
        QList<QByteArray> linhas{morvinta({{14, "1000000"}}),
                                 morvinta({{10, "57"}, {14, "500000"}, {17, "5,9"}, {26, "2"}})};
        for (int i = 0; i < kLinhas - 2; ++i)
            linhas << morvinta({{10, QByteArray::number(100 + i)}, {26, QByteArray::number(3 + i)}});
        const QString path = arquivo(QStringLiteral("grande.csv"), linhas);

        TillsSelling tills(m_fx->db().params(), 2, {501, 502, 503});
        QVERIFY2(tills.waitForSales(30), qPrintable(tills.failures().join(u'\n')));
        const QHash<int, int> antes = vendidas();
        QElapsedTimer relogio;
        relogio.start();
        confirmarPrevia([&] {
            distributorimport::importFile(m_janela.get(), distributorimport::Kind::ReturnCall, Format::Morvinta, path);
        });
        const qint64 levou = relogio.elapsed();
        const QHash<int, int> depois = vendidas();
        tills.stop();
        qInfo("%d lines in %lld ms beside 2 tills: %d sales, %d till failures", kLinhas, levou, tills.sales(),
              int(tills.failures().size()));
        QVERIFY2(tills.failures().isEmpty(), qPrintable(tills.failures().join(u'\n')));
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join(u'\n')));
        QCOMPARE(contar("CE"), 1);
        const qint64 ce = escalar("SELECT ID FROM CE").toLongLong();
        QCOMPARE(conferir(ce, QStringLiteral("T"), antes, depois), QStringList());
        // every other line: its item, all 10 copies returned, in the list as stored
        QCOMPARE(escalar("SELECT COUNT(*) FROM CE_ITEM I JOIN EDICAO E ON E.ID = I.EDICAO_ID WHERE I.CE_ID = :CE"
                         " AND E.ID >= 1000 AND I.ITEM = E.CODIGOF - 97 AND I.REMESSA = 10 AND I.ENCALHE = 10"
                         " AND I.VENDA = 0 AND E.ENCALHE = 10",
                         {ce})
                     .toInt(),
                 kLinhas - 2);
        QCOMPARE(dm().cdsCEItem.recordCount(), kLinhas + 1);
        QCOMPARE(dm().cdsCEItem.changeCount(), 0);
    }

    // A till's sale of a batch's edition is still open when the import writes (it is committed
    // a moment later): the import waits for it and fills the batch's item from the edition as
    // the sale left it, settling that sale too.
    void vendaAbertaNaCaixa()
    {
        cadastro("Morvinta");
        OpenTransaction venda(m_fx->db().params(),
                              QStringLiteral("INSERT INTO MOVIMENTO (VENDEDOR_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR)"
                                             " VALUES (1, 502, 1, 1, 2.5)"),
                              std::chrono::milliseconds(1000), true);
        QVERIFY2(venda.holding(), qPrintable(venda.failure()));
        importar(Format::Morvinta,
                 arquivo(QStringLiteral("ce.csv"), {morvinta({}), morvinta({{10, "57"}, {17, "5,9"}, {26, "2"}})}));
        venda.end();
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        QCOMPARE(itensGravados(), QStringLiteral("501:1:6:6:0,502:1:4:3:1,503:2:10:10:0"));
        QCOMPARE(errosDosItens(), QStringLiteral("501=,502=,503= Preço: 5,90"));
        QCOMPARE(dm().cdsCEItem.recordCount(), 3);
        QCOMPARE(dm().cdsCEItem.changeCount(), 0);
        QCOMPARE(contar("CE"), 1);
        QCOMPARE(velto::test::editionsOutOfStep(dm().sqlcPrincipal, {501, 502, 503}), QStringList());
    }

    // Another workstation commits an invoice that adds batches of the file's editions while the
    // import writes (as it works on the second line): every line is written with the batches
    // committed before the import's read and none with the new ones, so two lines of one
    // edition are treated alike, whichever comes after the commit.
    void lotesNovosDuranteAGravacao()
    {
        cadastro("Morvinta");
        encenado(dm(), {56, 57, 56});
        fb::Connection outra(m_fx->db().params());
        outra.attach();
        int linhas = 0;
        const returncallimport::WriteResult r =
            returncallimport::GravarImportacao(dm(), dm().cdsImportar, [&](const QString &) {
                if (++linhas != 2)
                    return;
                const auto nota = velto::test::writingTransaction(outra);
                for (const char *lote : {"601, 601, 56, 200, '56'", "602, 602, 57, 200, '57'"})
                    fb::Statement(outra, QStringLiteral("INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, "
                                                        "EDICAO_CAPA, PRECO, REMESSA, TIPO_RECOLHIMENTO) VALUES (%1, 5, 7, 'T')")
                                             .arg(QLatin1String(lote)))
                        .execute(*nota);
                nota->commit();
            });
        dm().cdsImportar.close();
        QCOMPARE(linhas, 3);
        QCOMPARE(contar("EDICAO"), 6);
        QCOMPARE(r.written, 5);
        QVERIFY(r.failed.isEmpty());
        // the third line sees what the first returned, not the new batch
        QCOMPARE(itensGravados(), QStringLiteral("501:1:6:6:0,501:3:0:0:0,502:1:4:4:0,502:3:0:0:0,503:2:10:10:0"));
        QCOMPARE(escalar("SELECT LIST(ENCALHE, ',') FROM EDICAO WHERE ID IN (601, 602)").toString(), QStringLiteral("0,0"));
    }

    // Another workstation's import stored the header code this import takes and has not
    // committed: this import's header waits for it (as long as its connection lets it) while
    // holding no edition of the file yet, so a till sells one of them meanwhile. Once the other
    // import lets the code go, this one takes it and writes, settling that sale.
    void caixaNaoEsperaPeloCabecalho()
    {
        cadastroNasCaixas();
        m_fx->exec(QStringLiteral("CREATE SEQUENCE G_TESTE_CABECALHO"));
        m_fx->exec(QStringLiteral("CREATE TRIGGER TR_TESTE_CABECALHO FOR CE BEFORE INSERT AS "
                                  "DECLARE X BIGINT; BEGIN X = GEN_ID(G_TESTE_CABECALHO, 1); END"));
        const auto cabecalhos = [this] {
            return escalar("SELECT GEN_ID(G_TESTE_CABECALHO, 0) FROM RDB$DATABASE").toInt();
        };
        OpenTransaction outraImportacao(m_fx->db().params(),
                                        QStringLiteral("INSERT INTO CE (ID, CODIGO, CODIGOF) VALUES (900, 1, 1)"),
                                        std::chrono::seconds(120), false);
        QVERIFY2(outraImportacao.holding(), qPrintable(outraImportacao.failure()));
        QCOMPARE(cabecalhos(), 1);

        fb::ConnectionParams paciente = m_fx->db().params();
        paciente.lockTimeoutSeconds = 120;
        const std::unique_ptr<TdmA> estacao = outraEstacao(paciente);
        encenado(*estacao, {56});
        returncallimport::WriteResult r;
        QString erro;
        std::thread gravacao([&] {
            try {
                r = returncallimport::GravarImportacao(*estacao, estacao->cdsImportar);
            } catch (const std::exception &e) {
                const auto *v = dynamic_cast<const Error *>(&e);
                erro = v ? v->message() : QString::fromUtf8(e.what());
            }
        });
        // its header reached, waiting for the other import's code
        QElapsedTimer relogio;
        relogio.start();
        while (cabecalhos() < 2 && relogio.elapsed() < 60000)
            QThread::msleep(10);
        const bool esperando = cabecalhos() >= 2;
        TillsSelling caixa(m_fx->db().params(), 1, {502});
        const bool vendeu = caixa.waitForSales(1);
        caixa.stop();
        outraImportacao.end();
        gravacao.join();
        estacao->cdsImportar.close();
        QVERIFY(esperando);
        QVERIFY2(vendeu, qPrintable(caixa.failures().join(u'\n')));
        QVERIFY2(caixa.failures().isEmpty(), qPrintable(caixa.failures().join(u'\n')));
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QCOMPARE(r.written, 2);
        QCOMPARE(escalar("SELECT CODIGO FROM CE WHERE ID = :ID", {r.ceId}).toInt(), 1);
        QCOMPARE(escalar("SELECT VENDA FROM CE_ITEM WHERE EDICAO_ID = 502").toInt(), caixa.salesOf(502));
        QCOMPARE(velto::test::editionsOutOfStep(dm().sqlcPrincipal, {501, 502}), QStringList());
    }

    // A till's sale committed at the moment the write has read the editions' figures and
    // stores its first item (by a trigger of that item, in a transaction of its own, once):
    // the edition is held from that read to the commit, so the sale cannot land in between
    // unseen. It waits (here, where it is the write's own, until it gives up) and the attempt
    // runs again; every sale committed before the import's end is settled.
    void vendaEntreLeituraEEscrita()
    {
        cadastro("Morvinta");
        m_fx->exec(QStringLiteral("CREATE SEQUENCE G_TESTE_VENDA"));
        m_fx->exec(QStringLiteral(
            "CREATE TRIGGER TR_TESTE_VENDA FOR CE_ITEM AFTER INSERT AS BEGIN "
            "IF (NEW.EDICAO_ID = 501 AND GEN_ID(G_TESTE_VENDA, 1) = 1) THEN IN AUTONOMOUS TRANSACTION DO "
            "INSERT INTO MOVIMENTO (VENDEDOR_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR) VALUES (1, 502, 1, 1, 2.5); "
            "END"));
        importar(Format::Morvinta,
                 arquivo(QStringLiteral("ce.csv"), {morvinta({}), morvinta({{10, "57"}, {17, "5,9"}, {26, "2"}})}));
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        // each edition's sales all settled by its item, the rest returned
        QCOMPARE(escalar("SELECT LIST(VENDA - PAGO, ',') FROM (SELECT VENDA, PAGO FROM EDICAO ORDER BY ID)").toString(),
                 QStringLiteral("0,0,0,0"));
        const int vendidas = contar("MOVIMENTO");
        QCOMPARE(itensGravados(), QStringLiteral("501:1:6:6:0,502:1:4:%1:%2,503:2:10:10:0").arg(4 - vendidas).arg(vendidas));
        QCOMPARE(velto::test::editionsOutOfStep(dm().sqlcPrincipal, {501, 502, 503}), QStringList());
        // the sale met the write's hold, and the write ran again
        QCOMPARE(escalar("SELECT GEN_ID(G_TESTE_VENDA, 0) FROM RDB$DATABASE").toInt(), 2);
    }

    // The first attempt of the write meets a row another workstation holds as it stores the
    // last item (a trigger of that item writes the row, once), after every item was put into
    // the list: the attempt is rolled back and run again. The list holds exactly the items
    // stored, once each, with nothing pending.
    void tentativaDeNovo()
    {
        cadastro("Morvinta");
        m_fx->exec(QStringLiteral("CREATE SEQUENCE G_TESTE_ITEM"));
        m_fx->exec(QStringLiteral("CREATE TRIGGER TR_TESTE_CE_ITEM FOR CE_ITEM AFTER INSERT AS BEGIN "
                                  "IF (NEW.EDICAO_ID = 503 AND GEN_ID(G_TESTE_ITEM, 1) = 1) THEN "
                                  "UPDATE GRUPO SET NOME = NOME WHERE ID = 200; END"));
        OpenTransaction outra(m_fx->db().params(), QStringLiteral("UPDATE GRUPO SET NOME = 'Outro' WHERE ID = 200"),
                              std::chrono::seconds(60), false);
        QVERIFY2(outra.holding(), qPrintable(outra.failure()));
        importar(Format::Morvinta,
                 arquivo(QStringLiteral("ce.csv"), {morvinta({}), morvinta({{10, "57"}, {17, "5,9"}, {26, "2"}})}));
        outra.end();
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        QCOMPARE(escalar("SELECT GEN_ID(G_TESTE_ITEM, 0) FROM RDB$DATABASE").toInt(), 2);
        QCOMPARE(itensGravados(), QStringLiteral("501:1:6:6:0,502:1:4:4:0,503:2:10:10:0"));
        DataSet &cds = dm().cdsCEItem;
        QCOMPARE(cds.changeCount(), 0);
        const int id = cds.fieldByName(QStringLiteral("ID")).index();
        QStringList listados;
        for (int i = 0; i < cds.rowCount(); ++i)
            listados << cds.valueAt(i, id).toString();
        listados.sort();
        QCOMPARE(listados.join(u','), escalar("SELECT LIST(ID, ',') FROM (SELECT CAST(ID AS VARCHAR(12)) ID FROM CE_ITEM "
                                               "ORDER BY 1)").toString());
        QCOMPARE(errosDosItens(), QStringLiteral("501=,502=,503= Preço: 5,90"));
    }

    // Another workstation keeps a row the write needs past the time it may retry: a batch's
    // edition, a row the write of the last item takes (after the items before it are in the
    // list), or the header's code, stored by its own import not yet committed. The clerk reads the conflict message over the preview, which stays open;
    // nothing is written, and nothing of the attempts stays in the list (the earlier import's
    // rows and ERRO stay as they were) nor for the next item typed. Once the row is free, OK
    // again writes it all.
    void registroPresoAlemDasTentativas_data()
    {
        QTest::addColumn<QString>("presa");
        QTest::newRow("edição") << "UPDATE EDICAO SET TITULO_CAPA = 'Outra' WHERE ID = 502";
        QTest::newRow("linha do último item") << "UPDATE GRUPO SET NOME = 'Outro' WHERE ID = 200";
        // another workstation's import stored the code this one takes and has not committed
        QTest::newRow("código do cabeçalho") << "INSERT INTO CE (ID, CODIGO, CODIGOF) VALUES (900, 2, 1)";
    }
    void registroPresoAlemDasTentativas()
    {
        QFETCH(QString, presa);
        cadastro("Morvinta");
        // the item of edition 503 also writes its group's row
        m_fx->exec(QStringLiteral("CREATE TRIGGER TR_TESTE_CE_ITEM FOR CE_ITEM AFTER INSERT AS BEGIN "
                                  "IF (NEW.EDICAO_ID = 503) THEN UPDATE GRUPO SET NOME = NOME WHERE ID = 200; END"));
        importar(Format::Morvinta, arquivo(QStringLiteral("antes.csv"), {morvinta({{10, "57"}, {17, "5,9"}})}));
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        DataSet &cds = dm().cdsCEItem;
        const int linhas = cds.recordCount();
        const QString erros = errosDosItens();
        QCOMPARE(erros, QStringLiteral("503= Preço: 5,90"));
        // CE_ID, CE_CODIGO and ITEM a new item starts with
        const auto proximoItem = [&cds] {
            cds.append();
            const auto cancelar = qScopeGuard([&cds] { cds.cancel(); });
            QStringList v;
            for (const char *c : {"CE_ID", "CE_CODIGO", "ITEM"})
                v << cds.fieldByName(QLatin1String(c)).asString();
            return v.join(u'/');
        };
        const QString proximo = proximoItem();
        const auto edicoes = [this] {
            return escalar("SELECT LIST(X, ',') FROM (SELECT ENCALHE || TIPO_RECOLHIMENTO X FROM EDICAO ORDER BY ID)")
                .toString();
        };
        const QString edicoesAntes = edicoes();

        OpenTransaction outra(m_fx->db().params(), presa, std::chrono::seconds(60), false);
        QVERIFY2(outra.holding(), qPrintable(outra.failure()));
        QStringList mensagens;
        bool aberta = false, fechouDepois = false;
        int cabecalhos = -1, itens = -1, linhasDepois = -1, alteracoes = -1;
        QString errosDepois, proximoDepois, edicoesDepois;
        bool validadores = false;
        importar(Format::Morvinta,
                 arquivo(QStringLiteral("ce.csv"), {morvinta({{21, "P"}}), morvinta({{10, "57"}, {26, "2"}})}),
                 [&](TfImportar &p) {
                     Clerk::click(p.bOK);
                     aberta = p.isVisible();
                     mensagens = m_fx->errors();
                     cabecalhos = contar("CE");
                     itens = contar("CE_ITEM");
                     edicoesDepois = edicoes();
                     linhasDepois = cds.recordCount();
                     alteracoes = cds.changeCount();
                     errosDepois = errosDosItens();
                     proximoDepois = proximoItem();
                     validadores = validadoresLigados();
                     outra.end();
                     if (aberta)
                         Clerk::click(p.bOK);
                     fechouDepois = !p.isVisible();
                     if (!fechouDepois)
                         Clerk::click(p.bCancelar);
                 });
        QVERIFY(aberta);
        QCOMPARE(mensagens.size(), 1);
        QVERIFY2(mensagemDeConflito(mensagens.first()), qPrintable(mensagens.first()));
        QCOMPARE(cabecalhos, 1);
        QCOMPARE(itens, 1);
        QCOMPARE(edicoesDepois, edicoesAntes);
        QCOMPARE(linhasDepois, linhas);
        QCOMPARE(alteracoes, 0);
        QCOMPARE(errosDepois, erros);
        QCOMPARE(proximoDepois, proximo);
        QVERIFY(validadores);

        QVERIFY(fechouDepois);
        QCOMPARE(m_fx->errors().size(), 1);
        QCOMPARE(contar("CE"), 2);
        QCOMPARE(itensGravados(), QStringLiteral("501:1:6:0:0,502:1:4:0:0,503:1:10:10:0,503:2:0:0:0"));
        QCOMPARE(edicoes(), QStringLiteral("0P,0P,10T,0T"));
        QCOMPARE(cds.changeCount(), 0);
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
        distributorimport::aImportarExecute(m_janela.get(), &dialogo, distributorimport::Kind::ReturnCall);
        QCOMPARE(filtros, QStringList({"Morvinta (*.csv *.txt)", "Distrib (*.txt)", "SIC (*.rtx)", "Transbanca (*.rcl)"}));
        QCOMPARE(pasta, QDir(m_dir.path()).absolutePath());
        QCOMPARE(nome, QStringLiteral("Chamada Encalhe"));
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        QCOMPARE(itensGravados(), QStringLiteral("501:1:6:6:0,502:1:4:4:0"));
    }
};

QTEST_MAIN(TestReturnCallImport)
#include "tst_returncallimport.moc"
