/*
 * Checks velto::secret, which seals a password with a random key into Base64 text that starts with
 * "gcm1:", opens it again, and keeps the key in a file that only its owner may read. encrypt and
 * decrypt are run with fresh keys from newKey. keyFile creates or reads the key file, and
 * readKeyFile only reads it, both inside a QTemporaryDir. ScriptedMessages records the message
 * boxes that would be shown so that warnings can be counted. readStoredPassword opens sealed rows
 * and still reads rows kept in the older Base64 form.
 */
#include "common/secret.h"
#include "common/error.h"
#include "scriptedmessages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace secret = velto::secret;

class TestSecret : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void storedFormHidesThePassword();
    void refusesWrongKeyAndTampering();
    void keyFileIsCreatedOnceAndPrivate();
    void keyFoldersAreOwnerOnlyWhateverTheUmask_data();
    void keyFoldersAreOwnerOnlyWhateverTheUmask();
    void aKeyFileOthersMayReadIsReported();
    void readStoredPassword_data();
    void readStoredPassword();
};

void TestSecret::roundTrip_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("ascii") << "s3nh@";
    QTest::newRow("accents") << QString::fromUtf8("çãoÉ€");
    QTest::newRow("long") << QString(500, u'x');
    // An empty password must survive the round trip too.
    QTest::newRow("empty") << "";
}

void TestSecret::roundTrip()
{
    QFETCH(QString, password);
    const QByteArray key = secret::newKey();
    // Every key is exactly KeySize bytes.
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
    // Neither the password nor its Base64 appears in the stored form.
    QVERIFY(!a.contains(QStringLiteral("segredo")));
    QVERIFY(!a.contains(QString::fromLatin1(QByteArray("segredo").toBase64())));
}

void TestSecret::refusesWrongKeyAndTampering()
{
    const QByteArray key = secret::newKey();
    const QString stored = secret::encrypt(QStringLiteral("segredo"), key);
    // A key other than the one that sealed the text gives nullopt, never garbage text.
    QCOMPARE(secret::decrypt(stored, secret::newKey()), std::nullopt);

    // mid(5) strips the five-character "gcm1:" prefix. Flipping one bit of the decoded bytes must
    // make decrypt refuse the whole text.
    QByteArray raw = QByteArray::fromBase64(stored.mid(5).toLatin1());
    raw[14] = char(raw[14] ^ 1);
    QCOMPARE(secret::decrypt(QStringLiteral("gcm1:") + QString::fromLatin1(raw.toBase64()), key), std::nullopt);
    // Text after the prefix that is not Base64 is refused.
    QCOMPARE(secret::decrypt(QStringLiteral("gcm1:%%%"), key), std::nullopt);
    // The old clear Base64 form is not taken for a password.
    QCOMPARE(secret::decrypt(QString::fromLatin1(QByteArray("segredo").toBase64()), key), std::nullopt);
    // Empty stored text stands for an empty password and decrypts to an empty string, not to
    // nullopt.
    QCOMPARE(secret::decrypt(QString(), key), std::optional(QString()));
}

// The shop's key file: created once, with its folder, readable by its owner only; read back
// as it is, never replaced; a damaged file is said to be so, not overwritten.
void TestSecret::keyFileIsCreatedOnceAndPrivate()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("banca/Velto.chave"));
    // readKeyFile returns nullopt while the file is missing, and keyFile then creates both the
    // file and its banca folder.
    QCOMPARE(secret::readKeyFile(path), std::nullopt);
    const QByteArray first = secret::keyFile(path);
    QCOMPARE(first.size(), secret::KeySize);
    // Neither the group nor others may read the new file.
    QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    QCOMPARE(secret::keyFile(path), first);
    QCOMPARE(secret::readKeyFile(path), std::optional(first));

    // A copy elsewhere (another workstation's) opens what this key closed.
    const QString copy = dir.filePath(QStringLiteral("outra/Velto.chave"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("outra"))));
    QVERIFY(QFile::copy(path, copy));
    const QString stored = secret::encrypt(QStringLiteral("segredo"), first);
    // The copied file gives the same key, so text sealed with the first key opens with the copy.
    QCOMPARE(secret::decrypt(stored, secret::keyFile(copy)), std::optional(QStringLiteral("segredo")));

    QFile damaged(copy);
    QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("não é chave\n");
    damaged.close();
    // Content that is not a key makes both functions throw velto::Error, and the file keeps what
    // was written to it.
    QVERIFY_THROWS_EXCEPTION(velto::Error, secret::readKeyFile(copy));
    QVERIFY_THROWS_EXCEPTION(velto::Error, secret::keyFile(copy));
    QVERIFY(damaged.open(QIODevice::ReadOnly));
    QCOMPARE(damaged.readAll(), QByteArray("não é chave\n"));
}

void TestSecret::keyFoldersAreOwnerOnlyWhateverTheUmask_data()
{
    QTest::addColumn<int>("mask");
    // Each row sets the process umask before keyFile runs. 0277 even clears the owner's write bit,
    // so owner rwx on the folders cannot come from the umask alone.
    QTest::newRow("022") << 022;
    QTest::newRow("000") << 0;
    QTest::newRow("277, even the owner's writing masked") << 0277;
}

// Every folder made for the key file is its owner's alone; the folders that were there keep
// their permissions.
void TestSecret::keyFoldersAreOwnerOnlyWhateverTheUmask()
{
    QFETCH(int, mask);
    QTemporaryDir dir;
    const QFile::Permissions before = QFile::permissions(dir.path());
    // The umask belongs to the whole process, so it is restored right after keyFile to keep it out
    // of other checks.
    const mode_t previous = ::umask(mode_t(mask));
    const QByteArray key = secret::keyFile(dir.filePath(QStringLiteral("config/Velto/Velto.chave")));
    ::umask(previous);
    QCOMPARE(key.size(), secret::KeySize);
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                    | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                                    | QFile::ExeOther;
    // Only the nine permission bits are compared, and both new folders must be exactly owner read,
    // write and search.
    QCOMPARE(QFile::permissions(dir.filePath(QStringLiteral("config"))) & mode, ownerOnly);
    QCOMPARE(QFile::permissions(dir.filePath(QStringLiteral("config/Velto"))) & mode, ownerOnly);
    QCOMPARE(QFile::permissions(dir.path()), before);
    QCOMPARE(QFile::permissions(dir.filePath(QStringLiteral("config/Velto/Velto.chave")))
                 & (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());
}

// A key file any user may read is said to be so, once, and still opens the password; one
// readable by its group (the users of Velto) is not.
void TestSecret::aKeyFileOthersMayReadIsReported()
{
    velto::test::ScriptedMessages boxes;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Velto.chave"));
    const QByteArray key = secret::keyFile(path);
    // A newly created key file shows no message.
    QVERIFY(boxes.shown.isEmpty());

    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QCOMPARE(secret::readKeyFile(path), std::optional(key));
    QVERIFY(boxes.shown.isEmpty());

    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    QCOMPARE(secret::readKeyFile(path), std::optional(key));
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].icon, velto::Messages::Icon::Warning);
    QCOMPARE(boxes.shown[0].caption, QStringLiteral("Chave da senha"));
    // The warning text must begin with its fixed sentence followed by the file path on its own
    // line; on failure QVERIFY2 prints the whole text.
    QVERIFY2(boxes.shown[0].text.startsWith(QStringLiteral(
                 "O arquivo da chave da senha do servidor SMTP pode ser lido por qualquer usuário deste computador:\n")
                 + path + u'\n'),
             qPrintable(boxes.shown[0].text));
    QCOMPARE(secret::keyFile(path), key);
    QCOMPARE(boxes.shown.size(), 1);
}

void TestSecret::readStoredPassword_data()
{
    QTest::addColumn<bool>("encrypted");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    // Encrypted rows go through encrypt first; the other rows reach readStoredPassword as stored
    // text.
    QTest::newRow("encrypted") << true << QString::fromUtf8("senhaçã") << QString::fromUtf8("senhaçã");
    // Rows without the prefix are read as Base64 of UTF-8, and text that is not Base64 or not
    // valid UTF-8 gives an empty password.
    QTest::newRow("older Base64 row") << false << QString::fromLatin1(QString::fromUtf8("senhaçã").toUtf8().toBase64())
                                      << QString::fromUtf8("senhaçã");
    QTest::newRow("not Base64") << false << "***" << "";
    QTest::newRow("not UTF-8") << false << QString::fromLatin1(QByteArray("\xFF\xFE").toBase64()) << "";
    QTest::newRow("empty") << false << "" << "";
}

void TestSecret::readStoredPassword()
{
    QFETCH(bool, encrypted);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    const QByteArray key = secret::newKey();
    const QString text = encrypted ? secret::encrypt(stored, key) : stored;
    QCOMPARE(secret::readStoredPassword(text, key), expected);
    // A sealed row opened with the wrong key also gives an empty string, not an error.
    if (encrypted)
        QCOMPARE(secret::readStoredPassword(text, secret::newKey()), QString());
}

QTEST_GUILESS_MAIN(TestSecret)
#include "tst_secret.moc"
