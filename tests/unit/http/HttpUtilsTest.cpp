#include "http/HttpUtils.h"
#include "support/AllocationCounter.h"
#include "support/LogCapture.h"
#include "zeblogger/ZEBLogger.h"

#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

namespace zeb::http::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using zeb::test::AllocationCounter;
using zeb::test::LogCapture;

constexpr std::size_t TEN_MEGABYTES = 10 * 1000 * 1000;

using TextOperation = std::string (*)(const std::string&);

const std::vector<TextOperation>& textOperations() {
    static const std::vector<TextOperation> all{
        &HttpUtils::extractProtocolFromHttpUrl,   &HttpUtils::extractHostFromHttpUrl,
        &HttpUtils::extractHostnameFromStr,       &HttpUtils::extractFqdnFromStr,
        &HttpUtils::extractFilenameFromHttpUrl,   &HttpUtils::extractBaseUrlFromHttpUrl,
        &HttpUtils::extractRequestFromHttpUrl,    &HttpUtils::encodeForHttp,
        &HttpUtils::extractFullDomainFromHttpUrl,
    };
    return all;
}

void expectOneWarningOfAnEmptyUrl(const LogCapture& log) {
    EXPECT_THAT(log.lines(), SizeIs(1));
    EXPECT_TRUE(log.contains(ZEBLOG_WARNING, "url is empty"));
    EXPECT_THAT(log.linesOf("zeb.http"), ElementsAre("url is empty"));
}

// Empty input

TEST(HttpUtilsTest, AnEmptyUrlIsWarnedOfOnceAndGivesAnEmptyTextInEveryTextOperation) {
    for (const TextOperation operation : textOperations()) {
        const LogCapture log;
        EXPECT_EQ("", operation(""));
        expectOneWarningOfAnEmptyUrl(log);
    }
}

TEST(HttpUtilsTest, AnEmptyUrlIsWarnedOfAndHasPortZero) {
    const LogCapture log;
    EXPECT_EQ(0U, HttpUtils::extractPortFromHttpUrl(""));
    expectOneWarningOfAnEmptyUrl(log);
}

TEST(HttpUtilsTest, AnEmptyUrlIsWarnedOfAndIsNoIpv6Url) {
    const LogCapture log;
    EXPECT_FALSE(HttpUtils::checkUrlForIpV6(""));
    expectOneWarningOfAnEmptyUrl(log);
}

TEST(HttpUtilsTest, AUrlThatIsNotEmptyIsNotWarnedOf) {
    const LogCapture log;
    for (const TextOperation operation : textOperations()) {
        operation("https://a.example/b");
    }
    HttpUtils::extractPortFromHttpUrl("https://a.example/b");
    HttpUtils::checkUrlForIpV6("https://a.example/b");
    EXPECT_FALSE(log.contains("url is empty"));
}

// extractProtocolFromHttpUrl

TEST(HttpUtilsProtocolTest, IsTheTextBeforeTheFirstSchemeEnd) {
    EXPECT_EQ("https", HttpUtils::extractProtocolFromHttpUrl("https://host/a"));
    EXPECT_EQ("http", HttpUtils::extractProtocolFromHttpUrl("http://host/?u=ftp://other"));
    EXPECT_EQ("HtTp", HttpUtils::extractProtocolFromHttpUrl("HtTp://host"));
}

TEST(HttpUtilsProtocolTest, IsEmptyWithoutASchemeEnd) {
    EXPECT_EQ("", HttpUtils::extractProtocolFromHttpUrl("host/a"));
    EXPECT_EQ("", HttpUtils::extractProtocolFromHttpUrl("https:/host"));
    EXPECT_EQ("", HttpUtils::extractProtocolFromHttpUrl("https:"));
    EXPECT_EQ("", HttpUtils::extractProtocolFromHttpUrl("https:/"));
}

TEST(HttpUtilsProtocolTest, IsEmptyForASchemeEndAtTheStart) {
    EXPECT_EQ("", HttpUtils::extractProtocolFromHttpUrl("://x"));
    EXPECT_EQ("", HttpUtils::extractProtocolFromHttpUrl("://x://y"));
}

TEST(HttpUtilsProtocolTest, MayBeAllThereIs) {
    EXPECT_EQ("https", HttpUtils::extractProtocolFromHttpUrl("https://"));
}

// extractHostFromHttpUrl

TEST(HttpUtilsHostTest, EndsAtTheFirstSlashOrColon) {
    EXPECT_EQ("a.example", HttpUtils::extractHostFromHttpUrl("https://a.example/b"));
    EXPECT_EQ("a.example", HttpUtils::extractHostFromHttpUrl("https://a.example:8443/b"));
    EXPECT_EQ("a.example", HttpUtils::extractHostFromHttpUrl("https://a.example:8443"));
    EXPECT_EQ("a.example", HttpUtils::extractHostFromHttpUrl("https://a.example/x:9"));
}

TEST(HttpUtilsHostTest, EndsWithTheUrlWhenNothingFollows) {
    EXPECT_EQ("a.example", HttpUtils::extractHostFromHttpUrl("https://a.example"));
}

TEST(HttpUtilsHostTest, BeginsTheTextWhenThereIsNoScheme) {
    EXPECT_EQ("host", HttpUtils::extractHostFromHttpUrl("host:8080/a"));
    EXPECT_EQ("host", HttpUtils::extractHostFromHttpUrl("host"));
    EXPECT_EQ("", HttpUtils::extractHostFromHttpUrl("/a"));
    EXPECT_EQ("", HttpUtils::extractHostFromHttpUrl(":8080"));
}

TEST(HttpUtilsHostTest, IsEmptyWhenNothingFollowsTheScheme) {
    EXPECT_EQ("", HttpUtils::extractHostFromHttpUrl("https://"));
    EXPECT_EQ("", HttpUtils::extractHostFromHttpUrl("https:///a"));
    EXPECT_EQ("", HttpUtils::extractHostFromHttpUrl("https://:8443/"));
    EXPECT_EQ("", HttpUtils::extractHostFromHttpUrl("://"));
}

TEST(HttpUtilsHostTest, OfABracketedIpv6AddressHasNoBrackets) {
    EXPECT_EQ("2001:db8::1", HttpUtils::extractHostFromHttpUrl("https://[2001:db8::1]:8443/x"));
    EXPECT_EQ("2001:db8::1", HttpUtils::extractHostFromHttpUrl("https://[2001:db8::1]/x"));
    EXPECT_EQ("2001:db8::1", HttpUtils::extractHostFromHttpUrl("https://[2001:db8::1]"));
    EXPECT_EQ("::1", HttpUtils::extractHostFromHttpUrl("[::1]:80"));
}

TEST(HttpUtilsHostTest, OfABareIpv6AddressIsTheAddress) {
    EXPECT_EQ("2001:db8::1", HttpUtils::extractHostFromHttpUrl("https://2001:db8::1/x"));
    EXPECT_EQ("2001:db8::1", HttpUtils::extractHostFromHttpUrl("https://2001:db8::1"));
}

TEST(HttpUtilsHostTest, OfABareIpv6AddressLosesACharacterToABracketElsewhereInTheUrl) {
    EXPECT_EQ("001:db8::1", HttpUtils::extractHostFromHttpUrl("https://2001:db8::1/x[1]"));
}

TEST(HttpUtilsHostTest, OfABracketedAddressLosesOneCharacterWhereverTheBracketStands) {
    EXPECT_EQ("[::1", HttpUtils::extractHostFromHttpUrl("https://x[::1]y/"));
    EXPECT_EQ("::1", HttpUtils::extractHostFromHttpUrl("https://[::1]]/"));
}

TEST(HttpUtilsHostTest, OfABracketThatHoldsNoIpv6AddressIsCutLikeAName) {
    EXPECT_EQ("[2001", HttpUtils::extractHostFromHttpUrl("https://[2001:db8::g]/x"));
    EXPECT_EQ("[", HttpUtils::extractHostFromHttpUrl("https://["));
    EXPECT_EQ("[10.1.2.3]", HttpUtils::extractHostFromHttpUrl("https://[10.1.2.3]/"));
}

TEST(HttpUtilsHostTest, DoesNotKnowUserInformationQueriesAndFragments) {
    EXPECT_EQ("user", HttpUtils::extractHostFromHttpUrl("https://user:secret@host/"));
    EXPECT_EQ("host?q", HttpUtils::extractHostFromHttpUrl("https://host?q"));
    EXPECT_EQ("host#f", HttpUtils::extractHostFromHttpUrl("https://host#f"));
}

TEST(HttpUtilsHostTest, OfAnIpv6UrlIsSaidInTheLog) {
    const LogCapture log;
    HttpUtils::extractHostFromHttpUrl("https://a.example/");
    EXPECT_THAT(log.lines(), IsEmpty());
    HttpUtils::extractHostFromHttpUrl("https://[::1]/");
    EXPECT_THAT(log.linesOf("zeb.http"), ElementsAre("URL is IPv6"));
}

std::string urlOf100Bytes(const std::string& host) {
    std::string url = "https://" + host + ":8443/";
    url.resize(100, 'p');
    return url;
}

TEST(HttpUtilsHostTest, OfAShortNameIsFoundWithoutAnyAllocation) {
    const std::string url = urlOf100Bytes("a.example.test");
    const AllocationCounter allocations;
    const std::string host = HttpUtils::extractHostFromHttpUrl(url);
    EXPECT_EQ(0U, allocations.count());
    EXPECT_EQ("a.example.test", host);
}

TEST(HttpUtilsHostTest, OfALongNameIsFoundWithTheAllocationOfTheResultAlone) {
    const std::string url = urlOf100Bytes("phone.region.example.test");
    const AllocationCounter allocations;
    const std::string host = HttpUtils::extractHostFromHttpUrl(url);
    EXPECT_EQ(1U, allocations.count());
    EXPECT_EQ("phone.region.example.test", host);
}

TEST(HttpUtilsHostTest, OfAnIpv6AddressIsFoundWithTheAllocationOfTheResultAlone) {
    const std::string url = urlOf100Bytes("[2001:db8:1111:2222:3333:4444:5555:6666]");
    HttpUtils::extractHostFromHttpUrl(url);  // the first call of the process makes the logger
    const AllocationCounter allocations;
    const std::string host = HttpUtils::extractHostFromHttpUrl(url);
    EXPECT_EQ(1U, allocations.count());
    EXPECT_EQ("2001:db8:1111:2222:3333:4444:5555:6666", host);
}

TEST(HttpUtilsHostTest, MadeOfHexadecimalDigitsBeforeAPortIsFoundWithoutAnyAllocation) {
    const std::string url = urlOf100Bytes("dead.beef");
    const AllocationCounter allocations;
    EXPECT_EQ("dead.beef", HttpUtils::extractHostFromHttpUrl(url));
    EXPECT_EQ(0U, allocations.count());
}

// extractHostnameFromStr

TEST(HttpUtilsHostnameTest, IsTheFirstLabelOfAName) {
    EXPECT_EQ("srv", HttpUtils::extractHostnameFromStr("https://srv.example.com:8443/"));
    EXPECT_EQ("srv", HttpUtils::extractHostnameFromStr("https://srv.example.com/"));
    EXPECT_EQ("srv", HttpUtils::extractHostnameFromStr("https://srv.example.com"));
    EXPECT_EQ("srv", HttpUtils::extractHostnameFromStr("srv.example.com"));
    EXPECT_EQ("srv", HttpUtils::extractHostnameFromStr("srv.example.com:8443"));
}

TEST(HttpUtilsHostnameTest, OfANameWithoutDotsIsTheNameUpToTheEnd) {
    EXPECT_EQ("srv", HttpUtils::extractHostnameFromStr("https://srv:8443/a.b"));
    EXPECT_EQ("srv", HttpUtils::extractHostnameFromStr("https://srv/a.b"));
    EXPECT_EQ("srv", HttpUtils::extractHostnameFromStr("https://srv"));
    EXPECT_EQ("srv", HttpUtils::extractHostnameFromStr("srv"));
}

TEST(HttpUtilsHostnameTest, OfAnIpAddressBeforeAPortOrPathIsTheAddress) {
    EXPECT_EQ("10.1.2.3", HttpUtils::extractHostnameFromStr("https://10.1.2.3:8443/"));
    EXPECT_EQ("10.1.2.3", HttpUtils::extractHostnameFromStr("https://10.1.2.3/"));
    EXPECT_EQ("10.1.2.3", HttpUtils::extractHostnameFromStr("10.1.2.3:8443"));
}

TEST(HttpUtilsHostnameTest, OfAnIpAddressThatEndsTheTextIsItsFirstPart) {
    EXPECT_EQ("10", HttpUtils::extractHostnameFromStr("https://10.1.2.3"));
    EXPECT_EQ("10", HttpUtils::extractHostnameFromStr("10.1.2.3"));
}

TEST(HttpUtilsHostnameTest, OfABracketedAddressIsTheBracket) {
    EXPECT_EQ("[", HttpUtils::extractHostnameFromStr("https://[::1]:8443/"));
}

TEST(HttpUtilsHostnameTest, StartsTwoBehindTheFirstSlashWhateverStandsThere) {
    EXPECT_EQ("", HttpUtils::extractHostnameFromStr("a/b"));
    EXPECT_EQ("c", HttpUtils::extractHostnameFromStr("a/bc"));
    EXPECT_EQ("c", HttpUtils::extractHostnameFromStr("a/bc.d/e"));
    EXPECT_EQ("", HttpUtils::extractHostnameFromStr("a/"));
    EXPECT_EQ("", HttpUtils::extractHostnameFromStr("/"));
    EXPECT_EQ("", HttpUtils::extractHostnameFromStr("https://"));
    EXPECT_EQ("srv", HttpUtils::extractHostnameFromStr("//srv.example"));
}

TEST(HttpUtilsHostnameTest, IsEmptyWhenTheFirstLabelIs) {
    EXPECT_EQ("", HttpUtils::extractHostnameFromStr("https://.example.com/"));
    EXPECT_EQ("", HttpUtils::extractHostnameFromStr("https://:8443/"));
    EXPECT_EQ("", HttpUtils::extractHostnameFromStr("https:///a"));
}

// extractFqdnFromStr

TEST(HttpUtilsFqdnTest, IsTheWholeNameUpToSlashColonOrEnd) {
    EXPECT_EQ("srv.example.com", HttpUtils::extractFqdnFromStr("https://srv.example.com:8443/"));
    EXPECT_EQ("srv.example.com", HttpUtils::extractFqdnFromStr("https://srv.example.com/a:b"));
    EXPECT_EQ("srv.example.com", HttpUtils::extractFqdnFromStr("https://srv.example.com"));
    EXPECT_EQ("srv.example.com", HttpUtils::extractFqdnFromStr("srv.example.com"));
    EXPECT_EQ("srv.example.com", HttpUtils::extractFqdnFromStr("srv.example.com:8443"));
}

TEST(HttpUtilsFqdnTest, StartsTwoBehindTheFirstSlashWhateverStandsThere) {
    EXPECT_EQ("", HttpUtils::extractFqdnFromStr("a/b"));
    EXPECT_EQ("c", HttpUtils::extractFqdnFromStr("a/bc"));
    EXPECT_EQ("", HttpUtils::extractFqdnFromStr("a/"));
    EXPECT_EQ("", HttpUtils::extractFqdnFromStr("https://"));
    EXPECT_EQ("", HttpUtils::extractFqdnFromStr("https:///a"));
}

// extractPortFromHttpUrl

TEST(HttpUtilsPortTest, IsTheNumberBehindTheColonOfTheAuthority) {
    EXPECT_EQ(8443U, HttpUtils::extractPortFromHttpUrl("https://a.example:8443/b"));
    EXPECT_EQ(8443U, HttpUtils::extractPortFromHttpUrl("https://a.example:8443"));
    EXPECT_EQ(8080U, HttpUtils::extractPortFromHttpUrl("host:8080/a"));
    EXPECT_EQ(1U, HttpUtils::extractPortFromHttpUrl("a:1"));
    EXPECT_EQ(80U, HttpUtils::extractPortFromHttpUrl("a:0080"));
}

TEST(HttpUtilsPortTest, IsZeroWithoutAColonInTheAuthority) {
    EXPECT_EQ(0U, HttpUtils::extractPortFromHttpUrl("https://a.example/"));
    EXPECT_EQ(0U, HttpUtils::extractPortFromHttpUrl("https://a.example"));
    EXPECT_EQ(0U, HttpUtils::extractPortFromHttpUrl("https://"));
    EXPECT_EQ(0U, HttpUtils::extractPortFromHttpUrl("https://a.example/x:9"));
    EXPECT_EQ(0U, HttpUtils::extractPortFromHttpUrl("https://a.example/http://b:9"));
}

TEST(HttpUtilsPortTest, IsZeroWhenNothingFollowsTheColon) {
    EXPECT_EQ(0U, HttpUtils::extractPortFromHttpUrl("https://a.example:"));
    EXPECT_EQ(0U, HttpUtils::extractPortFromHttpUrl("https://a.example:/"));
    EXPECT_EQ(0U, HttpUtils::extractPortFromHttpUrl("https://a.example:/9"));
    EXPECT_EQ(0U, HttpUtils::extractPortFromHttpUrl(":"));
}

TEST(HttpUtilsPortTest, IsZeroForTextThatIsNoNumber) {
    EXPECT_EQ(0U, HttpUtils::extractPortFromHttpUrl("https://a.example:abc/"));
    EXPECT_EQ(0U, HttpUtils::extractPortFromHttpUrl("https://a.example:-1/"));
    EXPECT_EQ(0U, HttpUtils::extractPortFromHttpUrl("https://a.example:+-1/"));
    EXPECT_EQ(0U, HttpUtils::extractPortFromHttpUrl("https://a.example:+/"));
    EXPECT_EQ(0U, HttpUtils::extractPortFromHttpUrl("https://a.example: /"));
    EXPECT_EQ(0U, HttpUtils::extractPortFromHttpUrl("https://a.example:\xB2/"));
}

TEST(HttpUtilsPortTest, EndsAtTheFirstCharacterThatIsNoDigit) {
    EXPECT_EQ(84U, HttpUtils::extractPortFromHttpUrl("https://a.example:84x43/"));
    EXPECT_EQ(8443U, HttpUtils::extractPortFromHttpUrl("https://a.example:8443?q"));
    EXPECT_EQ(0U, HttpUtils::extractPortFromHttpUrl("https://a.example:0x50/"));
}

TEST(HttpUtilsPortTest, IsReadAsAStreamReadsANumber) {
    EXPECT_EQ(80U, HttpUtils::extractPortFromHttpUrl("https://a.example: 80/"));
    EXPECT_EQ(80U, HttpUtils::extractPortFromHttpUrl("https://a.example:+80/"));
}

TEST(HttpUtilsPortTest, IsGivenEvenIfNoConnectionCanHaveIt) {
    EXPECT_EQ(65535U, HttpUtils::extractPortFromHttpUrl("https://a.example:65535/"));
    EXPECT_EQ(65536U, HttpUtils::extractPortFromHttpUrl("https://a.example:65536/"));
    EXPECT_EQ(70000U, HttpUtils::extractPortFromHttpUrl("https://a.example:70000/"));
    EXPECT_EQ(4294967295U, HttpUtils::extractPortFromHttpUrl("https://a.example:4294967295/"));
}

TEST(HttpUtilsPortTest, IsZeroForANumberThatFitsNoPortVariable) {
    EXPECT_EQ(0U, HttpUtils::extractPortFromHttpUrl("https://a.example:4294967296/"));
    EXPECT_EQ(0U, HttpUtils::extractPortFromHttpUrl("https://a.example:99999999999999999999/"));
}

TEST(HttpUtilsPortTest, OfABracketedIpv6AddressStandsBehindTheBracket) {
    EXPECT_EQ(8443U, HttpUtils::extractPortFromHttpUrl("https://[2001:db8::1]:8443/x"));
    EXPECT_EQ(8443U, HttpUtils::extractPortFromHttpUrl("[2001:db8::1]:8443"));
    EXPECT_EQ(0U, HttpUtils::extractPortFromHttpUrl("https://[2001:db8::1]/x"));
    EXPECT_EQ(0U, HttpUtils::extractPortFromHttpUrl("https://[2001:db8::1]"));
    EXPECT_EQ(0U, HttpUtils::extractPortFromHttpUrl("https://[2001:db8::1]/x:9"));
    EXPECT_EQ(0U, HttpUtils::extractPortFromHttpUrl("https://[2001:db8::1]:"));
    EXPECT_EQ(8443U, HttpUtils::extractPortFromHttpUrl("x]://[2001:db8::1]:8443/x"));
}

TEST(HttpUtilsPortTest, OfABareIpv6AddressIsZero) {
    EXPECT_EQ(0U, HttpUtils::extractPortFromHttpUrl("https://2001:db8::1/x"));
    EXPECT_EQ(0U, HttpUtils::extractPortFromHttpUrl("https://2001:db8::1"));
    EXPECT_EQ(0U, HttpUtils::extractPortFromHttpUrl("https://2001:db8::1/x]:9"));
}

TEST(HttpUtilsPortTest, BeforeUserInformationIsTakenFromIt) {
    EXPECT_EQ(0U, HttpUtils::extractPortFromHttpUrl("https://user:secret@host:8443/"));
    EXPECT_EQ(1U, HttpUtils::extractPortFromHttpUrl("https://user:1@host:8443/"));
}

// extractFilenameFromHttpUrl

TEST(HttpUtilsFilenameTest, IsWhatFollowsTheLastSlash) {
    EXPECT_EQ("c.txt", HttpUtils::extractFilenameFromHttpUrl("https://a/b/c.txt"));
    EXPECT_EQ("c.txt?d=e", HttpUtils::extractFilenameFromHttpUrl("https://a/b/c.txt?d=e"));
    EXPECT_EQ("a", HttpUtils::extractFilenameFromHttpUrl("https://a"));
}

TEST(HttpUtilsFilenameTest, IsEmptyBehindASlashAtTheEnd) {
    EXPECT_EQ("", HttpUtils::extractFilenameFromHttpUrl("https://a/b/"));
    EXPECT_EQ("", HttpUtils::extractFilenameFromHttpUrl("/"));
}

TEST(HttpUtilsFilenameTest, IsEmptyWithoutASlash) {
    EXPECT_EQ("", HttpUtils::extractFilenameFromHttpUrl("c.txt"));
}

// extractBaseUrlFromHttpUrl

TEST(HttpUtilsBaseUrlTest, EndsBeforeTheFirstSlashOfThePath) {
    EXPECT_EQ("https://a:8443", HttpUtils::extractBaseUrlFromHttpUrl("https://a:8443/b/c"));
    EXPECT_EQ("https://a", HttpUtils::extractBaseUrlFromHttpUrl("https://a/"));
    EXPECT_EQ("//a", HttpUtils::extractBaseUrlFromHttpUrl("//a/b"));
    EXPECT_EQ("a//b", HttpUtils::extractBaseUrlFromHttpUrl("a//b/c"));
    EXPECT_EQ("https://", HttpUtils::extractBaseUrlFromHttpUrl("https:///b"));
}

TEST(HttpUtilsBaseUrlTest, IsTheWholeUrlWithoutAPath) {
    EXPECT_EQ("https://a?q", HttpUtils::extractBaseUrlFromHttpUrl("https://a?q"));
    EXPECT_EQ("https://", HttpUtils::extractBaseUrlFromHttpUrl("https://"));
    EXPECT_EQ("//", HttpUtils::extractBaseUrlFromHttpUrl("//"));
}

TEST(HttpUtilsBaseUrlTest, IsEmptyWithoutTwoSlashes) {
    EXPECT_EQ("", HttpUtils::extractBaseUrlFromHttpUrl("a/b/c"));
    EXPECT_EQ("", HttpUtils::extractBaseUrlFromHttpUrl("a"));
    EXPECT_EQ("", HttpUtils::extractBaseUrlFromHttpUrl("/"));
}

// extractRequestFromHttpUrl

TEST(HttpUtilsRequestTest, BeginsWithTheFirstSlashOfThePathAndKeepsTheQuery) {
    EXPECT_EQ("/b/c?d=e#f", HttpUtils::extractRequestFromHttpUrl("https://a:8443/b/c?d=e#f"));
    EXPECT_EQ("/", HttpUtils::extractRequestFromHttpUrl("https://a/"));
    EXPECT_EQ("/b", HttpUtils::extractRequestFromHttpUrl("https:///b"));
}

TEST(HttpUtilsRequestTest, OfATextWithoutASchemeBeginsWithItsFirstSlash) {
    EXPECT_EQ("/b", HttpUtils::extractRequestFromHttpUrl("a/b"));
    EXPECT_EQ("/b", HttpUtils::extractRequestFromHttpUrl("/b"));
    EXPECT_EQ("//a/b", HttpUtils::extractRequestFromHttpUrl("//a/b"));
}

TEST(HttpUtilsRequestTest, IsEmptyWithoutASlashBehindTheAuthority) {
    EXPECT_EQ("", HttpUtils::extractRequestFromHttpUrl("https://a"));
    EXPECT_EQ("", HttpUtils::extractRequestFromHttpUrl("https://a?q"));
    EXPECT_EQ("", HttpUtils::extractRequestFromHttpUrl("https://"));
    EXPECT_EQ("", HttpUtils::extractRequestFromHttpUrl("a"));
}

// checkUrlForIpV6

TEST(HttpUtilsIpv6CheckTest, HoldsForABracketedAddressWithAndWithoutAPort) {
    EXPECT_TRUE(HttpUtils::checkUrlForIpV6("https://[2001:db8::1]/x"));
    EXPECT_TRUE(HttpUtils::checkUrlForIpV6("https://[2001:db8::1]:8443/x"));
    EXPECT_TRUE(HttpUtils::checkUrlForIpV6("https://[::ffff:10.1.2.3]"));
    EXPECT_TRUE(HttpUtils::checkUrlForIpV6("[::1]"));
}

TEST(HttpUtilsIpv6CheckTest, HoldsForABareAddressWithoutAPort) {
    EXPECT_TRUE(HttpUtils::checkUrlForIpV6("https://2001:db8::1/x"));
    EXPECT_TRUE(HttpUtils::checkUrlForIpV6("https://::"));
    EXPECT_TRUE(HttpUtils::checkUrlForIpV6("::1"));
}

TEST(HttpUtilsIpv6CheckTest, FailsForAFullBareAddressWithAPortBehindIt) {
    EXPECT_FALSE(HttpUtils::checkUrlForIpV6("https://2001:db8:0:0:0:0:0:1:8443/x"));
}

TEST(HttpUtilsIpv6CheckTest, TakesAPortBehindAShortenedBareAddressForItsLastGroup) {
    EXPECT_TRUE(HttpUtils::checkUrlForIpV6("https://2001:db8::1:8443/x"));
    EXPECT_FALSE(HttpUtils::checkUrlForIpV6("https://2001:db8::1:65535/x"));  // five digits are no group
}

TEST(HttpUtilsIpv6CheckTest, FailsForNamesAndIpv4Addresses) {
    EXPECT_FALSE(HttpUtils::checkUrlForIpV6("https://a.example:8443/x"));
    EXPECT_FALSE(HttpUtils::checkUrlForIpV6("https://10.1.2.3/"));
    EXPECT_FALSE(HttpUtils::checkUrlForIpV6("https://[10.1.2.3]/"));
    EXPECT_FALSE(HttpUtils::checkUrlForIpV6("https://"));
    EXPECT_FALSE(HttpUtils::checkUrlForIpV6("https:///[::1]"));
}

TEST(HttpUtilsIpv6CheckTest, LooksInsideTheBracketsAlone) {
    EXPECT_TRUE(HttpUtils::checkUrlForIpV6("https://x[::1]y/"));
    EXPECT_TRUE(HttpUtils::checkUrlForIpV6("https://[::1]]/"));
    EXPECT_FALSE(HttpUtils::checkUrlForIpV6("https://[]/"));
    EXPECT_FALSE(HttpUtils::checkUrlForIpV6("https://[::1/"));
    EXPECT_FALSE(HttpUtils::checkUrlForIpV6("https://::1]/"));
    EXPECT_FALSE(HttpUtils::checkUrlForIpV6("https://]::1[/"));
    EXPECT_FALSE(HttpUtils::checkUrlForIpV6("https://[[::1]]/"));
}

// encodeForHttp

TEST(HttpUtilsEncodeTest, WritesABlankAndBytesAbove127AsPercentAndTwoUpperCaseDigits) {
    EXPECT_EQ("a%20b", HttpUtils::encodeForHttp("a b"));
    EXPECT_EQ("%C3%BC", HttpUtils::encodeForHttp("\xC3\xBC"));
    EXPECT_EQ("%80%FF", HttpUtils::encodeForHttp("\x80\xFF"));
    EXPECT_EQ("%20", HttpUtils::encodeForHttp(" "));
}

TEST(HttpUtilsEncodeTest, LeavesEveryOtherByteAsItIs) {
    std::string ascii;
    for (int c = 0; c < 128; ++c) {
        if (c != ' ') {
            ascii += static_cast<char>(c);
        }
    }
    EXPECT_EQ(ascii, HttpUtils::encodeForHttp(ascii));
}

TEST(HttpUtilsEncodeTest, ChangesNothingTheSecondTime) {
    const std::string once = HttpUtils::encodeForHttp("https://a/b c?d=\xC3\xA9%20#e");
    EXPECT_EQ("https://a/b%20c?d=%C3%A9%20#e", once);
    EXPECT_EQ(once, HttpUtils::encodeForHttp(once));
}

TEST(HttpUtilsEncodeTest, TellsOfEachTextWhetherItMustBeEncoded) {
    for (const std::string text : {"", "https://a/b", "a b", "\xC3\xBC", "%20", "a\x7f", "\x80", " "}) {
        EXPECT_EQ(HttpUtils::mustBeEncodedForHttp(text), HttpUtils::encodeForHttp(text) != text) << text;
    }
}

// extractFullDomainFromHttpUrl

TEST(HttpUtilsDomainTest, IsTheHostBehindItsFirstDot) {
    EXPECT_EQ("example.com", HttpUtils::extractFullDomainFromHttpUrl("https://srv.example.com/"));
    EXPECT_EQ("example.com", HttpUtils::extractFullDomainFromHttpUrl("https://srv.example.com:8443"));
    EXPECT_EQ("9.X", HttpUtils::extractFullDomainFromHttpUrl("srv.9.X"));
    EXPECT_EQ("com", HttpUtils::extractFullDomainFromHttpUrl(".com"));
}

TEST(HttpUtilsDomainTest, NeedsALetterOfTheAlphabetAndNoOtherCharacterWillDo) {
    for (const char* letter : {"a", "z", "A", "Z"}) {
        EXPECT_EQ(letter, HttpUtils::extractFullDomainFromHttpUrl(std::string("srv.") + letter));
    }
    for (const char* neighbour : {"@", "[", "`", "{", "0", "9", "-", "\xE1"}) {
        EXPECT_EQ("", HttpUtils::extractFullDomainFromHttpUrl(std::string("srv.") + neighbour));
    }
}

TEST(HttpUtilsDomainTest, IsEmptyAndSaidSoForAHostWithoutADot) {
    const LogCapture log;
    EXPECT_EQ("", HttpUtils::extractFullDomainFromHttpUrl("https://srv/a.b"));
    EXPECT_EQ("", HttpUtils::extractFullDomainFromHttpUrl("https://"));
    EXPECT_THAT(log.linesOf("zeb.http"), ElementsAre("Url is not FQDN", "Url is not FQDN"));
}

TEST(HttpUtilsDomainTest, IsEmptyAndSaidSoWhenNoLetterFollows) {
    const LogCapture log;
    EXPECT_EQ("", HttpUtils::extractFullDomainFromHttpUrl("https://10.1.2.3/"));
    EXPECT_THAT(log.linesOf("zeb.http"),
                ElementsAre("Extracted domain from home KDR URI is " + ZEBLogger_replacePIIData("1.2.3"),
                            "Domain contains no letters- assume it is IP address"));
    EXPECT_EQ("", HttpUtils::extractFullDomainFromHttpUrl("https://srv./"));
    EXPECT_EQ("", HttpUtils::extractFullDomainFromHttpUrl("https://srv.\xC3\xBC/"));
}

TEST(HttpUtilsDomainTest, AppearsInTheLogAsAPlaceholderOnly) {
    const LogCapture log;
    HttpUtils::extractFullDomainFromHttpUrl("https://srv.example.com/");
    EXPECT_THAT(log.linesOf("zeb.http"), ElementsAre("Extracted domain from home KDR URI is " +
                                                     ZEBLogger_replacePIIData("example.com")));
    EXPECT_FALSE(log.contains("example"));
}

// getProxyFromList

TEST(HttpUtilsProxyTest, AnswersForHttpInAllThreeForms) {
    EXPECT_EQ("proxy:8080", HttpUtils::getProxyFromList("http", {"http=proxy:8080"}));
    EXPECT_EQ("http://proxy:8080", HttpUtils::getProxyFromList("http", {"http://proxy:8080"}));
    EXPECT_EQ("proxy:8080", HttpUtils::getProxyFromList("http", {"proxy:8080"}));
}

TEST(HttpUtilsProxyTest, TakesHttpForAnEmptyScheme) {
    EXPECT_EQ("b:2", HttpUtils::getProxyFromList("", {"https=a:1", "http=b:2"}));
}

TEST(HttpUtilsProxyTest, SkipsAnEntryWithTheKeyOfAnotherScheme) {
    EXPECT_EQ("", HttpUtils::getProxyFromList("http", {"https=proxy:8080"}));
    EXPECT_EQ("", HttpUtils::getProxyFromList("http", {"HTTP=proxy:8080"}));
    EXPECT_EQ("", HttpUtils::getProxyFromList("http", {"=proxy:8080"}));
    EXPECT_EQ("b:2", HttpUtils::getProxyFromList("https", {"http=a:1", "https=b:2", "https=c:3"}));
}

TEST(HttpUtilsProxyTest, SkipsAnEntryWithTheUrlOfAnotherScheme) {
    EXPECT_EQ("", HttpUtils::getProxyFromList("http", {"socks://proxy:1080"}));
    EXPECT_EQ("", HttpUtils::getProxyFromList("http", {"http=socks://proxy:1080"}));
    EXPECT_EQ("", HttpUtils::getProxyFromList("http", {"://proxy"}));
    EXPECT_EQ("http://b", HttpUtils::getProxyFromList("http", {"https://a", "http://b"}));
    EXPECT_EQ("http://a/https://b", HttpUtils::getProxyFromList("http", {"http://a/https://b"}));
}

TEST(HttpUtilsProxyTest, CutsTheKeyAndKeepsTheScheme) {
    EXPECT_EQ("http://proxy:8080", HttpUtils::getProxyFromList("http", {"http=http://proxy:8080"}));
    EXPECT_EQ("a=b", HttpUtils::getProxyFromList("http", {"http=a=b"}));
}

TEST(HttpUtilsProxyTest, TakesAnEmptyEntryForAnAnswer) {
    EXPECT_EQ("", HttpUtils::getProxyFromList("http", {"", "proxy:8080"}));
    EXPECT_EQ("", HttpUtils::getProxyFromList("http", {"http=", "proxy:8080"}));
}

TEST(HttpUtilsProxyTest, SaysThatTheListIsEmptyAtDebugLevel) {
    const LogCapture log;
    EXPECT_EQ("", HttpUtils::getProxyFromList("http", {}));
    EXPECT_THAT(log.lines(), SizeIs(1));
    EXPECT_TRUE(log.contains(ZEBLOG_DEBUG, "Proxy list empty"));
}

// Hostile input

TEST(HttpUtilsHostileTest, ANulIsAByteLikeAnyOther) {
    using namespace std::string_literals;
    EXPECT_EQ("a\0b"s, HttpUtils::extractHostFromHttpUrl("https://a\0b:1/c"s));
    EXPECT_EQ("/\0c"s, HttpUtils::extractRequestFromHttpUrl("https://a/\0c"s));
    EXPECT_EQ("\0"s, HttpUtils::extractHostFromHttpUrl("\0"s));
    EXPECT_EQ("a\0%20"s, HttpUtils::encodeForHttp("a\0 "s));
    EXPECT_EQ(0U, HttpUtils::extractPortFromHttpUrl("https://a:\0008443/"s));
    EXPECT_FALSE(HttpUtils::checkUrlForIpV6("https://[::1\0]/"s));
    EXPECT_FALSE(HttpUtils::checkUrlForIpV6("https://[::1%1\0]/"s));
    EXPECT_EQ("a\0b"s, HttpUtils::extractFqdnFromStr("https://a\0b:1/c"s));
    EXPECT_EQ("b\0"s, HttpUtils::extractFilenameFromHttpUrl("https://a\0/b\0"s));
    EXPECT_EQ("https://a\0"s, HttpUtils::extractBaseUrlFromHttpUrl("https://a\0/b"s));
    EXPECT_EQ("b\0c"s, HttpUtils::extractFullDomainFromHttpUrl("a\0.b\0c"s));
    EXPECT_EQ("p\0q"s, HttpUtils::getProxyFromList("http", {"http\0=a"s, "http=p\0q"s}));
}

TEST(HttpUtilsHostileTest, BytesAbove127DelimitNothing) {
    EXPECT_EQ("\xFF\xFE", HttpUtils::extractHostFromHttpUrl("https://\xFF\xFE/"));
    EXPECT_EQ("\xFF", HttpUtils::extractHostnameFromStr("\xFF.example"));
    EXPECT_EQ("\xFF", HttpUtils::extractProtocolFromHttpUrl("\xFF://"));
}

TEST(HttpUtilsHostileTest, EveryPrefixOfAUrlIsTakenByEveryOperation) {
    const std::string whole = "https://[fe80::1%lo]:8443/a//b?c=://[]";
    for (std::size_t length = 1; length <= whole.size(); ++length) {
        for (std::size_t start = 0; start < length; ++start) {
            const std::string url = whole.substr(start, length - start);
            for (const TextOperation operation : textOperations()) {
                EXPECT_LE(operation(url).size(), url.size());
            }
            HttpUtils::extractPortFromHttpUrl(url);
            HttpUtils::checkUrlForIpV6(url);
            HttpUtils::getProxyFromList(url, {url});
        }
    }
}

TEST(HttpUtilsHostileTest, TenMegabytesOfOneByteAreTakenWithNoMoreThanTheResultAllocated) {
    for (const char byte : {'a', '1', ':', '/', '[', ']', '.', '%', '\0', '\xFF'}) {
        const std::string url(TEN_MEGABYTES, byte);
        for (const TextOperation operation : textOperations()) {
            if (operation == &HttpUtils::encodeForHttp) {
                continue;
            }
            const AllocationCounter allocations;
            EXPECT_LE(operation(url).size(), url.size());
            // Digits alone may be an address: the resolver gets a copy of them.
            EXPECT_LE(allocations.bytes(), 2 * (url.size() + 1)) << byte;
        }
        EXPECT_EQ(0U, HttpUtils::extractPortFromHttpUrl(url));
        EXPECT_FALSE(HttpUtils::checkUrlForIpV6(url));
    }
}

TEST(HttpUtilsHostileTest, AProxyOfTenMegabytesIsFoundBehindEntriesOfThatLengthThatDoNotServe) {
    const std::string proxy(TEN_MEGABYTES, 'p');
    EXPECT_EQ(proxy, HttpUtils::getProxyFromList("http", {proxy + "=a", proxy + "://a", "http=" + proxy}));
    EXPECT_EQ(proxy, HttpUtils::getProxyFromList(proxy, {"http=a", proxy + "=" + proxy}));
}

TEST(HttpUtilsHostileTest, TenMegabytesAreEncodedIntoOneAllocation) {
    const std::string url(TEN_MEGABYTES, '\xFF');
    const AllocationCounter allocations;
    const std::string encoded = HttpUtils::encodeForHttp(url);
    EXPECT_EQ(1U, allocations.count());
    EXPECT_EQ(3 * TEN_MEGABYTES, encoded.size());
}

TEST(HttpUtilsTest, TheBareUrlIsSchemeHostAndPort) {
    for (const auto& [url, bare] : std::vector<std::pair<std::string, std::string>>{
             {"https://host/a", "https://host"},
             {"https://me:secret@host:1/a@b", "https://host:1"},
             {"https://token@host?q@r", "https://host"},
             {"https://host#f@g", "https://host"},
             {"https://a@b@[::1]:2", "https://[::1]:2"},
             {"me@host/a", "host"},
             {"host", "host"},
             {"https://", "https://"},
             {"", ""},
         }) {
        EXPECT_EQ(HttpUtils::bareUrl(url), bare) << url;
    }
}

}  // namespace
}  // namespace zeb::http::test
