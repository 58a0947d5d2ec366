#pragma once
// A self-signed certificate for 127.0.0.1 and its key, made in memory, for tests that speak TLS on loopback.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <memory>
#include <string>

namespace astral::testing {

struct TestCertificate {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, EVP_PKEY_free};
    std::unique_ptr<X509, decltype(&X509_free)> certificate{nullptr, X509_free};
};

/// Valid from a minute ago for an hour, signed by its own P-256 key.
inline TestCertificate make_test_certificate() {
    TestCertificate made;
    made.key.reset(EVP_EC_gen("P-256"));
    made.certificate.reset(X509_new());
    X509* cert = made.certificate.get();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, made.key.get());
    X509_NAME* subject = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, subject);
    X509_sign(cert, made.key.get(), EVP_sha256());
    return made;
}

/// Writes a fresh test certificate and its key as PEM files.
inline void write_test_certificate(const std::string& cert_file, const std::string& key_file) {
    TestCertificate made = make_test_certificate();
    FILE* out = std::fopen(cert_file.c_str(), "w");
    PEM_write_X509(out, made.certificate.get());
    std::fclose(out);
    out = std::fopen(key_file.c_str(), "w");
    PEM_write_PrivateKey(out, made.key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
}

}  // namespace astral::testing
