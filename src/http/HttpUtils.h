#pragma once

#include "core/Export.h"

#include <string>
#include <vector>

namespace zeb::http {

/// Cuts URLs, and texts that look like the beginning or the rest of one, into pieces. This is no URL parser
/// (RFC 3986): each operation searches for a few fixed delimiters, takes any bytes, and its answers at the
/// edges are relied on by the callers. User information ("user@") is not known: in "https://user:pw@host/"
/// the host is "user". Nor are "?" and "#": only a "/" ends a host.
///
/// Stateless; any thread may call; nothing throws unless memory runs out. Each operation on an empty URL logs
/// "url is empty" as a warning and answers with an empty text, 0 or false. Time is linear in the length of
/// the input. Nothing is allocated but the result and log lines of enabled levels; only a host in
/// the characters of an unusual numeric address ("127.1", a scope) is copied for the system's resolver.
///
/// "Authority start" below is the position behind the first "://", or 0 when there is none.
class ZEBNETUTILS_EXPORT HttpUtils {
public:
    HttpUtils() = delete;

    /// "https" of "https://host/". Empty when there is no "://" or the text begins with it.
    static std::string extractProtocolFromHttpUrl(const std::string& url);

    /// Scheme, host and port alone: what the operations below don't know to be no part of the host is cut
    /// off, the user information and a query or fragment right behind the host. "https://host:1" of
    /// "https://me:secret@host:1?q".
    static std::string bareUrl(const std::string& url);

    /// From the authority start to the first "/" or ":"; an IPv6 address without its brackets:
    /// "2001:db8::1" of "https://[2001:db8::1]:8443/x", "host" of "host:8080/a".
    static std::string extractHostFromHttpUrl(const std::string& url);

    /// The short name, i.e. the first label: "srv" of "https://srv.example.com:8443/". An IP address before a
    /// ":" or "/" is given whole; one that ends the text is not, and gives its part before the first ".". The
    /// search starts two positions behind the first "/", or at 0 when there is none: the text is expected to
    /// begin with a scheme or to hold no "/".
    static std::string extractHostnameFromStr(const std::string& text);

    /// From the same start as extractHostnameFromStr to the first "/" or ":": "srv.example.com".
    static std::string extractFqdnFromStr(const std::string& text);

    /// The number behind the ":" of the authority; 0 when there is none or it can't be read
    /// ("https://a:abc/", "https://a:-1/", a number above 4294967295). A bare IPv6 address has no port. The
    /// number isn't judged: "https://a:70000/" gives 70000, so that a port no connection can have isn't taken
    /// for an absent one; IpUtils::appendPortToAddress refuses it.
    static unsigned int extractPortFromHttpUrl(const std::string& url);

    /// What follows the last "/", the query with it: "c.txt?d" of "https://a/b/c.txt?d".
    static std::string extractFilenameFromHttpUrl(const std::string& url);

    /// "https://a:8443" of "https://a:8443/b": up to the first "/" behind the first "//", or the whole URL
    /// when there is no such "/". Empty without "//".
    static std::string extractBaseUrlFromHttpUrl(const std::string& url);

    /// "/b?c" of "https://a/b?c": from the first "/" behind the authority start to the end. Empty without
    /// one.
    static std::string extractRequestFromHttpUrl(const std::string& url);

    /// True when the authority, or the part of it in brackets, is an IPv6 address by IpUtils::isIpv6Address.
    /// A bare address counts, too; a port behind a bare address makes the answer false.
    static bool checkUrlForIpV6(const std::string& url);

    /// Each blank (the byte 32) and each byte above 127 as "%" and two upper-case hexadecimal digits; every
    /// other byte as it is, "%" included, so that encoding twice does no harm (and so that a literal "%" is
    /// the caller's to encode). Control characters pass, a NUL among them.
    static std::string encodeForHttp(const std::string& url);
    /// Whether encodeForHttp() would change it.
    static bool mustBeEncodedForHttp(const std::string& url);

    /// "example.com" of "https://srv.example.com/": the host behind its first ".". Empty when the host has no
    /// "." or no letter follows it, as in an IPv4 address.
    static std::string extractFullDomainFromHttpUrl(const std::string& url);

    /// The first entry of a proxy list that serves the scheme `protocol` ("http" when that is empty; compared
    /// byte by byte). Entries read "proxy:8080", "http://proxy:8080" or "http=proxy:8080"; one without a
    /// scheme serves all. The answer is the entry without its "http=", but with its "http://". Empty when
    /// none serves.
    static std::string getProxyFromList(const std::string& protocol, const std::vector<std::string>& proxies);
};

}  // namespace zeb::http
