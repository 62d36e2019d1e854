#include "CurlConfigurationTestSupport.h"
#include "support/FakeCertVerifier.h"
#include "unit/http/CurlSeam.h"

#include <array>

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace zeb::http::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using zeb::test::FakeCertVerifier;

template <auto FREE>
struct Freed {
    template <typename T>
    void operator()(T* object) const {
        FREE(object);
    }
};
using ContextPtr = std::unique_ptr<SSL_CTX, Freed<SSL_CTX_free>>;
using SessionPtr = std::unique_ptr<SSL, Freed<SSL_free>>;

/// A server with a certificate that it has signed itself.
ContextPtr makeServer() {
    ContextPtr context(SSL_CTX_new(TLS_server_method()));
    const std::unique_ptr<EVP_PKEY, Freed<EVP_PKEY_free>> key(EVP_RSA_gen(2048));
    const std::unique_ptr<X509, Freed<X509_free>> certificate(X509_new());
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 3600);
    X509_set_pubkey(certificate.get(), key.get());
    X509_sign(certificate.get(), key.get(), EVP_sha256());
    EXPECT_EQ(1, SSL_CTX_use_certificate(context.get(), certificate.get()));
    EXPECT_EQ(1, SSL_CTX_use_PrivateKey(context.get(), key.get()));
    return context;
}

/// Runs the handshake in memory; true when the client is through.
bool shakeHands(SSL* client, SSL* server) {
    BIO* toServer = nullptr;
    BIO* toClient = nullptr;
    BIO_new_bio_pair(&toServer, 0, &toClient, 0);
    SSL_set_bio(client, toServer, toServer);
    SSL_set_bio(server, toClient, toClient);
    SSL_set_connect_state(client);
    SSL_set_accept_state(server);
    for (int step = 0; step < 10; ++step) {
        if (SSL_do_handshake(client) == 1) {
            return true;
        }
        SSL_do_handshake(server);
    }
    return false;
}

std::string helloOf(SSL* client) {
    SSL_set_bio(client, BIO_new(BIO_s_mem()), BIO_new(BIO_s_mem()));
    SSL_set_connect_state(client);
    SSL_do_handshake(client);
    char* bytes = nullptr;
    const long count = BIO_get_mem_data(SSL_get_wbio(client), &bytes);
    return {bytes, static_cast<std::size_t>(count)};
}

class CurlConfigurationTlsTest : public CurlConfigurationTestBase {
protected:
    int callBack() { return CurlHttpUtils::curlSSLCallback(handle(), context.get(), data().get()); }
    SSLData& sslData() { return data()->getSSLData(); }

    const ContextPtr context{SSL_CTX_new(TLS_client_method())};
};

TEST_F(CurlConfigurationTlsTest, TheHostIsWhatTheCertificateIsCheckedFor) {
    ASSERT_TRUE(configure());
    EXPECT_EQ(CURLE_OK, callBack());
    EXPECT_EQ("server.example", sslData().serverCurlFQDN);
    EXPECT_EQ("server.example", sslData().identifierToDisplay);
    EXPECT_TRUE(sslData().identifierToDisplayDefaulted);
    EXPECT_TRUE(sslData().referenceIdentifiersDefaulted);
    EXPECT_THAT(sslData().referenceIdentifiers, IsEmpty());
    EXPECT_TRUE(log.contains("SNI: [" + ZEBLogger_replacePIIData("") + "] FQDN :[" +
                             ZEBLogger_replacePIIData("") + "] Display:[" +
                             ZEBLogger_replacePIIData("server.example") + "]"));
}

TEST_F(CurlConfigurationTlsTest, WhatStandsAroundTheHostIsNoPartOfTheName) {
    options.url = "https://me:secret@server.example?query#fragment";
    ASSERT_TRUE(configure());
    EXPECT_EQ(CURLE_OK, callBack());
    EXPECT_EQ("server.example", sslData().serverCurlFQDN);
    EXPECT_EQ("server.example", sslData().identifierToDisplay);
}

TEST_F(CurlConfigurationTlsTest, WithAServerNameForSniItIsTheHostThatWasKeptAside) {
    ASSERT_TRUE(configure());
    sslData().sniServerName = "sni.example";
    sslData().serverCurlFQDN = "real.example";
    EXPECT_EQ(CURLE_OK, callBack());
    EXPECT_EQ("real.example", sslData().serverCurlFQDN);
    EXPECT_EQ("real.example", sslData().identifierToDisplay);
    EXPECT_FALSE(sslData().referenceIdentifiersDefaulted);
    EXPECT_TRUE(log.contains("SNI: [" + ZEBLogger_replacePIIData("sni.example") + "] FQDN :[" +
                             ZEBLogger_replacePIIData("real.example") + "] Display:["));
}

TEST_F(CurlConfigurationTlsTest, WhatTheCallerGaveStands) {
    ASSERT_TRUE(configure());
    sslData().identifierToDisplay = "Shown";
    sslData().referenceIdentifiers = {"given.example"};
    EXPECT_EQ(CURLE_OK, callBack());
    EXPECT_EQ("Shown", sslData().identifierToDisplay);
    EXPECT_FALSE(sslData().identifierToDisplayDefaulted);
    EXPECT_FALSE(sslData().referenceIdentifiersDefaulted);
    EXPECT_THAT(sslData().referenceIdentifiers, ElementsAre("given.example"));
    EXPECT_EQ("server.example", sslData().serverCurlFQDN);
}

TEST_F(CurlConfigurationTlsTest, AHostThatIsKnownStands) {
    ASSERT_TRUE(configure());
    sslData().serverCurlFQDN = "known.example";
    EXPECT_EQ(CURLE_OK, callBack());
    EXPECT_EQ("known.example", sslData().serverCurlFQDN);
    EXPECT_FALSE(sslData().referenceIdentifiersDefaulted);
}

TEST_F(CurlConfigurationTlsTest, WithoutAUrlOfLibcurlsNoNameIsSetButTheHookIs) {
    data();
    EXPECT_EQ(CURLE_OK, CurlHttpUtils::curlSSLCallback(nullptr, context.get(), data().get()));
    EXPECT_TRUE(log.contains(ERROR, "Failed to get last url from Curl"));
    EXPECT_EQ("", sslData().identifierToDisplay);
    EXPECT_EQ("", sslData().serverCurlFQDN);
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
    const SessionPtr client(SSL_new(context.get()));
    const ContextPtr serverContext = makeServer();
    const SessionPtr server(SSL_new(serverContext.get()));
    EXPECT_FALSE(shakeHands(client.get(), server.get()));
    EXPECT_TRUE(log.contains("No Certificate Verifier set, rejecting the certificate"));
}

TEST_F(CurlConfigurationTlsTest, ANullUrlOfLibcurlsIsAnErrorInTheLogAndNoName) {
    data();
    const NoEffectiveUrl noUrl;
    EXPECT_EQ(CURLE_OK, callBack());
    EXPECT_TRUE(log.contains(ERROR, "fqdn not set"));
    EXPECT_EQ("", sslData().identifierToDisplay);
    EXPECT_EQ("", sslData().serverCurlFQDN);
    EXPECT_FALSE(log.contains("Display:["));
}

TEST_F(CurlConfigurationTlsTest, TheVerifierIsAskedInTheHandshake) {
    ASSERT_TRUE(configure());
    const auto verifier = std::make_shared<FakeCertVerifier>(true);
    sslData().certVerifier = verifier;
    callBack();
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
    const SessionPtr client(SSL_new(context.get()));
    const ContextPtr serverContext = makeServer();
    const SessionPtr server(SSL_new(serverContext.get()));
    EXPECT_TRUE(shakeHands(client.get(), server.get()));
    EXPECT_EQ(X509_V_OK, SSL_get_verify_result(client.get()));
    ASSERT_EQ(1U, verifier->questions().size());
    EXPECT_THAT(verifier->questions()[0].referenceIdentifiers, ElementsAre("server.example"));
}

TEST_F(CurlConfigurationTlsTest, AVerifiersRefusalEndsTheHandshake) {
    ASSERT_TRUE(configure());
    sslData().certVerifier = std::make_shared<FakeCertVerifier>(false);
    callBack();
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
    const SessionPtr client(SSL_new(context.get()));
    const ContextPtr serverContext = makeServer();
    const SessionPtr server(SSL_new(serverContext.get()));
    EXPECT_FALSE(shakeHands(client.get(), server.get()));
}

TEST_F(CurlConfigurationTlsTest, NineSignatureAlgorithmsAreOfferedInTheirOrder) {
    ASSERT_TRUE(configure());
    callBack();
    const SessionPtr client(SSL_new(context.get()));
    static constexpr std::array<char, 24> EXTENSION = {
        0, 0x0d, 0, 20, 0, 18,                     // type, length, length of the list
        8, 4,    8, 5,  8, 6,                      // RSA-PSS with SHA-256, 384, 512
        4, 1,    5, 1,  6, 1,  4, 3, 5, 3, 6, 3};  // RSA, then ECDSA, with the same
    EXPECT_THAT(helloOf(client.get()), HasSubstr(std::string(EXTENSION.data(), EXTENSION.size())));
}

TEST_F(CurlConfigurationTlsTest, TheVersionsThatTheRequestRefusesAreSwitchedOff) {
    options.acceptableTlsVersions = TlsVersion::TLS_1_2;
    ASSERT_TRUE(configure());
    callBack();
    const auto set = SSL_CTX_get_options(context.get());
    EXPECT_TRUE((set & SSL_OP_NO_TLSv1) != 0);
    EXPECT_TRUE((set & SSL_OP_NO_TLSv1_1) != 0);
    EXPECT_FALSE((set & SSL_OP_NO_TLSv1_2) != 0);
}

}  // namespace
}  // namespace zeb::http::test
