#include "dns/DnsHostResolver.h"
#include "http/UnresolvedHostCache.h"
#include "support/LogCapture.h"

#include <atomic>
#include <ctime>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

namespace zeb::http::test {
namespace {

using ::testing::_;
using ::testing::Return;
using ::testing::StrictMock;
using zeb::test::LogCapture;

class MockResolver : public dns::DnsHostResolver {
public:
    MOCK_METHOD(bool, isResolvable, (const std::string&), (override));
};

std::string hidden(const std::string& text) {
    return ZEBLogger_replacePIIData(text);
}

/// A cache whose time stands still until the test moves it, over a resolver on which every question that
/// isn't expected fails the test.
class UnresolvedHostCacheTest : public testing::Test {
protected:
    static constexpr std::time_t BEGIN = 1700000000;

    void later(std::time_t seconds) { now += seconds; }

    const std::shared_ptr<StrictMock<MockResolver>> resolver = std::make_shared<StrictMock<MockResolver>>();
    std::time_t now = BEGIN;
    UnresolvedHostCache cache{resolver, [this] { return now; }};
    const LogCapture log;
};

// What needs no question

TEST_F(UnresolvedHostCacheTest, AFileNeedsNoHost) {
    EXPECT_TRUE(cache.hostCanBeResolved("file:///etc/hosts"));
    EXPECT_TRUE(cache.hostCanBeResolved("file://host/share"));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(UnresolvedHostCacheTest, AUrlWithoutAHostIsLeftToTheTransferWithAWarning) {
    for (const std::string url : {"https://", "https:///path", "://", "https://:8443/"}) {
        EXPECT_TRUE(cache.hostCanBeResolved(url)) << url;
        EXPECT_TRUE(log.contains("Unable to extract the host from URL '" + hidden(url) +
                                 "'. Method hostCanBeResolved failed"))
            << url;
    }
    EXPECT_TRUE(cache.hostCanBeResolved(""));
    EXPECT_TRUE(cache.isEmpty());
}

TEST_F(UnresolvedHostCacheTest, AnAddressNeedsNoDns) {
    for (const char* url : {"https://10.1.2.3/", "http://127.0.0.1:8080/x", "https://[2001:db8::1]:8443/",
                            "https://[::1]/", "https://2001:db8::1/"}) {
        EXPECT_TRUE(cache.hostCanBeResolved(url)) << url;
    }
    EXPECT_TRUE(cache.isEmpty());
}

TEST_F(UnresolvedHostCacheTest, AHostThatOnlyLibcurlCanReadIsLeftToTheTransfer) {
    for (const char* url : {"http://[fe80::1%25eth0]:8080/x", "http://m%C3%BCnchen.example/"}) {
        EXPECT_TRUE(cache.hostCanBeResolved(url)) << url;
    }
    EXPECT_TRUE(cache.isEmpty());
}

TEST_F(UnresolvedHostCacheTest, WhatNamesAHostIsWhatDnsIsAskedFor) {
    for (const std::string url :
         {"http://name.test/", "https://name.test:8443/x", "name.test", "http://user@name.test/",
          "http://10.1.2.3@name.test/", "http://%41@name.test/", "http://name.test?x=[1]",
          "http://name.test#100%", "http://10.1.2.3/", "http://user@10.1.2.3/", "http://10.1.2.3?x=1",
          "http://10.1.2.3#x", "https://[::1]:8443/", "http://user@[::1]/", "file:///etc/hosts"}) {
        bool asked = false;
        EXPECT_CALL(*resolver, isResolvable(_)).WillRepeatedly([&](const std::string&) {
            return asked = true;
        });
        EXPECT_TRUE(cache.hostCanBeResolved(url)) << url;
        EXPECT_EQ(UnresolvedHostCache::namesHost(url), asked) << url;
    }
}

TEST_F(UnresolvedHostCacheTest, WithoutAResolverEveryHostCounts) {
    UnresolvedHostCache blind(nullptr);
    EXPECT_TRUE(blind.hostCanBeResolved("https://gone.example/"));
    EXPECT_TRUE(blind.isEmpty());
}

// Questions

TEST_F(UnresolvedHostCacheTest, AHostThatResolvesIsAskedForEachTime) {
    EXPECT_CALL(*resolver, isResolvable("here.example")).Times(2).WillRepeatedly(Return(true));
    EXPECT_TRUE(cache.hostCanBeResolved("https://here.example:8443/x"));
    EXPECT_TRUE(cache.hostCanBeResolved("https://here.example/"));
    EXPECT_TRUE(cache.isEmpty());
}

TEST_F(UnresolvedHostCacheTest, AHostThatDoesNotResolveIsAskedForOnce) {
    EXPECT_CALL(*resolver, isResolvable("gone.example")).WillOnce(Return(false));
    EXPECT_FALSE(cache.hostCanBeResolved("https://gone.example/"));
    EXPECT_FALSE(cache.isEmpty());
    EXPECT_FALSE(cache.hostCanBeResolved("http://gone.example:81/other"));
}

TEST_F(UnresolvedHostCacheTest, EachHostIsRememberedByItself) {
    EXPECT_CALL(*resolver, isResolvable("gone.example")).WillOnce(Return(false));
    EXPECT_CALL(*resolver, isResolvable("here.example")).WillOnce(Return(true));
    EXPECT_FALSE(cache.hostCanBeResolved("https://gone.example/"));
    EXPECT_TRUE(cache.hostCanBeResolved("https://here.example/"));
}

TEST_F(UnresolvedHostCacheTest, OnlyTheHostIsAskedForWhateverStandsAroundIt) {
    EXPECT_CALL(*resolver, isResolvable("here.example")).Times(8).WillRepeatedly(Return(true));
    for (const char* url :
         {"http://token@here.example/", "http://user:s3cret@here.example:8080/x", "http://a@b@here.example",
          "http://here.example?q=1", "http://here.example:80?q=http://x@y/", "http://here.example#fragment",
          "http://here.example/x@y:z?q@r", "here.example/a"}) {
        EXPECT_TRUE(cache.hostCanBeResolved(url)) << url;
    }
    for (const char* url : {"http://user:s3cret@127.0.0.1/", "http://user@[::1]:8080?q", "http://[::1]#f"}) {
        EXPECT_TRUE(cache.hostCanBeResolved(url)) << url;
    }
}

TEST_F(UnresolvedHostCacheTest, AQuestionAndAKnownFailureAreLoggedWithHostAndUrlHidden) {
    const std::string url = "https://gone.example/x";
    const std::string ending = "Host '" + hidden("gone.example") + "' from URL '" + hidden(url) + "' is ";
    EXPECT_CALL(*resolver, isResolvable(_)).WillOnce(Return(false));
    cache.hostCanBeResolved(url);
    EXPECT_TRUE(log.contains("Checking if host '" + hidden("gone.example") + "' from URL '" + hidden(url) +
                             "' is resolvable"));
    EXPECT_FALSE(log.contains("is marked as unresolvable"));
    later(7);
    cache.hostCanBeResolved(url);
    EXPECT_TRUE(log.contains(ending + "marked as unresolvable"));
    EXPECT_TRUE(log.contains("Host [" + hidden("gone.example") +
                             "] recently unresolved at timestamp [1700000000] ( 7 seconds ago ) "));
    EXPECT_EQ(log.count("Checking if host"), 1U);
}

// Time

TEST_F(UnresolvedHostCacheTest, AFailureIsRememberedForTwoMinutesLessASecond) {
    cache.addToList("gone.example");
    later(119);
    EXPECT_TRUE(cache.isRecentlyUnresolved("gone.example"));
    EXPECT_FALSE(cache.hostCanBeResolved("https://gone.example/"));
}

TEST_F(UnresolvedHostCacheTest, AtExactlyTwoMinutesAFailureHasExpiredAndDnsIsAskedAgain) {
    EXPECT_CALL(*resolver, isResolvable("gone.example")).WillOnce(Return(false)).WillOnce(Return(true));
    EXPECT_FALSE(cache.hostCanBeResolved("https://gone.example/"));
    later(120);
    EXPECT_TRUE(cache.hostCanBeResolved("https://gone.example/"));
    EXPECT_TRUE(cache.isEmpty());
    EXPECT_TRUE(log.contains("Previous unresolved result for [" + hidden("gone.example") +
                             "] expired 0 seconds ago, removing from list"));
}

TEST_F(UnresolvedHostCacheTest, AnExpiredFailureIsRemovedByTheQuestionForIt) {
    cache.addToList("gone.example");
    later(150);
    EXPECT_FALSE(cache.isEmpty());
    EXPECT_FALSE(cache.isRecentlyUnresolved("gone.example"));
    EXPECT_TRUE(cache.isEmpty());
    EXPECT_TRUE(log.contains("expired 30 seconds ago, removing from list"));
    EXPECT_FALSE(cache.isRecentlyUnresolved("gone.example"));
    EXPECT_EQ(log.count("removing from list"), 1U);
}

TEST_F(UnresolvedHostCacheTest, ALaterFailureTakesThePlaceOfTheEarlierOne) {
    cache.addToList("gone.example");
    later(100);
    cache.addToList("gone.example");
    later(100);
    EXPECT_TRUE(cache.isRecentlyUnresolved("gone.example"));
    later(20);
    EXPECT_FALSE(cache.isRecentlyUnresolved("gone.example"));
}

TEST_F(UnresolvedHostCacheTest, AClockThatWasSetBackBehindTheFailureMakesItForgotten) {
    cache.addToList("gone.example");
    later(-3600);
    EXPECT_FALSE(cache.isRecentlyUnresolved("gone.example"));
    EXPECT_TRUE(cache.isEmpty());
    EXPECT_TRUE(log.contains("expired 0 seconds ago"));
}

TEST_F(UnresolvedHostCacheTest, WithoutAClockOfItsOwnItGoesByTheTimeOfDay) {
    UnresolvedHostCache real(resolver);
    const std::time_t before = std::time(nullptr);
    real.addToList("gone.example");
    ASSERT_TRUE(real.isRecentlyUnresolved("gone.example"));
    const std::time_t after = std::time(nullptr);
    bool told = false;
    for (std::time_t second = before; second <= after; ++second) {
        told = told || log.contains("at timestamp [" + std::to_string(second) + "]");
    }
    EXPECT_TRUE(told);
}

// The time-out

TEST_F(UnresolvedHostCacheTest, ATimeoutHoldsFromItsSettingOnForEarlierFailuresToo) {
    cache.addToList("gone.example");
    cache.setTimeoutInSec(10);
    EXPECT_TRUE(log.contains("setting unresolved host timeout to 10 seconds"));
    later(9);
    EXPECT_TRUE(cache.isRecentlyUnresolved("gone.example"));
    later(1);
    EXPECT_FALSE(cache.isRecentlyUnresolved("gone.example"));
}

TEST_F(UnresolvedHostCacheTest, ATimeoutOfZeroIsRefused) {
    cache.setTimeoutInSec(0);
    EXPECT_TRUE(log.contains("cannot set timeout to zero"));
    EXPECT_FALSE(log.contains("setting unresolved host timeout"));
    cache.addToList("gone.example");
    later(119);
    EXPECT_TRUE(cache.isRecentlyUnresolved("gone.example"));
}

TEST_F(UnresolvedHostCacheTest, TheLargestTimeoutHolds) {
    cache.setTimeoutInSec(std::numeric_limits<unsigned int>::max());
    cache.addToList("gone.example");
    later(std::numeric_limits<unsigned int>::max() - std::time_t{1});
    EXPECT_TRUE(cache.isRecentlyUnresolved("gone.example"));
    later(1);
    EXPECT_FALSE(cache.isRecentlyUnresolved("gone.example"));
}

// The list

TEST_F(UnresolvedHostCacheTest, IsEmptyAtFirstAndOnceCleared) {
    EXPECT_TRUE(cache.isEmpty());
    cache.addToList("gone.example");
    EXPECT_FALSE(cache.isEmpty());
    cache.clear();
    EXPECT_TRUE(cache.isEmpty());
    EXPECT_FALSE(cache.isRecentlyUnresolved("gone.example"));
}

TEST_F(UnresolvedHostCacheTest, AnEmptyHostIsNeitherAddedNorFound) {
    cache.addToList("");
    EXPECT_TRUE(cache.isEmpty());
    EXPECT_TRUE(log.contains("Host '" + hidden("") + "' is empty. Method addToList failed"));
    EXPECT_FALSE(cache.isRecentlyUnresolved(""));
    EXPECT_TRUE(log.contains("Host is empty. Method isRecentlyUnresolved failed"));
}

TEST_F(UnresolvedHostCacheTest, AHostThatIsNotInTheListIsNotRecent) {
    cache.addToList("gone.example");
    EXPECT_FALSE(cache.isRecentlyUnresolved("other.example"));
    EXPECT_FALSE(log.contains("recently unresolved"));
}

TEST_F(UnresolvedHostCacheTest, ManyExpiredHostsMakeRoomForNewOnes) {
    for (int i = 0; i < 1024; ++i) {
        cache.addToList("gone" + std::to_string(i) + ".example");
    }
    later(60);
    cache.addToList("young.example");
    EXPECT_TRUE(cache.isRecentlyUnresolved("gone0.example")) << "none had expired";
    later(60);
    cache.addToList("newest.example");
    EXPECT_FALSE(cache.isRecentlyUnresolved("gone0.example"));
    EXPECT_FALSE(log.contains("removing from list")) << "it was there no more";
    EXPECT_TRUE(cache.isRecentlyUnresolved("young.example"));
    EXPECT_TRUE(cache.isRecentlyUnresolved("newest.example"));
}

// Threads

TEST_F(UnresolvedHostCacheTest, TheListIsFreeWhileDnsIsAsked) {
    EXPECT_CALL(*resolver, isResolvable("slow.example")).WillOnce([this](const std::string&) {
        // On another thread: this one could take the lock twice.
        std::async(std::launch::async, [this] {
            cache.addToList("gone.example");
            cache.setTimeoutInSec(60);
            EXPECT_TRUE(cache.isRecentlyUnresolved("gone.example"));
            cache.clear();
            EXPECT_TRUE(cache.isEmpty());
        }).get();
        return false;
    });
    EXPECT_FALSE(cache.hostCanBeResolved("https://slow.example/"));
    EXPECT_TRUE(cache.isRecentlyUnresolved("slow.example"));
}

TEST_F(UnresolvedHostCacheTest, TwoThreadsMayAskForOneHostAtATime) {
    std::promise<void> bothAsk;
    std::shared_future<void> released = bothAsk.get_future().share();
    std::atomic<int> asking{0};
    EXPECT_CALL(*resolver, isResolvable("slow.example")).Times(2).WillRepeatedly([&](const std::string&) {
        if (++asking == 2) {
            bothAsk.set_value();
        }
        released.wait();
        return false;
    });
    auto first =
        std::async(std::launch::async, [&] { return cache.hostCanBeResolved("http://slow.example"); });
    auto second =
        std::async(std::launch::async, [&] { return cache.hostCanBeResolved("http://slow.example"); });
    EXPECT_FALSE(first.get());
    EXPECT_FALSE(second.get());
}

TEST_F(UnresolvedHostCacheTest, ManyThreadsUseItAtATime) {
    ON_CALL(*resolver, isResolvable(_)).WillByDefault(Return(false));
    EXPECT_CALL(*resolver, isResolvable(_)).Times(testing::AnyNumber());
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([this, i] {
            for (int n = 0; n < 50; ++n) {
                EXPECT_FALSE(cache.hostCanBeResolved("http://gone" + std::to_string(n % 5) + ".example/"));
                if (i == 0) {
                    cache.clear();
                }
                cache.isEmpty();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

}  // namespace
}  // namespace zeb::http::test
