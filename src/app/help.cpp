#include "app/help.h"

#include "common/messages.h"
#include "common/system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace velto {

QString helpFile()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Velto.chm"));
}

int helpContextOf(const QWidget *window)
{
    for (const QWidget *w = window; w; w = w->parentWidget()) {
        const int context = w->property("HelpContext").toInt();
        if (context > 0)
            return context;
        if (w->isWindow())
            break;
    }
    return 1;
}

void openHelp(int context)
{
    // The desktop's viewers open the file at its first page; the context only names the page
    // the user should look for.
    Q_UNUSED(context)
    const QString file = helpFile();
    if (!QFileInfo(file).isFile()) {
        messages().information(QStringLiteral("Ajuda"),
                               QStringLiteral("Arquivo de ajuda não encontrado:\n") + file);
        return;
    }
    if (!openWithDesktop(file))
        messages().information(QStringLiteral("Ajuda"),
                               QStringLiteral("Não há programa instalado para abrir o arquivo de ajuda:\n") + file);
}

} // namespace velto
