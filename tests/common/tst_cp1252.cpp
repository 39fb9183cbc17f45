/*
 * Checks the cp1252 codec's decode, encode and canEncode with data-driven rows: high bytes must
 * convert both ways and count as encodable, every byte value must survive a decode-encode round
 * trip, and characters with no byte must encode to a replacement and be reported unencodable.
 */
#include "common/cp1252.h"

#include <QTest>

namespace cp1252 = velto::cp1252;

class TestCp1252 : public QObject
{
    Q_OBJECT

private slots:
    void highBytes_data();
    void highBytes();
    void everyByteRoundTrips();
    void unmappableCharacters_data();
    void unmappableCharacters();
};

void TestCp1252::highBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("euro") << QByteArray("\x80") << QString(QChar(0x20AC));
    QTest::newRow("quotes and dash") << QByteArray("\x93x\x94\x96") << QString::fromUtf8("“x”–");
    QTest::newRow("S caron and trade mark") << QByteArray("\x8A\x99") << QString::fromUtf8("Š™");
    QTest::newRow("Y diaeresis") << QByteArray("\x9F") << QString::fromUtf8("Ÿ");
    QTest::newRow("latin-1 range") << QByteArray("A\xE7\xE3o \xAA\xBA") << QString::fromUtf8("Ação ªº");
    // Bytes with no assigned character decode to the code point of equal value, and highBytes
    // requires encode to map them back.
    QTest::newRow("undefined byte") << QByteArray("\x81\x9D") << QString(QChar(0x81)) + QChar(0x9D);
}

void TestCp1252::highBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(cp1252::decode(bytes), text);
    QCOMPARE(cp1252::encode(text), bytes);
    QVERIFY(cp1252::canEncode(text));
}

void TestCp1252::everyByteRoundTrips()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const QString text = cp1252::decode(all);
    // One character per byte, so no byte is dropped or merged on decode.
    QCOMPARE(text.size(), 256);
    QCOMPARE(cp1252::encode(text), all);
}

void TestCp1252::unmappableCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // U+0080 has no byte because byte 0x80 already decodes to the euro sign.
    QTest::newRow("C1 control taken by a letter") << QString(QChar(0x80)) << QByteArray("?");
    QTest::newRow("greek") << QString::fromUtf8("aβc") << QByteArray("a?c");
    // The emoji is a surrogate pair in QString yet yields a single replacement byte.
    QTest::newRow("emoji is one character") << QString::fromUtf8("x😀y") << QByteArray("x?y");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?");
}

void TestCp1252::unmappableCharacters()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(cp1252::encode(text), bytes);
    QVERIFY(!cp1252::canEncode(text));
    // The second argument replaces the default question mark, so each expected row is reused with
    // spaces.
    QCOMPARE(cp1252::encode(text, ' '), QByteArray(bytes).replace('?', ' '));
}

QTEST_GUILESS_MAIN(TestCp1252)
#include "tst_cp1252.moc"
