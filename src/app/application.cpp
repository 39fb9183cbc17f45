#include "app/application.h"

#include "common/log.h"

#include <QApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace velto {

namespace {

// Qt's catalogue lacks the types the file dialogs show beside each name.
class FileTypeTexts final : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const QHash<QByteArray, QString> texts{
            {"Folder", QStringLiteral("Pasta")},
            {"Drive", QStringLiteral("Unidade")},
            {"Shortcut", QStringLiteral("Atalho")},
            {"Unknown", QStringLiteral("Desconhecido")},
        };
        return texts.value(sourceText);
    }

    bool isEmpty() const override { return false; }
};

} // namespace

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
    QCoreApplication::installTranslator(new FileTypeTexts(&app));
    return QCoreApplication::installTranslator(translator);
}

} // namespace velto
