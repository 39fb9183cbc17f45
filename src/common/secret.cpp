#include "common/secret.h"

#include <QFile>
#include <QSettings>
#include <QStringDecoder>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace velto::secret {

namespace {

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

} // namespace

QByteArray newKey()
{
    QByteArray key(KeySize, Qt::Uninitialized);
    if (RAND_bytes(bytes(key), KeySize) != 1)
        return {};
    return key;
}

QByteArray workstationKey(QSettings &settings)
{
    const QString name = QStringLiteral("Seguranca/Chave");
    QByteArray key = QByteArray::fromBase64(settings.value(name).toByteArray());
    if (key.size() == KeySize)
        return key;
    key = newKey();
    settings.setValue(name, key.toBase64());
    settings.sync();
    if (QFile::exists(settings.fileName()))
        QFile::setPermissions(settings.fileName(), QFile::ReadOwner | QFile::WriteOwner);
    return key;
}

QString encrypt(const QString &plain, const QByteArray &key)
{
    if (plain.isEmpty() || key.size() != KeySize)
        return {};
    const QByteArray input = plain.toUtf8();
    QByteArray nonce(NonceSize, Qt::Uninitialized);
    QByteArray output(input.size(), Qt::Uninitialized);
    QByteArray tag(TagSize, Qt::Uninitialized);
    int length = 0;

    Context ctx(EVP_CIPHER_CTX_new());
    if (!ctx || RAND_bytes(bytes(nonce), NonceSize) != 1
        || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1
        || EVP_EncryptUpdate(ctx.get(), bytes(output), &length, bytes(input), int(input.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), bytes(output) + length, &length) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, tag.data()) != 1)
        return {};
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
    if (stored.startsWith(Prefix))
        return decrypt(stored, key).value_or(QString());
    const auto legacy = QByteArray::fromBase64Encoding(stored.trimmed().toLatin1(),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!legacy)
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString password = utf8(legacy.decoded);
    return utf8.hasError() ? QString() : password;
}

} // namespace velto::secret
