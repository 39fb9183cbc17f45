#include "app/application.h"

#include "common/log.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace velto {

void prepareApplication(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("Velto"));
    QApplication::setOrganizationName(QStringLiteral("Velto"));
    installQtTranslation(app);
}

bool installQtTranslation(QCoreApplication &app)
{
    // Brazilian Portuguese whatever the workstation's language: the program speaks nothing else
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto *translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                          QStringLiteral("_"), folder)) {
        delete translator;
        qCWarning(lcHandled) << "Qt's pt_BR translation not found in" << folder;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace velto
