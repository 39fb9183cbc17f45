#include "app/help.h"

#include "common/messages.h"
#include "common/system.h"
#include "framework/tfbase.h"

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
    if (const auto *base = qobject_cast<const TfBase *>(window))
        return base->HelpContext();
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
