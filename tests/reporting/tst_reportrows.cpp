// A report body's list of rows: one line per row, the separating rule under every second row
// but the last, a rule and a new line after the last, nothing for an empty list.
#include "data/dataset/dataset.h"
#include "reporting/reportrows.h"
#include "reporting/reportsystem.h"

#include <QtTest>

using namespace velto;

class TestReportRows : public QObject
{
    Q_OBJECT

private slots:
    void rulesAndLines_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("separator");
        QTest::addColumn<QList<int>>("ruledAfter");   // rows with a rule under them
        QTest::newRow("empty") << 0 << true << QList<int>{};
        QTest::newRow("one") << 1 << true << QList<int>{1};
        QTest::newRow("two") << 2 << true << QList<int>{2};
        QTest::newRow("five") << 5 << true << QList<int>{2, 4, 5};
        QTest::newRow("six") << 6 << true << QList<int>{2, 4, 6};
        QTest::newRow("five, no separator") << 5 << false << QList<int>{5};
    }

    void rulesAndLines()
    {
        QFETCH(int, rows);
        QFETCH(bool, separator);
        QFETCH(QList<int>, ruledAfter);
        DataSet ds;
        ds.addField(FieldDef(QStringLiteral("N"), FieldType::Integer, 0, QStringLiteral("N")));
        ds.createDataSet();
        for (int i = 1; i <= rows; ++i) {
            ds.append();
            ds.fieldByName(QStringLiteral("N")).setValue(i);
            ds.post();
        }
        ds.last();   // the list starts from the first row wherever the cursor was

        qint64 printed = -1;
        double after = 0;
        ReportSystem system;
        system.onPrint = [&](ReportCanvas &c) {
            printed = printRows(c, ds, separator, [&] {
                c.printLeft(c.marginLeft(), ds.fieldByName(QStringLiteral("N")).asString());
            });
            after = c.yPos();
        };
        const auto doc = system.generate();
        QCOMPARE(printed, qint64(rows));
        QCOMPARE(doc->pageCount(), 1);
        const ReportPage page = doc->page(0);
        QStringList texts;
        for (const ReportText &t : page.texts)
            texts << t.text;
        QStringList expected;
        for (int i = 1; i <= rows; ++i)
            expected << QString::number(i);
        QCOMPARE(texts, expected);
        QList<int> ruled;
        for (const ReportRule &r : page.rules)
            for (const ReportText &t : page.texts)
                if (qAbs(r.y1 - (t.y + 0.7)) < 1e-9)
                    ruled << t.text.toInt();
        QCOMPARE(ruled, ruledAfter);
        if (rows > 0)
            QVERIFY(after > page.texts.last().y);   // the next line is ready
    }
};

QTEST_MAIN(TestReportRows)
#include "tst_reportrows.moc"
