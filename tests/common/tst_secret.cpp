#include "common/secret.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace secret = velto::secret;

class TestSecret : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void storedFormHidesThePassword();
    void refusesWrongKeyAndTampering();
    void workstationKeyIsCreatedOnceAndPrivate();
};

void TestSecret::roundTrip_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("ascii") << "s3nh@";
    QTest::newRow("accents") << QString::fromUtf8("çãoÉ€");
    QTest::newRow("long") << QString(500, u'x');
    QTest::newRow("empty") << "";
}

void TestSecret::roundTrip()
{
    QFETCH(QString, password);
    const QByteArray key = secret::newKey();
    QCOMPARE(key.size(), secret::KeySize);
    const QString stored = secret::encrypt(password, key);
    QCOMPARE(secret::decrypt(stored, key), std::optional(password));
}

void TestSecret::storedFormHidesThePassword()
{
    const QByteArray key = secret::newKey();
    const QString a = secret::encrypt(QStringLiteral("segredo"), key);
    const QString b = secret::encrypt(QStringLiteral("segredo"), key);
    QVERIFY(a.startsWith(QStringLiteral("gcm1:")));
    QVERIFY(a != b);   // a fresh nonce each time
    QVERIFY(!a.contains(QStringLiteral("segredo")));
    QVERIFY(!a.contains(QString::fromLatin1(QByteArray("segredo").toBase64())));
}

void TestSecret::refusesWrongKeyAndTampering()
{
    const QByteArray key = secret::newKey();
    const QString stored = secret::encrypt(QStringLiteral("segredo"), key);
    QCOMPARE(secret::decrypt(stored, secret::newKey()), std::nullopt);

    QByteArray raw = QByteArray::fromBase64(stored.mid(5).toLatin1());
    raw[14] = char(raw[14] ^ 1);
    QCOMPARE(secret::decrypt(QStringLiteral("gcm1:") + QString::fromLatin1(raw.toBase64()), key), std::nullopt);
    QCOMPARE(secret::decrypt(QStringLiteral("gcm1:%%%"), key), std::nullopt);
    // The old clear Base64 form is not taken for a password.
    QCOMPARE(secret::decrypt(QString::fromLatin1(QByteArray("segredo").toBase64()), key), std::nullopt);
    QCOMPARE(secret::decrypt(QString(), key), std::optional(QString()));
}

void TestSecret::workstationKeyIsCreatedOnceAndPrivate()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velto.ini"));
    QByteArray first;
    {
        QSettings settings(path, QSettings::IniFormat);
        first = secret::workstationKey(settings);
    }
    QCOMPARE(first.size(), secret::KeySize);
    QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    QSettings again(path, QSettings::IniFormat);
    QCOMPARE(secret::workstationKey(again), first);
}

QTEST_GUILESS_MAIN(TestSecret)
#include "tst_secret.moc"
