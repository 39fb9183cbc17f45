#include "app/application.h"

#include "common/log.h"

#include <QApplication>
#include <QFont>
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
    // A label paints its mnemonic letter apart from the letters beside it, so a kerned pair
    // there ("&Total") comes out wider than the label measured it and its last letter is cut.
    // Labels are set without kerning: measured as they are painted.
    QFont labels = QApplication::font("QLabel");
    labels.setKerning(false);
    QApplication::setFont(labels, "QLabel");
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
