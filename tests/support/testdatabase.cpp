/*
 * Gives each test suite its own Firebird database, either created empty through the client layer
 * or copied from a schema template. The login comes from the environment, or from the installer's
 * password file. File names are made unique per process and per call. The template is keyed by a
 * hash of the schema scripts and made once, under a cross-process lock, by the first suite that
 * needs it. Copies keep the template's owner so the server can open them. Child processes get the
 * login in ISC_USER and ISC_PASSWORD.
 */
#include "testdatabase.h"

#include "data/tdma/tdma.h"

#include "data/firebird/database.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTextStream>

#include <atomic>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace velto::test {

namespace {

// A variable that is set but empty counts the same as an unset one and yields fallback.
QString env(const char *name, const QString &fallback = {})
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

// Developers running ctest by hand as root get the installer's credentials directly.
void readInstallerCredentials(ServerLogin &login)
{
    QFile file(QStringLiteral("/etc/firebird/3.0/SYSDBA.password"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    // Lines look like ISC_USER=value or ISC_PASSWORD="value". Every double quote is removed from
    // the value, and a missing or unreadable file leaves the login as it was.
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        auto value = [&](const QString &key) {
            QString v = line.mid(key.size());
            v.remove(QLatin1Char('"'));
            return v;
        };
        if (line.startsWith(QLatin1String("ISC_USER=")))
            login.user = value(QStringLiteral("ISC_USER="));
        else if (line.startsWith(QLatin1String("ISC_PASSWORD=")))
            login.password = value(QStringLiteral("ISC_PASSWORD="));
    }
}

QString sourceDir()
{
    return env("VELTO_SOURCE_DIR", QStringLiteral(VELTO_SOURCE_DIR_DEFAULT));
}

QProcessEnvironment isqlEnvironment(const ServerLogin &login)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("ISC_USER"), login.user);
    e.insert(QStringLiteral("ISC_PASSWORD"), login.password);
    return e;
}

QString runProcess(const QString &program, const QStringList &args, const ServerLogin &login,
                   const QByteArray &input = {})
{
    QProcess p;
    p.setProcessEnvironment(isqlEnvironment(login));
    // Output and errors are merged, so the exception text carries whatever the program printed.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted())
        throw std::runtime_error(("cannot start " + program).toStdString());
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    const QString out = QString::fromUtf8(p.readAll());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error((program + QStringLiteral(" failed: ") + out).toStdString());
    return out;
}

QString uniqueFileName()
{
    // The pid, a per-process counter and 24 random bits keep names apart across parallel suites
    // and within one suite. For example, a third database of pid 4242 in suite tst_x could be
    // tst_x-4242-2-0a1b2c.fdb.
    static std::atomic<int> counter{0};
    const QString suite = QCoreApplication::applicationName().isEmpty()
                              ? QStringLiteral("suite")
                              : QCoreApplication::applicationName();
    return QStringLiteral("%1-%2-%3-%4.fdb")
        .arg(suite)
        .arg(QCoreApplication::applicationPid())
        .arg(counter++)
        .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
}

// The schema's scripts and the script that applies them: a change to either makes a new template.
QString schemaKey()
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QDir schema(sourceDir() + QStringLiteral("/src/data/schema"));
    QStringList files;
    for (const QString &name : schema.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        files << schema.filePath(name);
    files << sourceDir() + QStringLiteral("/scripts/create-database");
    for (const QString &name : std::as_const(files)) {
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error(("cannot read " + name).toStdString());
        // Each file's name is hashed along with its contents, so renaming a script also changes
        // the key. Only the first 16 hex digits are kept.
        hash.addData(QFileInfo(name).fileName().toUtf8());
        hash.addData(f.readAll());
    }
    return QString::fromLatin1(hash.result().toHex().left(16));
}

// Copies the template to `path` with the template's owner, so the server (running as its own
// user) can open it. False when the copy cannot be made or handed over.
bool copyAs(const QString &from, const QString &path)
{
    struct stat owner {};
    // The source is checked with stat first, so a missing template fails before any copy is
    // attempted.
    if (::stat(QFile::encodeName(from).constData(), &owner) != 0 || !QFile::copy(from, path))
        return false;
    const QByteArray target = QFile::encodeName(path);
    // A copy that cannot be given the template's owner and permission bits is removed, so no file
    // the server cannot open is left at path.
    if (::chown(target.constData(), owner.st_uid, owner.st_gid) != 0
        || ::chmod(target.constData(), owner.st_mode & 07777) != 0) {
        QFile::remove(path);
        return false;
    }
    return true;
}

} // namespace

ServerLogin serverLogin()
{
    ServerLogin login;
    // The installer's file is read only when VELTO_TEST_PASSWORD is empty. In that case its
    // ISC_USER replaces any user from the environment, and SYSDBA is used only when neither gave
    // one.
    login.server = env("VELTO_TEST_SERVER", QStringLiteral("127.0.0.1/3050"));
    login.user = env("VELTO_TEST_USER");
    login.password = env("VELTO_TEST_PASSWORD");
    if (login.password.isEmpty())
        readInstallerCredentials(login);
    if (login.user.isEmpty())
        login.user = QStringLiteral("SYSDBA");
    if (login.password.isEmpty())
        throw std::runtime_error("no Firebird administrator credentials: run the tests with ./test");
    return login;
}

TestDatabase::TestDatabase(Schema schema)
    : m_login(serverLogin())
{
    const QString dir = env("VELTO_TEST_DBDIR", QStringLiteral("/var/lib/firebird/3.0/data/velto-tests"));
    m_path = dir + QLatin1Char('/') + uniqueFileName();
    if (schema == Schema::Empty) {
        create(false);
        return;
    }
    // Applying the schema's scripts takes seconds; a copy of a database they made once (per
    // text of the scripts, shared by every suite) takes milliseconds and is just as fresh.
    const QString key = schemaKey();
    const QString made = dir + QStringLiteral("/schema-") + key + QStringLiteral(".fdb");
    // The first attempt takes no lock: in the usual case the template already exists and copying
    // it is enough.
    if (copyAs(made, m_path))
        return;
    QLockFile lock(QDir(QDir::tempPath()).filePath(QStringLiteral("velto-schema-") + key + QStringLiteral(".lock")));
    lock.setStaleLockTime(0);   // stale only when its process is gone: making it can take long
    if (!lock.lock())
        throw std::runtime_error("cannot lock the schema template");
    if (copyAs(made, m_path))
        return;   // another suite made it meanwhile
    create(true);
    // The template is a copy of this new database, taken while nothing is attached to it.
    const QString partial = made + QStringLiteral(".part");
    // The template is written as a .part file and then renamed into place, so another suite's
    // unlocked copyAs never opens a half-written template. If the rename fails, the part is
    // removed and this database stays in use.
    QFile::remove(partial);
    if (copyAs(m_path, partial) && !QFile::rename(partial, made))
        QFile::remove(partial);
}

void TestDatabase::create(bool withSchema)
{
    fb::createDatabase(params(), 8192, QStringLiteral("WIN1252"));
    if (!withSchema)
        return;
    // If the schema script fails, the new database is dropped before the error is rethrown, so no
    // half-made file remains.
    try {
        runProcess(sourceDir() + QStringLiteral("/scripts/create-database"),
                   {QStringLiteral("--schema-only"), connectionString()}, m_login);
    } catch (...) {
        fb::dropDatabase(params());
        throw;
    }
}

TestDatabase::~TestDatabase()
{
    // A failed drop only warns, because a destructor must not throw. The file is then left on the
    // server.
    try {
        fb::dropDatabase(params());
    } catch (const std::exception &e) {
        qWarning("could not drop test database %s: %s", qPrintable(m_path), e.what());
    }
}

fb::ConnectionParams TestDatabase::params() const
{
    fb::ConnectionParams p;
    const qsizetype slash = m_login.server.indexOf(QLatin1Char('/'));
    p.server = slash < 0 ? m_login.server : m_login.server.left(slash);
    p.port = slash < 0 ? 3050 : m_login.server.mid(slash + 1).toInt();
    p.database = m_path;
    p.user = m_login.user;
    p.password = m_login.password;
    return p;
}

QString TestDatabase::connectionString() const
{
    return m_login.server + QLatin1Char(':') + m_path;
}

QString TestDatabase::isql(const QString &script) const
{
    // The script goes in on stdin as UTF-8, matching -ch UTF8. With -b, isql stops at the first
    // error and exits with a failure, so runProcess throws with its output.
    return runProcess(QStringLiteral("isql-fb"),
                      {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-m"), QStringLiteral("-ch"),
                       QStringLiteral("UTF8"), connectionString()},
                      m_login, script.toUtf8());
}

void TestDatabase::fillLogin(TdmA &dm) const
{
    dm.Servidor = m_login.server;
    dm.BancoDados = m_path;
    // Only the user name is upper-cased for the data module; the password is passed as it is.
    dm.Usuario = m_login.user.toUpper();
    dm.Senha = m_login.password;
}

} // namespace velto::test
