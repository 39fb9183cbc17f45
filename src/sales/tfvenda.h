#pragma once

#include "common/money.h"
#include "data/dataset/dataset.h"
#include "framework/tfbase.h"
#include "sales/editionlookup.h"

#include <QDate>
#include <QPointer>

#include <utility>

class QAbstractItemDelegate;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QStatusBar;
class QToolButton;
class TMDBGrid;

namespace velto {
class RadioGroup;
class ReportCanvas;
}

// The point of sale: the seller scans or types editions into the lines of the in-memory
// cdsVenda, picks the customer and the payment kind, types the amount paid and posts the
// sale (F2) as one MOVIMENTO row per line, all in one transaction. With no line it records a
// payment on a registered customer's account. The database's triggers move the stock and
// the balances; the window never writes EDICAO or CLIENTE.
class TfVenda : public TfBase
{
    Q_OBJECT

public:
    explicit TfVenda(QWidget *parent = nullptr);
    ~TfVenda() override;

    // The lines: QUANTIDADE, CODIGO_BARRAS, EDICAO_ID, EDICAO_CODIGO, PRODUTO_NOME,
    // TITULO_CAPA, EDICAO_CAPA, PRECO, CAPA, ESTOQUE, MINIMO.
    velto::DataSet cdsVenda;
    // The two aggregates over the posted lines: SUM(QUANTIDADE) and SUM(QUANTIDADE * PRECO).
    qint64 TOTAL_QUANTIDADE() const;
    velto::Money TOTAL_VENDA() const;

    // controls
    QLineEdit *eClienteCodigo = nullptr;
    QLineEdit *eClienteNome = nullptr;
    QToolButton *sbtCliente = nullptr;
    velto::RadioGroup *rgHistorico = nullptr;
    QLabel *iCapa = nullptr;
    QSplitter *spCapa = nullptr;
    TMDBGrid *dbgVenda = nullptr;
    QLineEdit *eTotal = nullptr;
    QPushButton *bAplicar = nullptr;
    QPushButton *bCancelar = nullptr;
    QStatusBar *sbVenda = nullptr;

    // commands
    QAction *aAplicar = nullptr;
    QAction *aCancelar = nullptr;
    QAction *aEstoque = nullptr;
    QAction *aPintarVenda = nullptr;
    QAction *aCapa = nullptr;
    QAction *aCliente = nullptr;
    QAction *aEdicao = nullptr;
    QAction *aListaFoco = nullptr;
    QAction *aRecibo = nullptr;
    QAction *aReciboBobina = nullptr;
    QAction *aTotal = nullptr;

    // the sale
    int ClienteID = 1;          // 1: the anonymous consumer
    qint64 Quantidade = 0;      // TOTAL_QUANTIDADE
    QString ClienteCNPJ;
    QString Capa;               // cover shown
    QDate Pagamento;            // the customer's last payment
    velto::Money Limite;
    velto::Money Saldo;         // negative: the customer owes
    velto::Money Total;         // paid
    velto::Money Conta;         // TOTAL_VENDA
    velto::Money Troco;         // Total - Conta; negative: money missing

    // The text of a status panel: 0 "Qtde", 1 "Conta", 2 "Troco", 3 "Mensagem".
    QString panelText(int panel) const;

    void CalcularTroco();
    void aAplicarExecute();
    void aCancelarExecute();
    void aClienteExecute();
    void aColarExecute();
    void aEdicaoExecute();
    void eClienteCodigoExit();
    void eClienteNomeExit();
    void eTotalExit();

    // The customer row's ID, CODIGO, NOME, CNPJ, PAGAMENTO, LIMITE and SALDO become the sale's
    // customer (a lookup's answer, the register's current row after F3 or a paste).
    void takeCustomer(const velto::DataSet &row);
    // Back to the anonymous consumer.
    void takeConsumer();

    // Enter or Tab on a line: posts it when its edition was found, then a fresh line follows.
    void commitLine();
    // The grid's focus on the fresh line's barcode column.
    void focusBarcode();
    // The receipts may run: a line, or an amount paid.
    bool receiptsAllowed() const;

    // The receipts of the sale on the screen, before it is posted: on paper through the report
    // run (F11) and as the receipt printer's text (F12). Neither posts, changes or clears it.
    void aReciboExecute();
    void aReciboBobinaExecute();
    void ReciboPrintHeader(velto::ReportCanvas &c);
    void ReciboPrint(velto::ReportCanvas &c);

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildActions();
    void buildLines();
    void setUpGrid();
    void fitToGrid();
    void lookUpEdition(velto::Field &sender, velto::sales::LookupColumn column, const QString &text);
    void lineMissed(const QString &text, bool productFallback);
    void linesChanged();
    std::pair<qint64, velto::Money> totals() const;   // TOTAL_QUANTIDADE, TOTAL_VENDA
    void ensureFreshLine();
    void completeTypedLine();
    void clearSale();
    void resetPanels();
    void setPanel(int panel, const QString &text);
    void checkCredit() const;
    void applyColouring();
    void showCover(bool shown);
    void loadCover();
    void currentLineChanged();
    bool hasLines() const;
    // The sale on the screen may be dropped: it holds no line, or the seller says so.
    bool confirmDropSale() const;
    // What F2 and the receipts take first: a customer typed but not left, the line being typed.
    void settleTypedInput();
    QString paymentCaption() const;
    bool onCredit() const;

    // The lines' fields, found by name once when the lines are built: a scan reads and writes
    // a dozen of them.
    struct LineFields
    {
        velto::Field *QUANTIDADE = nullptr;
        velto::Field *CODIGO_BARRAS = nullptr;
        velto::Field *EDICAO_ID = nullptr;
        velto::Field *EDICAO_CODIGO = nullptr;
        velto::Field *PRODUTO_NOME = nullptr;
        velto::Field *TITULO_CAPA = nullptr;
        velto::Field *EDICAO_CAPA = nullptr;
        velto::Field *PRECO = nullptr;
        velto::Field *CAPA = nullptr;
        velto::Field *ESTOQUE = nullptr;
        velto::Field *MINIMO = nullptr;
    };
    LineFields m_line;
    QLabel *m_panels[4] = {};
    bool m_coverShown = false;
    bool m_deleting = false;
};

// The modeless instance the main window opens; null while none is open.
extern QPointer<TfVenda> fVenda;
