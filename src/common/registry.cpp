#include "common/registry.h"

#include <QStringList>

namespace velto {

namespace {

struct KeyParts
{
    QString application;
    QString group;
};

// "Software\\App\\A\\B" -> application "App", group "A/B". A path not under "Software" is
// taken as under the program's own application.
KeyParts split(const QString &path)
{
    QStringList parts = path.split(u'\\', Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().compare(u"Software", Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    else
        parts.prepend(QStringLiteral("Velto"));
    KeyParts key;
    key.application = parts.isEmpty() ? QStringLiteral("Velto") : parts.takeFirst();
    key.group = parts.join(u'/');
    return key;
}

} // namespace

RegistryKey::RegistryKey(const QString &path)
    : QSettings(QStringLiteral("Velto"), split(path).application)
{
    const QString group = split(path).group;
    if (!group.isEmpty())
        beginGroup(group);
}

bool RegistryKey::exists() const
{
    return !childKeys().isEmpty() || !childGroups().isEmpty();
}

void RegistryKey::deleteKey(const QString &name)
{
    remove(name);
}

} // namespace velto
