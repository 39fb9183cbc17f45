/*
 * Encrypts and decrypts the stored SMTP password with AES-256-GCM through OpenSSL and manages the
 * key file behind it. keyFile() reads an existing key through readKeyFile() or writes a new one
 * from newKey() after making owner-only folders. encrypt() and decrypt() share the layout of
 * nonce, cipher text and tag behind the "gcm1:" prefix, and readStoredPassword() picks between
 * that form and the older Base64 one.
 */
#include "common/secret.h"

#include "common/error.h"
#include "common/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QSet>

#include <memory>

namespace velto::secret {

namespace {

// The 12-byte nonce and the full 16-byte tag; decrypt() splits the decoded bytes by these same
// sizes.
constexpr int NonceSize = 12;
constexpr int TagSize = 16;
const QString Prefix = QStringLiteral("gcm1:");

struct ContextDeleter { void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); } };
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

const unsigned char *bytes(const QByteArray &a)
{
    return reinterpret_cast<const unsigned char *>(a.constData());
}

unsigned char *bytes(QByteArray &a)
{
    return reinterpret_cast<unsigned char *>(a.data());
}

// Creates the folder and every missing folder above it readable by its owner only, whatever
// the umask says; folders already there are left as they are.
bool makePrivateFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.isDir())
        return true;
    const QString parent = info.absolutePath();
    // The recursion climbs to the root first, where absolutePath() equals the path itself and
    // stops it; missing folders are then made from the top down.
    if (parent != info.absoluteFilePath() && !makePrivateFolder(parent))
        return false;
    // mkdir's mode passes through the umask; the permissions set after it do not.
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (QDir().mkdir(folder, ownerOnly))
        return QFile::setPermissions(folder, ownerOnly);
    return QFileInfo(folder).isDir();   // made meanwhile by another program
}

// A key file that any user of the machine may read gives the password away: said once per
// file and run, and the key still serves.
void warnWhenOthersRead(const QString &path)
{
    static QSet<QString> warned;
    // Checked on every read, but the warned set keeps it to one message per path for the run.
    if (!(QFile::permissions(path) & QFile::ReadOther) || warned.contains(path))
        return;
    warned.insert(path);
    messages().show(Messages::Icon::Warning, QStringLiteral("Chave da senha"),
                    QStringLiteral("O arquivo da chave da senha do servidor SMTP pode ser lido por qualquer usuário "
                                   "deste computador:\n%1\n\nDeixe-o legível somente pelos usuários do Velto "
                                   "(por exemplo: chmod 600 %1).")
                        .arg(path));
}

} // namespace

QByteArray newKey()
{
    // RAND_bytes fills all 32 bytes; if it fails, the empty array returned makes keyFile() throw.
    QByteArray key(KeySize, Qt::Uninitialized);
    if (RAND_bytes(bytes(key), KeySize) != 1)
        return {};
    return key;
}

std::optional<QByteArray> readKeyFile(const QString &path)
{
    QFile file(path);
    // A missing file is the only case that gives nothing; every other failure throws, so keyFile()
    // creates a key only where none exists.
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível ler o arquivo da chave %1: %2").arg(path, file.errorString()));
    // Only the first line is read and trimmed, so a trailing line break does not matter; the
    // strict decode refuses stray characters, and anything but 32 bytes is refused.
    const auto decoded = QByteArray::fromBase64Encoding(file.readLine(1024).trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != KeySize)
        throw Error(QStringLiteral("O arquivo da chave %1 não contém uma chave válida.").arg(path));
    warnWhenOthersRead(path);
    return decoded.decoded;
}

QByteArray keyFile(const QString &path)
{
    if (const std::optional<QByteArray> key = readKeyFile(path))
        return *key;
    const QByteArray key = newKey();
    if (key.isEmpty())
        throw Error(QStringLiteral("Não foi possível gerar a chave da senha."));
    if (!makePrivateFolder(QFileInfo(path).absolutePath()))
        throw Error(QStringLiteral("Não foi possível criar a pasta do arquivo da chave %1.").arg(path));
    QFile file(path);
    // NewOnly: a file another program wrote meanwhile is kept, and read below.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)) {
        const QByteArray line = key.toBase64() + '\n';
        // Both the full write and the flush must succeed; otherwise the partial file is removed so
        // a later call does not find a broken key and throw.
        const bool written = file.write(line) == line.size() && file.flush();
        file.close();
        if (!written) {
            file.remove();
            throw Error(QStringLiteral("Não foi possível gravar o arquivo da chave %1.").arg(path));
        }
        return key;
    }
    // The open fails when the file already exists, as when another program wrote it meanwhile, and
    // that key is used; otherwise the open's error is reported.
    if (const std::optional<QByteArray> other = readKeyFile(path))
        return *other;
    throw Error(QStringLiteral("Não foi possível criar o arquivo da chave %1: %2").arg(path, file.errorString()));
}

bool isEncrypted(const QString &stored)
{
    return stored.startsWith(Prefix);
}

QString encrypt(const QString &plain, const QByteArray &key)
{
    // A key of any size but 32 bytes also gives empty text.
    if (plain.isEmpty() || key.size() != KeySize)
        return {};
    const QByteArray input = plain.toUtf8();
    QByteArray nonce(NonceSize, Qt::Uninitialized);
    QByteArray output(input.size(), Qt::Uninitialized);
    QByteArray tag(TagSize, Qt::Uninitialized);
    int length = 0;

    Context ctx(EVP_CIPHER_CTX_new());
    // A fresh random nonce on each call, so the same password encrypts differently each time; any
    // failing step gives empty text.
    if (!ctx || RAND_bytes(bytes(nonce), NonceSize) != 1
        || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1
        || EVP_EncryptUpdate(ctx.get(), bytes(output), &length, bytes(input), int(input.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), bytes(output) + length, &length) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, tag.data()) != 1)
        return {};
    // Nonce, cipher text and tag are joined before Base64: a 5-byte password gives 12 + 5 + 16 =
    // 33 bytes, 44 Base64 characters.
    return Prefix + QString::fromLatin1((nonce + output + tag).toBase64());
}

std::optional<QString> decrypt(const QString &stored, const QByteArray &key)
{
    if (stored.isEmpty())
        return QString();
    if (!stored.startsWith(Prefix) || key.size() != KeySize)
        return std::nullopt;
    const auto result = QByteArray::fromBase64Encoding(stored.mid(Prefix.size()).toLatin1(),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray &decoded = result.decoded;
    if (!result || decoded.size() < NonceSize + TagSize)
        return std::nullopt;
    const QByteArray nonce = decoded.left(NonceSize);
    QByteArray tag = decoded.right(TagSize);
    const QByteArray input = decoded.mid(NonceSize, decoded.size() - NonceSize - TagSize);
    QByteArray output(input.size(), Qt::Uninitialized);
    int length = 0;

    Context ctx(EVP_CIPHER_CTX_new());
    // The tag is set before Final, which checks it; a wrong key or an altered byte fails there,
    // and the output is discarded.
    if (!ctx
        || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1
        || EVP_DecryptUpdate(ctx.get(), bytes(output), &length, bytes(input), int(input.size())) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), bytes(output) + length, &length) != 1)
        return std::nullopt;
    return QString::fromUtf8(output);
}

QString readStoredPassword(const QString &stored, const QByteArray &key)
{
    // A prefixed text that fails to decrypt becomes empty rather than falling through to the
    // Base64 reading.
    if (stored.startsWith(Prefix))
        return decrypt(stored, key).value_or(QString());
    const auto legacy = QByteArray::fromBase64Encoding(stored.trimmed().toLatin1(),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!legacy)
        return {};
    // A stateful decoder reports invalid UTF-8 through hasError(), so valid Base64 of bytes that
    // are not UTF-8 reads as empty.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString password = utf8(legacy.decoded);
    return utf8.hasError() ? QString() : password;
}

} // namespace velto::secret
