#include "support/CertificateBuilder.h"
#include "support/Der.h"
#include "support/StoreContext.h"
#include "support/TestFiles.h"

#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

namespace zeb::test {
namespace {

int verdict(const IssuedCertificate& leaf, const std::vector<IssuedCertificate>& sent,
            const std::vector<IssuedCertificate>& trusted) {
    const StoreContext context(leaf, sent, trusted);
    return X509_verify_cert(context.get()) == 1 ? X509_V_OK : X509_STORE_CTX_get_error(context.get());
}

TEST(CertificateBuilderTest, AChainOfThreeIsTrustedByItsRootAndByNoOther) {
    const IssuedCertificate root = CertificateBuilder().commonName("Root").ca().build();
    const IssuedCertificate other = CertificateBuilder().commonName("Other").ca().build();
    const IssuedCertificate middle = CertificateBuilder().commonName("Middle").ca(0).issuedBy(root).build();
    const IssuedCertificate leaf =
        CertificateBuilder().commonName("a.test").dnsNames({"a.test"}).issuedBy(middle).build();
    EXPECT_EQ(verdict(leaf, {middle}, {root}), X509_V_OK);
    EXPECT_NE(verdict(leaf, {middle}, {other}), X509_V_OK);
    EXPECT_NE(verdict(leaf, {}, {root}), X509_V_OK);
}

TEST(CertificateBuilderTest, ACrossSignedIssuerIsTrustedByEitherRoot) {
    const IssuedCertificate one = CertificateBuilder().commonName("One").ca().build();
    const IssuedCertificate two = CertificateBuilder().commonName("Two").ca().build();
    CertificateBuilder builder = CertificateBuilder().commonName("Middle").ca().key(Keys::ec());
    const IssuedCertificate byOne = builder.issuedBy(one).build();
    const IssuedCertificate byTwo = builder.issuedBy(two).build();
    const IssuedCertificate leaf = CertificateBuilder().commonName("a.test").issuedBy(byOne).build();
    EXPECT_EQ(verdict(leaf, {byOne}, {one}), X509_V_OK);
    EXPECT_EQ(verdict(leaf, {byTwo}, {two}), X509_V_OK);
}

TEST(CertificateBuilderTest, WhatIsWrongWithACertificateIsWhatWasAskedFor) {
    const IssuedCertificate root = CertificateBuilder().commonName("Root").ca().build();
    const IssuedCertificate noIssuer = CertificateBuilder().commonName("Sub").issuedBy(root).build();
    const auto leaf = [&] { return CertificateBuilder().commonName("a.test").issuedBy(root); };
    EXPECT_EQ(verdict(leaf().build(), {}, {root}), X509_V_OK);
    EXPECT_EQ(verdict(leaf().expired().build(), {}, {root}), X509_V_ERR_CERT_HAS_EXPIRED);
    EXPECT_EQ(verdict(leaf().notYetValid().build(), {}, {root}), X509_V_ERR_CERT_NOT_YET_VALID);
    EXPECT_EQ(verdict(leaf().brokenSignature().build(), {}, {root}), X509_V_ERR_CERT_SIGNATURE_FAILURE);
    EXPECT_EQ(verdict(leaf().rawExtension("1.2.3.4", "anything", true).build(), {}, {root}),
              X509_V_ERR_UNHANDLED_CRITICAL_EXTENSION);
    EXPECT_NE(verdict(CertificateBuilder().issuedBy(noIssuer).build(), {noIssuer}, {root}), X509_V_OK);
}

TEST(CertificateBuilderTest, EveryKindOfKeySignsAndIsSignedFor) {
    const std::vector<Key> keys = {Keys::rsa(1024),         Keys::rsa(3072), Keys::rsaPss(),
                                   Keys::ec(NID_secp384r1), Keys::dsa(),     Keys::ed25519()};
    for (const Key& key : keys) {
        const IssuedCertificate root = CertificateBuilder().commonName("Root").ca().key(key).build();
        const IssuedCertificate leaf = CertificateBuilder().commonName("a.test").issuedBy(root).build();
        EXPECT_EQ(verdict(leaf, {}, {root}), X509_V_OK) << EVP_PKEY_id(key.get());
    }
}

TEST(CertificateBuilderTest, TheSignatureIsMadeWithTheDigestAskedFor) {
    const IssuedCertificate sha1 = CertificateBuilder().key(Keys::rsa(1024)).digest(EVP_sha1()).build();
    EXPECT_EQ(X509_get_signature_nid(sha1.get()), NID_sha1WithRSAEncryption);
    const IssuedCertificate sha384 = CertificateBuilder().digest(EVP_sha384()).build();
    EXPECT_EQ(X509_get_signature_nid(sha384.get()), NID_ecdsa_with_SHA384);
}

TEST(CertificateBuilderTest, NamesStandAsOpenSslReadsThem) {
    const IssuedCertificate leaf =
        CertificateBuilder().version(3).serial(7).dnsNames({"a.test", "*.b.test"}).build();
    EXPECT_EQ(X509_check_host(leaf.get(), "a.test", 0, 0, nullptr), 1);
    EXPECT_EQ(X509_check_host(leaf.get(), "c.b.test", 0, 0, nullptr), 1);
    EXPECT_EQ(X509_check_host(leaf.get(), "c.test", 0, 0, nullptr), 0);
    EXPECT_EQ(ASN1_INTEGER_get(X509_get_serialNumber(leaf.get())), 7);
    EXPECT_EQ(X509_NAME_entry_count(X509_get_subject_name(leaf.get())), 0);
}

TEST(CertificateBuilderTest, AFileHoldsTheCertificateAndItsKey) {
    const IssuedCertificate leaf = CertificateBuilder().commonName("a.test").build();
    const TemporaryFile file;
    leaf.writePem(file.path());
    EXPECT_EQ(file.content(), leaf.pem());
    EXPECT_EQ(file.content().rfind("-----BEGIN CERTIFICATE-----\n", 0), 0U);
    leaf.writeKeyPem(file.path());
    EXPECT_EQ(file.content(), leaf.keyPem());
    EXPECT_EQ(file.content().rfind("-----BEGIN PRIVATE KEY-----\n", 0), 0U);
    EXPECT_EQ(pemOf({leaf, leaf}), leaf.pem() + leaf.pem());
}

TEST(CertificateBuilderTest, WhatOpenSslRefusesIsToldByAnException) {
    EXPECT_THROW(CertificateBuilder().extension(NID_key_usage, "flying").build(), std::runtime_error);
    EXPECT_THROW(Keys::ec(NID_sha1), std::runtime_error);
    EXPECT_THROW(writeFile("/nowhere/at/all", ""), std::runtime_error);
}

TEST(DerTest, LengthsTakeAsManyBytesAsTheyNeed) {
    EXPECT_EQ(der::value(4, std::string(127, 'a')).substr(0, 2), std::string("\x04\x7F", 2));
    EXPECT_EQ(der::value(4, std::string(128, 'a')).substr(0, 3), std::string("\x04\x81\x80", 3));
    EXPECT_EQ(der::value(4, std::string(256, 'a')).substr(0, 4), std::string("\x04\x82\x01\x00", 4));
}

TEST(DerTest, ObjectIdentifiersAreWrittenInBase128) {
    EXPECT_EQ(der::objectIdentifier("1.3.6.1.5.5.7.8.7"), "\x06\x08\x2B\x06\x01\x05\x05\x07\x08\x07");
    EXPECT_EQ(der::objectIdentifier("2.5.29.17"), "\x06\x03\x55\x1D\x11");
    EXPECT_EQ(der::objectIdentifier("1.2.840.113549"), "\x06\x06\x2A\x86\x48\x86\xF7\x0D");
}

TEST(DerTest, KeyUsageCountsTheBitsThatAreLeftOver) {
    EXPECT_EQ(der::keyUsage("\x80"), "\x03\x02\x07\x80");
    EXPECT_EQ(der::keyUsage("\x04"), "\x03\x02\x02\x04");
    EXPECT_EQ(der::keyUsage(std::string("\x01\x80", 2)), std::string("\x03\x03\x07\x01\x80", 5));
}

}  // namespace
}  // namespace zeb::test
