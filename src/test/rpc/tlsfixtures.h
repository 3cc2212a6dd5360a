// A self-signed certificate for "localhost" made in memory, for the TLS
// tests of the RPC server and client.
#ifndef QUORVELLA_TEST_RPC_TLSFIXTURES_H
#define QUORVELLA_TEST_RPC_TLSFIXTURES_H

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <gtest/gtest.h>

#include <string>

// Both members are PEM text, and the key is the one that signed the certificate, so they are only
// of use as a pair.
struct CSelfSignedCertificate {
    std::string strCertificatePem;
    std::string strKeyPem;
};

inline std::string BioText(BIO* bio)
{
    char* p = nullptr;
    // The BIO owns the bytes and p points into them, so the copy must be made before BIO_free; the
    // caller must not use the BIO afterwards.
    long n = BIO_get_mem_data(bio, &p);
    std::string str(p, size_t(n));
    BIO_free(bio);
    return str;
}

// A P-256 key and a certificate valid for an hour.
inline CSelfSignedCertificate MakeSelfSignedCertificate()
{
    CSelfSignedCertificate made;
    EVP_PKEY* pkey = EVP_EC_gen("P-256");
    X509* x509 = X509_new();
    EXPECT_TRUE(pkey && x509);
    // The version field counts from 0, so 2 means X.509 version 3.
    X509_set_version(x509, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
    // Starting a minute in the past keeps the certificate valid for a peer whose clock is slightly
    // behind.
    X509_gmtime_adj(X509_getm_notBefore(x509), -60);
    X509_gmtime_adj(X509_getm_notAfter(x509), 3600);
    X509_set_pubkey(x509, pkey);
    X509_NAME* name = X509_get_subject_name(x509);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    // Issuer and subject are equal, as self-signing needs. The signature covers these fields, so
    // signing comes after them.
    X509_set_issuer_name(x509, name);
    EXPECT_GT(X509_sign(x509, pkey, EVP_sha256()), 0);
    BIO* bioCertificate = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bioCertificate, x509);
    made.strCertificatePem = BioText(bioCertificate);
    BIO* bioKey = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bioKey, pkey, nullptr, nullptr, 0, nullptr, nullptr);
    made.strKeyPem = BioText(bioKey);
    X509_free(x509);
    EVP_PKEY_free(pkey);
    return made;
}

#endif  // QUORVELLA_TEST_RPC_TLSFIXTURES_H
