#pragma once

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

namespace bench {

// A window benchmark's application: offscreen unless a platform is named, with settings in a
// folder of its own, so no run reads or writes the user's.
class Application
{
public:
    Application(int &argc, char **argv)
        : m_app(offscreenUnlessNamed(argc), argv)
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    }

private:
    static int &offscreenUnlessNamed(int &argc)
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }

    QApplication m_app;
    QTemporaryDir m_settings;
};

} // namespace bench
