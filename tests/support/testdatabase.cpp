#include "testdatabase.h"

#include "data/tdma/tdma.h"

#include "data/firebird/database.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTextStream>

#include <atomic>
#include <stdexcept>

namespace velto::test {

namespace {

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

} // namespace

ServerLogin serverLogin()
{
    ServerLogin login;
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
    fb::createDatabase(params(), 8192, QStringLiteral("WIN1252"));
    if (schema == Schema::Full) {
        try {
            runProcess(sourceDir() + QStringLiteral("/scripts/create-database"),
                       {QStringLiteral("--schema-only"), connectionString()}, m_login);
        } catch (...) {
            fb::dropDatabase(params());
            throw;
        }
    }
}

TestDatabase::~TestDatabase()
{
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
    return runProcess(QStringLiteral("isql-fb"),
                      {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-m"), QStringLiteral("-ch"),
                       QStringLiteral("UTF8"), connectionString()},
                      m_login, script.toUtf8());
}

void TestDatabase::fillLogin(TdmA &dm) const
{
    dm.Servidor = m_login.server;
    dm.BancoDados = m_path;
    dm.Usuario = m_login.user.toUpper();
    dm.Senha = m_login.password;
}

} // namespace velto::test
