// What a scan redraws at the point of sale: the fresh lines and the figures, never the whole
// window; and what the clerk sees after every scan is what a repaint of everything shows.
#include "clerk.h"
#include "isqlclient.h"
#include "registerfixture.h"
#include "salefixture.h"
#include "sales/tfvenda.h"
#include "screenpixels.h"

#include "framework/grid/tmdbgrid.h"

#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QtTest>

#include <memory>

using namespace velto;
using velto::test::Clerk;
using velto::test::RegisterFixture;
using velto::test::repaintedPixels;
using velto::test::shownPixels;

namespace {

// Layout requests a widget received.
class LayoutLog : public QObject
{
public:
    explicit LayoutLog(QWidget *widget) { widget->installEventFilter(this); }
    int requests = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++requests;
        return false;
    }
};

} // namespace

class TestVendaRepaint : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;
    QPointer<TfVenda> m_w;

    TfVenda &w() { return *m_w; }

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<RegisterFixture>();
        VELTO_NO_THROW(m_fx->db().isql(velto::test::saleShopScript()));
        m_fx->dm().VendedorID = 1;
    }

    void cleanupTestCase() { m_fx.reset(); }

    void init()
    {
        m_fx->resetMessages();
        m_w = new TfVenda;
        QVERIFY(Clerk::bringUp(m_w));
    }

    void cleanup() { delete m_w; }

    // Scans past the lines the grid shows: after each one the screen is what a full repaint
    // gives, and the new figures relay out nothing.
    void everyScanShownAsAFullRepaint()
    {
        auto *status = w().findChild<QStatusBar *>(QStringLiteral("sbVenda"));
        QVERIFY(status);
        const int shownRows = w().dbgVenda->viewport()->height() / w().dbgVenda->rowHeight(0);
        for (int line = 1; line <= shownRows + 3; ++line) {
            LayoutLog layouts(status);
            QVERIFY(Clerk::scan(QStringLiteral("555")));
            QCOMPARE(w().panelText(0), QString::number(line));
            // (the first scan clears the message panel's caption, which may)
            QVERIFY2(line == 1 || layouts.requests == 0, qPrintable(QStringLiteral("line %1 relaid out the status bar").arg(line)));
            const QImage shown = shownPixels(w());
            QVERIFY2(repaintedPixels(w()) == shown, qPrintable(QStringLiteral("line %1 shown stale").arg(line)));
        }
        QCOMPARE(w().cdsVenda.recordCount(), shownRows + 3);
    }

    // A figure wider than its panel widens the panel: nothing of it is cut.
    void wideFigureWidensItsPanel()
    {
        QVERIFY(Clerk::press(Qt::Key_Left));
        QVERIFY(Clerk::type(QStringLiteral("9999999")));
        QVERIFY(Clerk::press(Qt::Key_Tab));
        QVERIFY(Clerk::press(Qt::Key_Right));
        QVERIFY(Clerk::scan(QStringLiteral("333")));
        QCOMPARE(w().panelText(1), QStringLiteral("Conta 199.999.980,00"));
        for (QLabel *panel : w().findChild<QStatusBar *>(QStringLiteral("sbVenda"))->findChildren<QLabel *>()) {
            Clerk::focused();   // the status bar laid out again
            QVERIFY2(panel->width() >= panel->sizeHint().width(), qPrintable(panel->text()));
        }
    }
};

QTEST_MAIN(TestVendaRepaint)
#include "tst_venda_repaint.moc"
