#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QSettings;

// The stored form of a secret (the SMTP password): AES-256-GCM under a key that lives in
// the workstation's settings, never in the database, so the database alone does not give
// the password away. The text is "gcm1:" and the Base64 of nonce, cipher text and tag.
namespace velto::secret {

inline constexpr int KeySize = 32;

QByteArray newKey();   // 32 random bytes

// The workstation's key, value "Seguranca/Chave" (Base64); created and saved, readable
// by its owner only, when missing or malformed.
QByteArray workstationKey(QSettings &settings);

// An empty secret stays empty, so an unset password reads back as unset.
QString encrypt(const QString &plain, const QByteArray &key);

// Nothing when the text was not made with this key or was altered; an empty text gives
// an empty secret.
std::optional<QString> decrypt(const QString &stored, const QByteArray &key);

// The password of a stored SENHA as the settings load reads it: the encrypted form, or the
// older plain Base64 of its UTF-8 bytes (rows written before encryption; the next save of
// the settings encrypts them). Empty when it does not decode.
QString readStoredPassword(const QString &stored, const QByteArray &key);

} // namespace velto::secret
