// The sell-through colour at every threshold, its two rows before the share (all sold,
// nothing sold) and the share of nothing delivered.
#include "common/sellthrough.h"

#include <QtTest>

using namespace velto;

// Table-driven check of sellThroughColour(delivered, sold), which returns a 0xRRGGBB colour.
class TestSellThrough : public QObject
{
    Q_OBJECT

private slots:
    void colour_data()
    {
        QTest::addColumn<qint64>("delivered");
        QTest::addColumn<qint64>("sold");
        QTest::addColumn<quint32>("colour");
        // One 0xRRGGBB constant for each band the rows reach.
        const quint32 blue = 0x0000FF, black = 0x000000, red = 0xFF0000, chocolate = 0xD2691E,
                      seaGreen = 0x3CB371, darkGreen = 0x006400, dodgerBlue = 0x1E90FF;
        // Sold equal to delivered is blue before any share is worked out, so 0 of 0 is blue as
        // well; nothing sold is black.
        QTest::newRow("all sold") << qint64(10) << qint64(10) << blue;
        QTest::newRow("nothing of nothing") << qint64(0) << qint64(0) << blue;
        QTest::newRow("none sold") << qint64(10) << qint64(0) << black;
        QTest::newRow("2 of 10, 20 %") << qint64(10) << qint64(2) << red;
        QTest::newRow("3 of 10, 30 %") << qint64(10) << qint64(3) << chocolate;
        // The share is sold × 10000 / delivered rounded to a whole number, so 1 of 3 is 3333 and 2
        // of 3 is 6667.
        QTest::newRow("1 of 3 rounds to 3333") << qint64(3) << qint64(1) << chocolate;
        QTest::newRow("2 of 3 rounds to 6667") << qint64(3) << qint64(2) << darkGreen;
        QTest::newRow("4 of 10, 40 %") << qint64(10) << qint64(4) << chocolate;
        // 4000 is still chocolate and 4001 is sea green.
        QTest::newRow("just over 40 %") << qint64(10000) << qint64(4001) << seaGreen;
        QTest::newRow("6 of 10, 60 %") << qint64(10) << qint64(6) << seaGreen;
        QTest::newRow("8 of 10, 80 %") << qint64(10) << qint64(8) << darkGreen;
        QTest::newRow("9 of 10") << qint64(10) << qint64(9) << dodgerBlue;
        QTest::newRow("oversold") << qint64(3) << qint64(4) << dodgerBlue;
        // Zero or negative deliveries with something sold fall into red.
        QTest::newRow("R = 0, one sold") << qint64(0) << qint64(1) << red;
        QTest::newRow("negative delivery") << qint64(-2) << qint64(1) << red;
        // The red band ends at 2000: 2000.04 rounds down and stays red, while 2000.5 rounds up to
        // 2001 and turns chocolate.
        QTest::newRow("share 2000.04 rounds to 2000, red") << qint64(49999) << qint64(10000) << red;
        QTest::newRow("share 2000.5 rounds to 2001, chocolate") << qint64(19995) << qint64(4000) << chocolate;
    }

    void colour()
    {
        QFETCH(qint64, delivered);
        QFETCH(qint64, sold);
        QFETCH(quint32, colour);
        // Comparing hex text makes a failure print both colours in a readable form.
        QCOMPARE(QString::number(sellThroughColour(delivered, sold), 16), QString::number(colour, 16));
    }
};

QTEST_MAIN(TestSellThrough)
#include "tst_sellthrough.moc"
