/*
 * Converts grid column layouts to the saved text and back, and reads, writes and deletes that text
 * under a settings key built from applicationTitle. formatLayout and parseLayout only convert
 * text; the other three each open the key anew.
 */
#include "framework/grid/gridlayout.h"

#include "common/registry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

namespace velto::grid {

namespace {

QString layoutKey()
{
    return QStringLiteral("Software\\") + applicationTitle() + QStringLiteral("\\Grade");
}

} // namespace

QString formatLayout(const QList<ColumnLayout> &columns)
{
    QString out;
    for (const ColumnLayout &c : columns)
        out += QStringLiteral("%1;%2;%3;%4;")
                   .arg(c.position)
                   .arg(c.fieldName)
                   .arg(c.width)
                   .arg(c.visible ? QStringLiteral("-1") : QStringLiteral("0"));
    return out;
}

ParsedLayout parseLayout(const QString &value, int columns)
{
    ParsedLayout parsed;
    // A trailing ';' leaves an empty last part. "0;CODIGO;64;-1;" splits into five parts, so the
    // group at 0 is read because 4 < 5. "0;CODIGO;64;-1" splits into four, so parsing stops there
    // as incomplete.
    const QStringList parts = value.split(QLatin1Char(';'));
    for (int i = 0; i < columns; ++i) {
        const qsizetype at = qsizetype(i) * 4;
        // a group is whole only when its fourth field is ";"-ended
        if (at + 4 >= parts.size()) {
            parsed.complete = false;
            break;
        }
        bool positionOk = false;
        bool widthOk = false;
        ColumnLayout c;
        c.position = parts[at].trimmed().toInt(&positionOk);
        c.fieldName = parts[at + 1];
        c.width = parts[at + 2].trimmed().toInt(&widthOk);
        // Any text other than -1 reads as hidden, an empty one included. The field name is kept as
        // written, without trimming.
        c.visible = parts[at + 3] == QLatin1String("-1");
        if (!positionOk || !widthOk) {
            parsed.complete = false;
            break;
        }
        parsed.groups.append(c);
    }
    return parsed;
}

QString applicationTitle()
{
    const QString path = QCoreApplication::applicationFilePath();
    // completeBaseName drops only the last suffix, so app.exe gives app. With no file path, the
    // application name set in Qt is used.
    return path.isEmpty() ? QCoreApplication::applicationName() : QFileInfo(path).completeBaseName();
}

std::optional<QString> readLayout(const QString &valueName)
{
    RegistryKey settings(layoutKey());
    // Checked first so that a missing value can be told apart from one saved empty.
    if (!settings.contains(valueName))
        return std::nullopt;
    return settings.value(valueName).toString();
}

void writeLayout(const QString &valueName, const QString &value)
{
    RegistryKey settings(layoutKey());
    settings.setValue(valueName, value);
}

void deleteLayout(const QString &valueName)
{
    RegistryKey settings(layoutKey());
    settings.remove(valueName);
}

} // namespace velto::grid
