#include "http/Proxy.h"
#include "http/SystemProxyResolver.h"
#include "libproxyreader/LibproxyConfigurationReader.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"
#include "support/TestFiles.h"
#include "unit/http/BasicHttpClientTestSupport.h"

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace zeb::http::test {
namespace {

using Reader = LibproxyConfigurationReader;
using zeb::test::TestFolder;

constexpr char URL[] = "http://host.invalid/page";
constexpr char SECURE_URL[] = "https://host.invalid/page";

// --- what an answer of libproxy's means

struct Row {
    const char* entry;
    const char* url;
    ProxyType::Type type;
};

/// The tests' names: without it, the bytes of the row, which are others in each build.
void PrintTo(const Row& row, std::ostream* stream) {
    *stream << row.entry;
}

class EntryTest : public testing::TestWithParam<Row> {};

INSTANTIATE_TEST_SUITE_P(EveryForm, EntryTest,
                         testing::Values(Row{"http://proxy:8080", "http://proxy:8080", ProxyType::HTTP},
                                         Row{"HTTP://proxy:8080/", "http://proxy:8080", ProxyType::HTTP},
                                         Row{"http://proxy", "http://proxy", ProxyType::HTTP},
                                         Row{"http://[::1]:8080", "http://[::1]:8080", ProxyType::HTTP},
                                         Row{"socks://proxy:1", "proxy:1", ProxyType::SOCKS_5},
                                         Row{"socks://proxy", "proxy:1080", ProxyType::SOCKS_5},
                                         Row{"socks://[::1]", "[::1]:1080", ProxyType::SOCKS_5},
                                         Row{"socks4://proxy:1", "proxy:1", ProxyType::SOCKS_4},
                                         Row{"socks4a://proxy:1", "proxy:1", ProxyType::SOCKS_4A},
                                         Row{"socks5://proxy:1", "proxy:1", ProxyType::SOCKS_5},
                                         Row{"socks5h://proxy:1", "proxy:1", ProxyType::SOCKS_5_HOSTNAME}));

TEST_P(EntryTest, GivesTheProxyOfItsForm) {
    const auto proxy = Reader::proxyFromEntries({GetParam().entry});
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->getURL(), GetParam().url);
    EXPECT_EQ(proxy->getProxyType(), GetParam().type);
    EXPECT_EQ(proxy->getUsername(), "");
    EXPECT_TRUE(proxy->isServerSet());
}

TEST(LibproxyEntriesTest, NoEntryAndDirectMeanNoProxy) {
    EXPECT_EQ(Reader::proxyFromEntries({}), nullptr);
    EXPECT_EQ(Reader::proxyFromEntries({"direct://"}), nullptr);
    EXPECT_EQ(Reader::proxyFromEntries({"DIRECT://"}), nullptr);
}

TEST(LibproxyEntriesTest, TheFirstEntryOfAKnownFormDecides) {
    EXPECT_EQ(Reader::proxyFromEntries({"http://a:1", "http://b:2", "direct://"})->getURL(), "http://a:1");
    EXPECT_EQ(Reader::proxyFromEntries({"direct://", "http://a:1"}), nullptr);
    EXPECT_EQ(Reader::proxyFromEntries({"quic://q:1", "", "http://", "http://:80", "socks4://a:1"})->getURL(),
              "a:1");
}

TEST(LibproxyEntriesTest, WhatCantBeUsedIsSaidWithoutItsCredentials) {
    const LogCapture log;
    EXPECT_EQ(Reader::proxyFromEntries({"quic://user:secret@proxy:1"}), nullptr);
    EXPECT_TRUE(log.contains("A system proxy of scheme 'quic' can't be used"));
    EXPECT_FALSE(log.contains("secret"));
}

TEST(LibproxyEntriesTest, CredentialsAreTakenOutOfTheUrl) {
    const auto proxy = Reader::proxyFromEntries({"http://a%40b:p%3Aw%2@d%zz@proxy:8080"});
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->getURL(), "http://proxy:8080");
    EXPECT_EQ(proxy->getUsername(), "a@b");
    EXPECT_EQ(proxy->getPassword(), SecureString("p:w%2@d%zz"));
    EXPECT_EQ(proxy->getProxyAuthenticationType(), ProxyAuthentication::ANY);
    EXPECT_TRUE(Reader::proxyFromEntries({"socks5://user@proxy"})->getPassword().empty());
}

// --- what libproxy answers

class LibproxyConfigurationReaderTest : public testing::Test {
protected:
    // Each test is a process of its own, and TestMain has taken the machine's variables away.
    static void set(const char* name, const char* value) { setenv(name, value, 1); }
    ~LibproxyConfigurationReaderTest() override {
        for (const char* name : {"http_proxy", "https_proxy", "no_proxy"}) {
            unsetenv(name);
        }
    }
    static std::string urlOf(const std::shared_ptr<Proxy>& proxy) {
        return proxy == nullptr ? "none" : proxy->getURL();
    }

    Reader reader;
};

TEST_F(LibproxyConfigurationReaderTest, TheEnvironmentNamesTheProxyByScheme) {
    set("http_proxy", "http://user:word@plain.invalid:3128");
    set("https_proxy", "http://secure.invalid:3129");
    const auto proxy = reader.getHttpProxyForUrl(URL);
    EXPECT_EQ(urlOf(proxy), "http://plain.invalid:3128");
    EXPECT_EQ(proxy->getUsername(), "user");
    EXPECT_EQ(urlOf(reader.getHttpProxyForUrl(SECURE_URL)), "http://secure.invalid:3129");
}

TEST_F(LibproxyConfigurationReaderTest, ASocksProxyOfTheEnvironmentIsOne) {
    set("http_proxy", "socks4://socks.invalid:1081");
    const auto proxy = reader.getHttpProxyForUrl(URL);
    EXPECT_EQ(urlOf(proxy), "socks.invalid:1081");
    EXPECT_EQ(proxy->getProxyType(), ProxyType::SOCKS_4);
}

TEST_F(LibproxyConfigurationReaderTest, AHostOfNoProxyNeedsNone) {
    set("http_proxy", "http://plain.invalid:3128");
    set("no_proxy", "host.invalid");
    EXPECT_EQ(urlOf(reader.getHttpProxyForUrl(URL)), "none");
    EXPECT_EQ(urlOf(reader.getHttpProxyForUrl("http://other.invalid/")), "http://plain.invalid:3128");
}

TEST_F(LibproxyConfigurationReaderTest, DirectIsNoProxy) {
    set("http_proxy", "direct://");
    EXPECT_EQ(urlOf(reader.getHttpProxyForUrl(URL)), "none");
}

TEST_F(LibproxyConfigurationReaderTest, UrlsThatAreNoneNeedNoProxy) {
    set("http_proxy", "http://plain.invalid:3128");
    EXPECT_EQ(urlOf(reader.getHttpProxyForUrl("")), "none");
    EXPECT_EQ(urlOf(reader.getHttpProxyForUrl("nonsense")), "none");
}

TEST_F(LibproxyConfigurationReaderTest, AResolverAsksItOnceForAUrl) {
    set("http_proxy", "http://plain.invalid:3128");
    SystemProxyResolver resolver;
    resolver.setHttpProxyConfigurationReader(std::make_shared<Reader>());
    EXPECT_EQ(urlOf(resolver.resolveSystemProxy(URL)), "http://plain.invalid:3128");
    set("http_proxy", "http://changed.invalid:1");
    EXPECT_EQ(urlOf(resolver.resolveSystemProxy(URL)), "http://plain.invalid:3128");
    EXPECT_EQ(urlOf(resolver.resolveSystemProxy(std::string(URL) + "2")), "http://changed.invalid:1");
}

TEST_F(LibproxyConfigurationReaderTest, ManyThreadsAndReadersMayAsk) {
    set("http_proxy", "http://plain.invalid:3128");
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([this] {
            for (int round = 0; round < 20; ++round) {
                EXPECT_EQ(urlOf(reader.getHttpProxyForUrl(URL)), "http://plain.invalid:3128");
                EXPECT_EQ(urlOf(Reader().getHttpProxyForUrl(URL)), "http://plain.invalid:3128");
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

// --- PAC files

/// Needs libproxy's plugin for them, a JavaScript engine: tests that can't have it skip, and say why.
class LibproxyPacTest : public LibproxyConfigurationReaderTest {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "The JavaScript engine of libproxy's plugin doesn't run under a sanitizer";
#endif
        useFile("always.pac", R"(function FindProxyForURL(url, host) { return "PROXY any.invalid:1"; })");
        if (urlOf(reader.getHttpProxyForUrl(URL)) == "none") {
            GTEST_SKIP() << "libproxy's plugin for PAC files is not installed (libproxy1-plugin-webkit)";
        }
    }
    void useFile(const std::string& name, const std::string& content) {
        set("http_proxy", ("pac+file://" + folder_.write(name, content)).c_str());
    }

    static constexpr char SCRIPT[] = R"(
        function FindProxyForURL(url, host) {
            if (host == "plain.invalid") return "DIRECT";
            if (dnsDomainIs(host, ".socks.invalid")) return "SOCKS proxy.invalid:1081";
            if (shExpMatch(url, "*/secret/*")) return "PROXY other.invalid:3129";
            return "PROXY proxy.invalid:3128; PROXY second.invalid:1; DIRECT";
        })";

    void expectTheScriptsAnswers() {
        EXPECT_EQ(urlOf(reader.getHttpProxyForUrl("http://host.invalid/")), "http://proxy.invalid:3128");
        EXPECT_EQ(urlOf(reader.getHttpProxyForUrl("http://plain.invalid/")), "none");
        EXPECT_EQ(urlOf(reader.getHttpProxyForUrl("http://host.invalid/secret/1")),
                  "http://other.invalid:3129");
        const auto socks = reader.getHttpProxyForUrl("http://a.socks.invalid/");
        EXPECT_EQ(urlOf(socks), "proxy.invalid:1081");
        EXPECT_EQ(socks == nullptr ? ProxyType::HTTP : socks->getProxyType(), ProxyType::SOCKS_5);
    }

    TestFolder folder_;
};

TEST_F(LibproxyPacTest, AFileOfOursDecides) {
    useFile("script.pac", SCRIPT);
    expectTheScriptsAnswers();
}

TEST_F(LibproxyPacTest, OneThatAServerHasDecides) {
    LoopbackServer server([](const LoopbackServer::Request&) {
        return LoopbackServer::Reply::response(200, SCRIPT,
                                               {{"Content-Type", "application/x-ns-proxy-autoconfig"}})
            .thenClose();
    });
    set("http_proxy", ("pac+" + server.url("/proxy.pac")).c_str());
    expectTheScriptsAnswers();
    EXPECT_EQ(server.requests().at(0).target, "/proxy.pac");
}

TEST_F(LibproxyPacTest, ReadersMayComeAndGo) {
    useFile("script.pac", SCRIPT);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(urlOf(Reader().getHttpProxyForUrl(URL)), "http://proxy.invalid:3128");
    }
}

TEST_F(LibproxyPacTest, OneThatIsNoScriptMeansNoProxy) {
    useFile("broken.pac", "function FindProxyForURL(url, host) { return ");
    EXPECT_EQ(urlOf(reader.getHttpProxyForUrl(URL)), "none");
}

TEST_F(LibproxyPacTest, OneThatCannotBeHadMeansNoProxy) {
    set("http_proxy", ("pac+file://" + folder_.path("missing")).c_str());
    EXPECT_EQ(urlOf(reader.getHttpProxyForUrl(URL)), "none");
    const RefusedPort refused;
    set("http_proxy", ("pac+" + refused.url("/proxy.pac")).c_str());
    EXPECT_EQ(urlOf(reader.getHttpProxyForUrl(URL)), "none");
    LoopbackServer server([](const LoopbackServer::Request&) {
        return LoopbackServer::Reply::response(404, "no such page").thenClose();
    });
    set("http_proxy", ("pac+" + server.url("/proxy.pac")).c_str());
    EXPECT_EQ(urlOf(reader.getHttpProxyForUrl(URL)), "none");
}

TEST_F(LibproxyPacTest, ARequestGoesTheWayThatTheScriptSaysAndNoOtherTransferWaitsForIt) {
    LoopbackServer proxy(hello);
    const auto gate = std::make_shared<LoopbackServer::Gate>();
    const std::string script =
        "function FindProxyForURL(url, host) { return \"PROXY " + proxy.authority() + "\"; }";
    LoopbackServer settings([&](const LoopbackServer::Request&) {
        gate->wait();
        return LoopbackServer::Reply::response(200, script).thenClose();
    });
    set("http_proxy", ("pac+" + settings.url("/proxy.pac")).c_str());
    set("no_proxy", "127.0.0.1");  // libcurl, too, asks the environment

    const auto resolver = std::make_shared<SystemProxyResolver>();
    resolver->setHttpProxyConfigurationReader(std::make_shared<Reader>());
    const auto listener = std::make_shared<RecordingListener>();
    const auto request = makeRequest("http://inside.invalid/page", listener);
    request->setSystemProxyResolver(resolver);
    request->useSystemProxy(true);
    unsigned int id = 0;
    const auto client = makeClient();
    ASSERT_EQ(client->executeAsync(request, id), HttpClientError::SUCCESS);
    ASSERT_TRUE(gate->waitUntilReached());
    EXPECT_EQ(proxy.connections(), 0U) << "before its transfer";
    // Meanwhile another client's request comes and goes.
    Response response;
    EXPECT_EQ(makeClient()->execute(makeRequest(proxy.url("/direct")), response), HttpClientResult::SUCCESS);
    gate->open();
    const Outcome outcome = listener->wait();
    EXPECT_TRUE(outcome.completed) << outcome.result;
    EXPECT_TRUE(outcome.response.proxyUsed);
    EXPECT_EQ(proxy.requests().back().target, "http://inside.invalid/page");
}

}  // namespace
}  // namespace zeb::http::test
