/*
 * Builds a throw-away self-signed certificate with OpenSSL: a fresh P-256 key, a version 3
 * certificate whose issuer is its own subject, the CA and server extensions, and then certificate
 * and key written out as PEM. Failures in key generation, allocation, extensions, signing and PEM
 * output go through check, which throws std::runtime_error naming the step. The Owned pointers
 * free each OpenSSL object on every return, including those throws.
 */
#include "selfsignedcertificate.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QDateTime>

#include <functional>
#include <memory>
#include <stdexcept>

namespace velto::test {

namespace {

// Wraps the matching OpenSSL free function in a capture-less lambda type, so the unique_ptr frees
// the object without storing a deleter pointer.
template <typename T, void (*Free)(T *)>
using Owned = std::unique_ptr<T, decltype([](T *p) { Free(p); })>;

void check(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(std::string("self-signed certificate: ") + what);
}

QByteArray toPem(const std::function<int(BIO *)> &write)
{
    Owned<BIO, BIO_free_all> bio(BIO_new(BIO_s_mem()));
    // The write callback must return 1 on success, as the PEM writers do. A null BIO fails the
    // same check before anything is written.
    check(bio && write(bio.get()) == 1, "PEM output");
    char *data = nullptr;
    // The bytes belong to the memory BIO, so they are copied into the QByteArray before the BIO is
    // freed on return.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, size);
}

void addExtension(X509 *cert, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    Owned<X509_EXTENSION, X509_EXTENSION_free> ext(
        X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
    check(ext && X509_add_ext(cert, ext.get(), -1) == 1, "extension");
}

} // namespace

SelfSignedCertificate SelfSignedCertificate::generate()
{
    Owned<EVP_PKEY, EVP_PKEY_free> key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key");

    Owned<X509, X509_free> cert(X509_new());
    check(cert != nullptr, "certificate");
    // The version value is zero-based, so 2 selects X.509 v3, which the extensions below need.
    X509_set_version(cert.get(), 2);
    // The masked current time keeps the serial positive and within 31 bits.
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), long(QDateTime::currentSecsSinceEpoch() & 0x7fffffff));
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -86400);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("localhost"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
    addExtension(cert.get(), NID_ext_key_usage, "serverAuth");
    addExtension(cert.get(), NID_subject_key_identifier, "hash");
    addExtension(cert.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signature");

    SelfSignedCertificate result;
    result.certificatePem = toPem([&](BIO *bio) { return PEM_write_bio_X509(bio, cert.get()); });
    result.privateKeyPem = toPem([&](BIO *bio) {
        return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    return result;
}

} // namespace velto::test
