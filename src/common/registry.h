#pragma once

#include <QSettings>
#include <QString>

namespace velto {

// The current user's registry as the program uses it: a key path such as
// "Software\\Velto\\fNota" is the settings of organization "Velto" and application "Velto"
// (the second part of the path), opened at the group "fNota" (the rest, "\\" becoming "/").
// One mapping for every per-workstation choice of the program: control states, printers,
// fonts, grid layouts, network and security settings.
class RegistryKey : public QSettings
{
public:
    explicit RegistryKey(const QString &path);

    // Whether the key holds any value or subkey.
    bool exists() const;

    // Deletes the subkey `name` (with everything under it) of this key.
    void deleteKey(const QString &name);
};

// The program's own key, "Software\\Velto".
inline const QString ProgramKey = QStringLiteral("Software\\Velto");

} // namespace velto
