#pragma once

// An empty home folder of the test's own, for what the program finds or makes in the user's
// folders (the documents folder): HOME and XDG_CONFIG_HOME point into it while the object
// lives and are put back after. Header-only.

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace velto::test {

class TemporaryHome
{
public:
    TemporaryHome()
    {
        qputenv("HOME", QFile::encodeName(m_dir.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(filePath(QStringLiteral(".config"))));
    }
    ~TemporaryHome()
    {
        m_home.restore();
        m_config.restore();
    }
    TemporaryHome(const TemporaryHome &) = delete;
    TemporaryHome &operator=(const TemporaryHome &) = delete;

    const QTemporaryDir &dir() const { return m_dir; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    struct Saved
    {
        const char *name;
        bool set = qEnvironmentVariableIsSet(name);
        QByteArray value = qgetenv(name);
        void restore() const { set ? qputenv(name, value) : qunsetenv(name); }
    };

    Saved m_home{"HOME"};
    Saved m_config{"XDG_CONFIG_HOME"};
    QTemporaryDir m_dir;
};

} // namespace velto::test
