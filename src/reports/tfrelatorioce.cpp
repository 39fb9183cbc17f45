#include "reports/tfrelatorioce.h"

#include "common/error.h"
#include "common/formats.h"
#include "common/messages.h"
#include "common/routines_text.h"
#include "data/tdma/tdma.h"
#include "framework/cursorespera.h"
#include "framework/tfcadastro.h"
#include "reporting/bobina/bobinatxt.h"
#include "reporting/tdmr.h"
#include "reports/codenamelookup.h"
#include "reports/returncallreport.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>
#include <tuple>

using namespace velto;

namespace {

const QString Codigo = QStringLiteral("CODIGO");
const QString Codigof = QStringLiteral("CODIGOF");
const QString Duas = QStringLiteral(",##0.00");
const QString Quatro = QStringLiteral(",##0.0000");

QString text(const DataSet &rows, const QString &field)
{
    return rows.fieldByName(field).asString();
}

QString integer(const DataSet &rows, const QString &field, QStringView format = u"0")
{
    return formatInteger(rows.fieldByName(field).asInteger(), format);
}

} // namespace

TfRelatorioCE::TfRelatorioCE(QWidget *parent)
    : ReportDialog(parent)
{
    setWindowTitle(QStringLiteral("Relatório Chamada Encalhe"));

    const auto edit = [this](const char *name, const char *hint) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(10);
        e->setToolTip(QString::fromUtf8(hint));
        bindFormKeyPress(e);
        bindFormKeyDown(e);
        return e;
    };
    eCECodigo = edit("eCECodigo", "Código Chamada Encalhe");
    eCECodigof = edit("eCECodigof", "Códigof Chamada Encalhe");

    aCE = newAction(QStringLiteral("aCE"), QStringLiteral("F12"), QKeySequence(Qt::Key_F12));
    aCE->setToolTip(QStringLiteral("Chamada Encalhe"));
    if (returnCallRegister())
        onExecute(aCE, [this] { aCEExecute(); });
    else
        aCE->setEnabled(false);
    sbtCE = new QToolButton(this);
    sbtCE->setObjectName(QStringLiteral("sbtCE"));
    sbtCE->setDefaultAction(aCE);
    onExecute(aColar, [this] { aColarExecute(); });
    onUpdate(aOK, [this] { return !eCECodigo->text().isEmpty(); });

    const auto check = [](QWidget *parent, const char *name, const char *caption, const char *hint = nullptr) {
        auto *box = new QCheckBox(QString::fromUtf8(caption), parent);
        box->setObjectName(QString::fromLatin1(name));
        if (hint)
            box->setToolTip(QString::fromUtf8(hint));
        return box;
    };
    // Each pair of radio buttons on a panel of its own, so the pairs do not exclude each other.
    const auto pair = [](QWidget *panel, const char *name2, const char *name4) {
        auto *two = new QRadioButton(QStringLiteral("9,99"), panel);
        two->setObjectName(QString::fromLatin1(name2));
        two->setChecked(true);
        auto *four = new QRadioButton(QStringLiteral("9,9999"), panel);
        four->setObjectName(QString::fromLatin1(name4));
        auto *row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(two);
        row->addWidget(four);
        row->addStretch();
        two->setEnabled(false);
        four->setEnabled(false);
        return std::pair{two, four};
    };
    cbEspaco = check(this, "cbEspaco", "&Espaço", "Espaço para anotar encalhe e venda");
    cbPrecoLiquido = check(this, "cbPrecoLiquido", "&Preço Líquido");
    auto *pPreco = new QWidget(this);
    std::tie(rbPrecoLiquidoDecimal2, rbPrecoLiquidoDecimal4) =
        pair(pPreco, "rbPrecoLiquidoDecimal2", "rbPrecoLiquidoDecimal4");
    cbTotalLiquido = check(this, "cbTotalLiquido", "&Total Líquido");
    pTotalLiquido = new QWidget(this);
    pTotalLiquido->setObjectName(QStringLiteral("pTotalLiquido"));
    std::tie(rbTotalLiquidoDecimal2, rbTotalLiquidoDecimal4) =
        pair(pTotalLiquido, "rbTotalLiquidoDecimal2", "rbTotalLiquidoDecimal4");
    cbMensagem = check(this, "cbMensagem", "&Mensagem");
    cbRecibo = check(this, "cbRecibo", "&Recibo");
    cbBobina = check(this, "cbBobina", "&Bobina");
    cbEmail = check(this, "cbEmail", "Em&ail");
    gbListarSegundaLinha = new QGroupBox(QStringLiteral("&Listar Segunda Linha"), this);
    gbListarSegundaLinha->setObjectName(QStringLiteral("gbListarSegundaLinha"));
    cbLancamento = check(gbListarSegundaLinha, "cbLancamento", "Lançamento");
    cbTituloCapa = check(gbListarSegundaLinha, "cbTituloCapa", "Título Capa");
    auto *segunda = new QVBoxLayout(gbListarSegundaLinha);
    segunda->addWidget(cbLancamento);
    segunda->addWidget(cbTituloCapa);
    gbListarSegundaLinha->setVisible(false);

    connect(cbPrecoLiquido, &QCheckBox::toggled, this, [this] { cbPrecoLiquidoClick(); });
    connect(cbTotalLiquido, &QCheckBox::toggled, this, [this] { cbTotalLiquidoClick(); });
    connect(cbBobina, &QCheckBox::toggled, this, [this] { cbBobinaClick(); });

    auto *grid = new QGridLayout;
    const auto label = [&](const QString &caption, QWidget *buddy, int row) {
        auto *l = new QLabel(caption, this);
        l->setBuddy(buddy);
        grid->addWidget(l, row, 0);
    };
    label(QStringLiteral("&Código"), eCECodigo, 0);
    grid->addWidget(eCECodigo, 0, 1);
    grid->addWidget(sbtCE, 0, 2);
    label(QStringLiteral("Código&f"), eCECodigof, 1);
    grid->addWidget(eCECodigof, 1, 1);
    int row = 2;
    for (QWidget *w : std::initializer_list<QWidget *>{cbEspaco, cbPrecoLiquido, pPreco, cbTotalLiquido, pTotalLiquido,
                                                      cbMensagem, cbRecibo, cbBobina, cbEmail})
        grid->addWidget(w, row++, 1, 1, 2);
    grid->addWidget(gbListarSegundaLinha, row, 1, 1, 2);
    grid->setColumnStretch(3, 1);
    corpo()->addLayout(grid);

    QWidget *previous = eCECodigo;
    for (QWidget *next : std::initializer_list<QWidget *>{
             eCECodigof, cbEspaco, cbPrecoLiquido, rbPrecoLiquidoDecimal2, rbPrecoLiquidoDecimal4, cbTotalLiquido,
             rbTotalLiquidoDecimal2, rbTotalLiquidoDecimal4, cbMensagem, cbRecibo, cbBobina, cbEmail, cbLancamento,
             cbTituloCapa}) {
        setTabOrder(previous, next);
        previous = next;
    }

    m_ce = new CodeNameLookup(
        this, eCECodigo, eCECodigof, QStringLiteral("SELECT CODIGO, CODIGOF FROM CE "),
        [this](const DataSet &found) {
            eCECodigo->setText(text(found, Codigo));
            eCECodigof->setText(text(found, Codigof));
            requestActionUpdate();
        },
        CodeNameLookup::Second::OwnNumber);
}

TfRelatorioCE::~TfRelatorioCE() = default;

void TfRelatorioCE::Executar(const QString &codigo, const QString &codigof)
{
    TfRelatorioCE dialog;
    dialog.eCECodigo->setText(codigo);
    dialog.eCECodigof->setText(codigof);
    dialog.ShowModal();
}

std::function<TfCadastro *()> &TfRelatorioCE::returnCallRegister()
{
    static std::function<TfCadastro *()> create;
    return create;
}

void TfRelatorioCE::FormShow()
{
    ReportDialog::FormShow();
    // The restored states come back without their clicks: the dependent controls follow them.
    for (auto [two, four] : {std::pair{rbPrecoLiquidoDecimal2, rbPrecoLiquidoDecimal4},
                             std::pair{rbTotalLiquidoDecimal2, rbTotalLiquidoDecimal4}})
        if (!two->isChecked() && !four->isChecked())
            two->setChecked(true);
    cbPrecoLiquidoClick();
    cbTotalLiquidoClick();
    cbBobinaClick();
    eCECodigo->setFocus();
}

// ---- return call ----

void TfRelatorioCE::eCECodigoExit()
{
    m_ce->codigoExit();
}

void TfRelatorioCE::eCECodigofExit()
{
    m_ce->nomeExit();
}

void TfRelatorioCE::aCEExecute()
{
    m_ce->fromRegister(returnCallRegister()(), dmA->cdsCE);
}

void TfRelatorioCE::aColarExecute()
{
    m_ce->paste(dmA->cdsCE);
}

// ---- options ----

void TfRelatorioCE::cbPrecoLiquidoClick()
{
    rbPrecoLiquidoDecimal2->setEnabled(cbPrecoLiquido->isChecked());
    rbPrecoLiquidoDecimal4->setEnabled(cbPrecoLiquido->isChecked());
}

void TfRelatorioCE::cbTotalLiquidoClick()
{
    rbTotalLiquidoDecimal2->setEnabled(cbTotalLiquido->isChecked());
    rbTotalLiquidoDecimal4->setEnabled(cbTotalLiquido->isChecked());
}

void TfRelatorioCE::cbBobinaClick()
{
    gbListarSegundaLinha->setVisible(cbBobina->isChecked());
}

void TfRelatorioCE::definirFormatos()
{
    sPrecoLiquido = cbPrecoLiquido->isChecked() && rbPrecoLiquidoDecimal4->isChecked() ? Quatro : Duas;
    sTotalLiquido = cbTotalLiquido->isChecked() && rbTotalLiquidoDecimal4->isChecked() ? Quatro : Duas;
}

// ---- the run ----

void TfRelatorioCE::aOKExecute()
{
    startRun(*m_ce, [this] { return AbrirRelatorio(); });
    definirFormatos();
    if (cbBobina->isChecked()) {
        ImprimirBobina();
        return;
    }
    printPages({QStringLiteral("Chamada Encalhe: Código ") + eCECodigo->text() + QStringLiteral(" Códigof ")
                    + eCECodigof->text(),
                [this](ReportCanvas &c) { RelatorioPrintHeader(c); }, [this](ReportCanvas &c) { RelatorioPrint(c); },
                7.0, [this](TdmR &run) {
                    if (cbEmail->isChecked())
                        enviarEmail(run);
                }});
}

void TfRelatorioCE::enviarEmail(TdmR &run)
{
    const std::optional<QString> fornecedor = messages().input(
        QStringLiteral("Fornecedor"), QStringLiteral("Informar o código do fornecedor que deseja enviar email.\n\nCódigo"),
        QString());
    if (!fornecedor)
        return;
    bool ok = false;
    const qlonglong codigo = fornecedor->toLongLong(&ok);
    std::unique_ptr<DataSet> found;
    if (ok && codigo >= std::numeric_limits<qint32>::min() && codigo <= std::numeric_limits<qint32>::max())
        found = dmA->Pesquisar(QStringLiteral("SELECT NOME, EMAIL FROM FORNECEDOR WHERE CODIGO = :CODIGO"), {codigo});
    if (!found || found->isEmpty())
        throw Error(QStringLiteral("Não encontrou fornecedor"));
    found->first();
    run.CriarPdf(run.rvsRelatorio, QStringLiteral("Chamada Encalhe ") + eCECodigof->text(), *fornecedor,
                 text(*found, QStringLiteral("NOME")), text(*found, QStringLiteral("EMAIL")));
}

bool TfRelatorioCE::AbrirRelatorio()
{
    cursorEspera(true);
    const auto restaurar = qScopeGuard([] { cursorEspera(false); });
    DataSet &cds = dmA->cdsRelatorio;
    Provider &dsp = dmA->provedor(cds);
    cds.close();
    bool ok = false;
    const qint32 codigo = eCECodigo->text().toInt(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' não é um valor inteiro válido").arg(eCECodigo->text()));
    dsp.setSql(returnCallReportSql());
    dsp.clearParams();
    dsp.setParam(QStringLiteral("CE_CODIGO"), codigo);
    cds.clearFields();   // the working set takes this query's columns
    dmA->Abrir(cds);
    cds.setIndexFieldNames(returnCallReportOrder());
    return !cds.isEmpty();
}

// ---- on paper ----

void TfRelatorioCE::RelatorioPrintHeader(ReportCanvas &c)
{
    dmR->Cabecalho(QDate::currentDate());
    const double left = c.marginLeft();
    const double right = c.pageWidth() - c.marginRight();
    c.printLeft(left, QStringLiteral("Lanç"));
    c.printRight(left + 17, QStringLiteral("Item"));
    c.printRight(left + 24, QStringLiteral("Des"));
    c.printRight(left + 31, QStringLiteral("Nota"));
    c.printRight(left + 51, QStringLiteral("Código"));
    c.printRight(left + 64, QStringLiteral("Edição"));
    c.printLeft(left + 66, QStringLiteral("Produto"));
    c.printRight(left + 153, QStringLiteral("Rem"));
    c.printRight(left + 162, QStringLiteral("Enc"));
    c.printRight(left + 171, QStringLiteral("Ven"));
    c.printRight(left + 183, QStringLiteral("Preço"));
    c.printRight(right, QStringLiteral("Total"));
    c.rule(0.7);
    c.newLine();
}

void TfRelatorioCE::RelatorioPrint(ReportCanvas &c)
{
    const double left = c.marginLeft();
    const double right = c.pageWidth() - c.marginRight();
    const bool espaco = cbEspaco->isChecked();
    DataSet &cds = dmA->cdsRelatorio;
    ReturnCallTotals totais(espaco);
    for (cds.first(); !cds.eof();) {
        const ReturnCallItem item = ReturnCallItem::current(cds);
        c.printLeft(left, cds.fieldByName(QStringLiteral("LANCAMENTO")).asDate().toString(QStringLiteral("dd/MM")));
        c.printRight(left + 17, integer(cds, QStringLiteral("ITEM")));
        c.printRight(left + 24, discountColumn(item.desconto));
        c.printRight(left + 31, text(cds, QStringLiteral("NOTA_CODIGOF")).right(3));
        c.printRight(left + 51, text(cds, QStringLiteral("EDICAO_CODIGOF")));
        c.printRight(left + 64, text(cds, QStringLiteral("EDICAO_CAPA")));
        const QString nome = text(cds, QStringLiteral("PRODUTO_NOME"));
        const QString titulo = text(cds, QStringLiteral("TITULO_CAPA")).trimmed();
        c.printLeft(left + 66, titulo.isEmpty()
                                   ? nome
                                   : c.cutToWidth(nome.trimmed() + QLatin1Char(',') + titulo.toLower(), 80));
        c.printRight(left + 153, QString::number(item.remessa));
        if (espaco)
            c.printRight(left + 162, item.parcial ? QStringLiteral("****") : QStringLiteral("____"));
        else
            c.printRight(left + 162, item.parcial && item.encalhe == 0 ? QStringLiteral("****")
                                                                       : QString::number(item.encalhe));
        c.printRight(left + 171, espaco ? QStringLiteral("____") : QString::number(item.venda));
        c.printRight(left + 183, cbPrecoLiquido->isChecked() ? item.precoLiquido.format(sPrecoLiquido)
                                                             : item.preco.format(Duas));
        if (espaco)
            c.printRight(right, QStringLiteral("______"));
        else if (cbTotalLiquido->isChecked())
            c.printRight(right, (item.precoLiquido * item.venda).format(sTotalLiquido));
        else
            c.printRight(right, (item.preco * item.venda).format(Duas));
        totais.add(cds);
        cds.next();
        if (cds.eof())
            break;
        if (dmA->LinhaSeparadora && totais.items() % 2 == 0)
            c.rule(0.7);
        c.newLineOrPage();
    }
    c.rule(0.7);
    c.newLineOrPage();
    totaisPagina(c, totais);

    if (cbMensagem->isChecked()) {
        c.rule(0.7);
        for (const QString &mensagem : shop().mensagens) {
            if (mensagem.isEmpty())
                continue;
            c.newLineOrPage();
            c.printLeft(left, mensagem);
        }
        c.rule(0.7);
    }
    if (cbRecibo->isChecked())
        pageReceipt(c);
}

void TfRelatorioCE::totaisPagina(ReportCanvas &c, const ReturnCallTotals &totais)
{
    const double left = c.marginLeft();
    const double right = c.pageWidth() - c.marginRight();
    const ReturnCallAmount &rem = totais.delivered();
    const QString itens = formatInteger(totais.items(), u",##0") + QLatin1Char('/') + formatInteger(rem.quantity, u",##0");
    const std::optional<Money> desconto = totais.commonDiscount();
    const QString line(16, QLatin1Char('_'));
    if (cbEspaco->isChecked()) {
        // A form for the distributor's settlement.
        c.printLeft(left, QStringLiteral("Total"));
        c.printRight(left + 54, itens);
        c.newLineOrPage();
        c.printLeft(left, QStringLiteral("Bruto"));
        c.printRight(left + 54, rem.gross.format(sTotalLiquido));
        c.printLeft(left + 118, QStringLiteral("Total"));
        c.printRight(right, line);
        c.newLineOrPage();
        c.printLeft(left, QStringLiteral("Desconto"));
        c.printRight(left + 54, rem.discount().format(sTotalLiquido));
        if (!cbTotalLiquido->isChecked()) {
            c.printLeft(left + 118, QStringLiteral("Desconto"));
            if (desconto)
                c.printRight(left + 151, desconto->format(u"##0.00") + QLatin1Char('%'));
            c.printRight(right, line);
        }
        c.newLineOrPage();
        c.printLeft(left, QStringLiteral("Líquido"));
        c.printRight(left + 54, rem.net.format(sTotalLiquido));
        c.printLeft(left + 118, QStringLiteral("Total a Pagar"));
        c.printRight(right, line);
        return;
    }
    const ReturnCallAmount &enc = totais.returned();
    const ReturnCallAmount &ven = totais.sold();
    const auto three = [&](const QString &a, const QString &b, const QString &d) {
        c.printRight(left + 76, a);
        c.printRight(left + 131, b);
        c.printRight(right, d);
    };
    c.printLeft(left, QStringLiteral("Total"));
    three(QStringLiteral("Remessa"), QStringLiteral("Encalhe"), QStringLiteral("Venda"));
    c.newLineOrPage();
    c.printLeft(left, QStringLiteral("Quantidade"));
    three(itens, formatInteger(enc.quantity, u",##0"), formatInteger(ven.quantity, u",##0"));
    c.newLineOrPage();
    c.printLeft(left, QStringLiteral("Bruto"));
    three(rem.gross.format(sTotalLiquido), enc.gross.format(sTotalLiquido), ven.gross.format(sTotalLiquido));
    c.newLineOrPage();
    c.printLeft(left, QStringLiteral("Desconto"));
    if (desconto)
        c.printRight(left + 33, desconto->format(u"##0.00") + QLatin1Char('%'));
    three(rem.discount().format(sTotalLiquido), enc.discount().format(sTotalLiquido),
          ven.discount().format(sTotalLiquido));
    c.newLineOrPage();
    c.printLeft(left, QStringLiteral("Líquido"));
    three(rem.net.format(sTotalLiquido), enc.net.format(sTotalLiquido), ven.net.format(sTotalLiquido));
}

// ---- on the receipt printer ----

void TfRelatorioCE::ImprimirBobina()
{
    const bool espaco = cbEspaco->isChecked();
    BobinaTxt bobina(BobinaTxt::Framing::Full);
    bobina.reportHeader(shop(), dmA->Usuario, QDateTime::currentDateTime());
    bobina.text(QStringLiteral("Chamada Encalhe: Codigo ") + eCECodigo->text() + QStringLiteral(" Codigof ")
                + eCECodigof->text());
    bobina.rule();
    bobina.text(CompletarDireita(QStringLiteral("Edicao"), 7) + CompletarDireita(QStringLiteral("Produto"), 13)
                + CompletarEsquerda(QStringLiteral("Rem"), 4) + CompletarEsquerda(QStringLiteral("Enc"), 4)
                + CompletarEsquerda(QStringLiteral("Ven"), 4) + CompletarEsquerda(QStringLiteral("Preco"), 8)
                + CompletarEsquerda(QStringLiteral("Total"), 8));
    bobina.rule();

    DataSet &cds = dmA->cdsRelatorio;
    ReturnCallTotals totais(espaco);
    for (cds.first(); !cds.eof(); cds.next()) {
        const ReturnCallItem item = ReturnCallItem::current(cds);
        QString linha = CompletarDireita(text(cds, QStringLiteral("EDICAO_CAPA")), 7)
                        + CompletarDireita(text(cds, QStringLiteral("PRODUTO_NOME")).left(13), 13)
                        + CompletarEsquerda(QString::number(item.remessa), 4);
        if (espaco)
            linha += (item.parcial ? QStringLiteral(" ***") : QStringLiteral(" ___")) + QStringLiteral(" ___");
        else
            linha += (item.parcial && item.encalhe == 0 ? QStringLiteral(" ***")
                                                        : CompletarEsquerda(QString::number(item.encalhe), 4))
                     + CompletarEsquerda(QString::number(item.venda), 4);
        linha += CompletarEsquerda(cbPrecoLiquido->isChecked() ? item.precoLiquido.format(sPrecoLiquido)
                                                               : item.preco.format(u"0.00"),
                                   8);
        if (espaco)
            linha += QStringLiteral(" _______");
        else if (cbTotalLiquido->isChecked())
            linha += CompletarEsquerda((item.precoLiquido * item.venda).format(sTotalLiquido), 8);
        else
            linha += CompletarEsquerda((item.preco * item.venda).format(u"0.00"), 8);
        bobina.text(linha);

        const QString titulo = text(cds, QStringLiteral("TITULO_CAPA"));
        QString segunda;
        if (cbLancamento->isChecked())
            segunda = cds.fieldByName(QStringLiteral("LANCAMENTO")).asDate().toString(QStringLiteral("dd/MM/yy"));
        if (cbTituloCapa->isChecked() && !titulo.isEmpty())
            segunda += QLatin1Char(' ') + titulo;
        if (!segunda.isEmpty())
            bobina.text(segunda);
        totais.add(cds);
    }

    const ReturnCallAmount &rem = totais.delivered();
    const ReturnCallAmount &enc = totais.returned();
    const ReturnCallAmount &ven = totais.sold();
    const QString blanks = QStringLiteral(" ____________ ____________");
    bobina.rule();
    bobina.text(QStringLiteral("Total") + CompletarEsquerda(QStringLiteral("Remessa"), 17)
                + CompletarEsquerda(QStringLiteral("Encalhe"), 13) + CompletarEsquerda(QStringLiteral("Venda"), 13));
    bobina.text(QStringLiteral("Quantidade")
                + CompletarEsquerda(formatInteger(totais.items(), u"0") + QLatin1Char('/')
                                        + formatInteger(rem.quantity, u"0"), 12)
                + (espaco ? blanks
                          : CompletarEsquerda(formatInteger(enc.quantity, u"0"), 13)
                                + CompletarEsquerda(formatInteger(ven.quantity, u"0"), 13)));
    const auto money = [&](const QString &title, int width, auto value) {
        bobina.text(title + CompletarEsquerda(value(rem).format(sTotalLiquido), width)
                    + (espaco ? blanks
                              : CompletarEsquerda(value(enc).format(sTotalLiquido), 13)
                                    + CompletarEsquerda(value(ven).format(sTotalLiquido), 13)));
    };
    money(QStringLiteral("Bruto"), 17, [](const ReturnCallAmount &a) { return a.gross; });
    money(QStringLiteral("Desconto"), 14, [](const ReturnCallAmount &a) { return a.discount(); });
    money(QStringLiteral("Liquido"), 15, [](const ReturnCallAmount &a) { return a.net; });
    bobina.rule();
    if (const std::optional<Money> desconto = totais.commonDiscount()) {
        bobina.text(QStringLiteral("Desconto") + CompletarEsquerda(desconto->format(u"0.00"), 14));
        bobina.rule();
    }
    if (cbMensagem->isChecked())
        rollMessages(bobina, shop());   // read again: the settings may have changed meanwhile
    if (cbRecibo->isChecked())
        rollReceipt(bobina);
    bobina.finish();
}
