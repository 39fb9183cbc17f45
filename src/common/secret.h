#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The stored form of a secret (the SMTP password): AES-256-GCM under the shop's key, which
// lives in a key file outside the database, so the database alone does not give the password
// away. Every workstation of the shop holds a copy of that one file. The stored text is
// "gcm1:" and the Base64 of nonce, cipher text and tag.
namespace velto::secret {

inline constexpr int KeySize = 32;

QByteArray newKey();   // 32 random bytes

// The key in the key file at `path` (its Base64 on the first line). Nothing when there is no
// such file; throws velto::Error when the file is there but cannot be read or holds no key.
// A file every user of the machine may read is reported through the message facade, once a
// run; its key is still read.
std::optional<QByteArray> readKeyFile(const QString &path);

// The key in the key file at `path`, the file created with a new key, readable by its owner
// only, when there is none yet; the folders made for it are its owner's only (0700). An existing file is never replaced:
// two programs creating it at once both end up with the one that was written first.
// Throws velto::Error when the file cannot be read or written.
QByteArray keyFile(const QString &path);

// Whether a stored text is the encrypted form (else it is empty or the older Base64).
bool isEncrypted(const QString &stored);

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
