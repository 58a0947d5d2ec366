#pragma once
// A self-signed certificate for 127.0.0.1 and its key, made in memory, for tests that speak TLS on loopback.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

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
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(cert, subject);
    X509_sign(cert, made.key.get(), EVP_sha256());
    return made;
}

}  // namespace astral::testing
