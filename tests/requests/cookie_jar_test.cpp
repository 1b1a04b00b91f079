/*
 * Feeds Set-Cookie headers with their URLs into a cookie list and checks what is stored, what is
 * sent back and when cookies leave. store_set_cookie changes the list in place and answers with
 * the cookie's name, the name followed by "removed", or nothing if the header is refused.
 * cookie_header and live_cookies then read that list against a URL or a time. Each call gets its
 * time as an argument, so no result depends on the system clock.
 */
#include "requests/cookie_jar.hpp"

#include <gtest/gtest.h>

#include "core/record.hpp"
#include "model/requests/http_exchange.hpp"

namespace zenip::requests {
namespace {

// Expiry times below are worked out from this value; Max-Age=60 must give exactly now.seconds +
// 60.
const time::Timestamp now{1'700'000'000, 0};

TEST(CookieJar, StoringFollowsTheHeaderAndTheUrl) {
  struct Case {
    std::string header, url;
    std::optional<std::string> answer;
    std::string domain, path;
    bool host_only = true;
  };
  // Without a usable Path the folder of the URL counts: /a/b gives /a and /x gives /. A Domain
  // loses its leading dot and its capitals and clears host_only. It must cover the sending host,
  // so other.test cannot set shop.test, and the bare "test" is refused for shop.test although it
  // is a suffix. "localhost" passes because it equals the host.
  const Case cases[] = {
      {"sid=1", "http://Shop.TEST/a/b", "sid", "shop.test", "/a"},
      {"sid=1", "http://shop.test/x", "sid", "shop.test", "/"},
      {"sid=\"q\"a\"\"", "http://shop.test/", "sid", "shop.test", "/"},
      {"sid=1; Path=rel", "http://shop.test/a/b", "sid", "shop.test", "/a"},
      {"sid=1; Path=/p", "http://shop.test/a/b", "sid", "shop.test", "/p"},
      {"sid=1; Domain=.Shop.test", "http://api.shop.test/", "sid", "shop.test", "/", false},
      {"sid=1; domain=localhost", "http://localhost/", "sid", "localhost", "/", false},
      {"sid=1; Domain=.Shop.test", "http://other.test/", std::nullopt, "", ""},
      {"sid=1; Domain=test", "http://shop.test/", std::nullopt, "", ""},
      {"novalue", "http://shop.test/", std::nullopt, "", ""},
      {" =v", "http://shop.test/", std::nullopt, "", ""},
  };
  for (const auto& c : cases) {
    CookieList jar;
    EXPECT_EQ(store_set_cookie(jar, c.header, c.url, now), c.answer) << c.header;
    if (!c.answer) {
      EXPECT_TRUE(jar.empty()) << c.header;
      // A refused header leaves no cookie, so jar[0] must not be read.
      continue;
    }
    ASSERT_EQ(jar.size(), 1u) << c.header;
    EXPECT_EQ(jar[0].domain, c.domain) << c.header;
    EXPECT_EQ(jar[0].path, c.path) << c.header;
    EXPECT_EQ(jar[0].host_only, c.host_only) << c.header;
  }
  CookieList quoted;
  store_set_cookie(quoted, "sid=\"q\"a\"\"", "http://shop.test/", now);
  // Quotes are stripped at both ends, two of them at the back, and the one in the middle stays.
  EXPECT_EQ(quoted[0].value, "q\"a");
}

TEST(CookieJar, ExpiryRemovesAndMaxAgeWins) {
  CookieList jar;
  ASSERT_EQ(store_set_cookie(jar, "a=1", "http://h.test/", now), "a");
  // A lifetime of zero or less deletes the stored cookie of that key instead of replacing it, and
  // the attribute name is read without regard to case.
  EXPECT_EQ(store_set_cookie(jar, "a=2; MAX-AGE=0", "http://h.test/", now), "a removed");
  EXPECT_TRUE(jar.empty());
  store_set_cookie(jar, "a=1", "http://h.test/", now);
  EXPECT_EQ(store_set_cookie(jar, "a=2; max-age=-5", "http://h.test/", now), "a removed");
  // The Expires date is long past at this time, so the cookie would be removed if Max-Age did not
  // take precedence.
  EXPECT_EQ(store_set_cookie(jar, "b=1; Max-Age=60; Expires=Wed, 21 Oct 2015 07:28:00 GMT", "http://h.test/", now), "b");
  ASSERT_EQ(jar.size(), 1u);
  EXPECT_EQ(jar[0].expires, (time::Timestamp{now.seconds + 60, 0}));
  // The unreadable second Max-Age overrides the first, which leaves a cookie with no expiry.
  store_set_cookie(jar, "c=1; Max-Age=60; Max-Age=x", "http://h.test/", now);
  EXPECT_FALSE(jar.back().expires);
  // For Expires it is the first readable date that counts: nonsense is skipped, 2037 is taken, and
  // the 1970 date after it no longer removes the cookie.
  store_set_cookie(jar, "d=1; expires=nonsense; Expires=Wed, 21-Oct-2037 07:28:00 GMT; expires=Thu, 01 Jan 1970 00:00:00 GMT",
                   "http://h.test/", now);
  ASSERT_TRUE(jar.back().expires);
  EXPECT_EQ(time::to_rfc3339(*jar.back().expires), "2037-10-21T07:28:00Z");
  // The number does not fit in 64 bits, yet the cookie is stored.
  EXPECT_EQ(store_set_cookie(jar, "e=1; Max-Age=99999999999999999999", "http://h.test/", now), "e");
}

// A Max-Age as long as a number holds keeps the cookie, and the jar keeping it is read
// back whole: an expiry later than its file can say lost every cookie of the jar.
TEST(CookieJar, TheLongestMaxAgeIsKeptInAJarReadBackWhole) {
  CookieList jar;
  store_set_cookie(jar, "a=1", "http://h.test/", now);
  // Adding now to either of the first two would overflow a signed 64-bit number; the third fits
  // but is still about 250,000 years.
  for (const std::string age : {"9223372036854775807", "9223372036854775000", "8000000000000"}) {
    ASSERT_EQ(store_set_cookie(jar, "long=" + age + "; Max-Age=" + age, "http://h.test/", now), "long") << age;
    ASSERT_TRUE(jar.back().expires) << age;
    // The expiry is held between two bounds: no later than the reader can take back, yet still
    // more than 7'000'000'000'000 seconds ahead, so a long age is not cut to something short.
    EXPECT_LE(*jar.back().expires, time::latest_readable()) << age;
    EXPECT_GT(jar.back().expires->seconds, now.seconds + 7'000'000'000'000) << age;
    const model::http::Jar whole{jar};
    EXPECT_EQ(record::from_text<model::http::Jar>(record::to_compact(whole)), whole) << age;
  }
  // All three rounds share one key, so only the last value is left. A missing header becomes an
  // empty text and fails the search.
  EXPECT_NE(cookie_header(jar, "http://h.test/", now).value_or("").find("long=8000000000000"), std::string::npos);
}

TEST(CookieJar, ReplacingMovesToTheEndAndAnotherPathIsAnotherCookie) {
  CookieList jar;
  store_set_cookie(jar, "a=1", "http://h.test/", now);
  store_set_cookie(jar, "b=1", "http://h.test/", now);
  store_set_cookie(jar, "a=2", "http://h.test/", now);
  store_set_cookie(jar, "a=3; Path=/x", "http://h.test/", now);
  ASSERT_EQ(jar.size(), 3u);
  // The key is domain, path and name joined by "|". Storing a=2 removed the old a and appended the
  // new one, which puts b first.
  EXPECT_EQ(cookie_key(jar[0]), "h.test|/|b");
  EXPECT_EQ(cookie_key(jar[1]), "h.test|/|a");
  EXPECT_EQ(jar[1].value, "2");
  remove_cookies_with_key(jar, "h.test|/|a");
  EXPECT_EQ(jar.size(), 2u);
}

TEST(CookieJar, HeaderMatchesDomainPathAndSecure) {
  CookieList jar;
  store_set_cookie(jar, "root=r", "http://shop.test/", now);
  store_set_cookie(jar, "deep=d; Path=/a/b", "http://shop.test/", now);
  store_set_cookie(jar, "sub=s; Domain=shop.test", "http://shop.test/", now);
  store_set_cookie(jar, "safe=1; Secure", "http://shop.test/", now);
  store_set_cookie(jar, "a=1; Path=/a", "http://shop.test/", now);
  // Longer paths come first, /a/b before /a before /, and cookies with equal paths keep the order
  // they were stored in. The Secure cookie is absent over plain http.
  EXPECT_EQ(cookie_header(jar, "http://shop.test/a/b/c", now), "deep=d; a=1; root=r; sub=s");
  // Path /a does not cover /ab, because a match has to end at a slash boundary.
  EXPECT_EQ(cookie_header(jar, "https://shop.test/ab", now), "root=r; sub=s; safe=1");
  // Only the cookie with a Domain attribute reaches a subdomain; the others are bound to the exact
  // host.
  EXPECT_EQ(cookie_header(jar, "http://cdn.shop.test/", now), "sub=s");
  EXPECT_EQ(cookie_header(jar, "http://other.test/", now), std::nullopt);
  CookieList local;
  // A loopback address receives its Secure cookie over plain http, unlike shop.test above.
  store_set_cookie(local, "safe=1; Secure", "http://127.0.0.1/", now);
  EXPECT_EQ(cookie_header(local, "http://127.0.0.1/x", now), "safe=1");
}

TEST(CookieJar, ExpiredCookiesLeaveOnUse) {
  CookieList jar;
  store_set_cookie(jar, "a=1; Max-Age=10", "http://h.test/", now);
  store_set_cookie(jar, "b=1", "http://h.test/", now);
  const time::Timestamp later{now.seconds + 11, 0};
  // Eleven seconds is one past the lifetime of a. The call also removes it from the jar itself, as
  // the next line checks.
  EXPECT_EQ(live_cookies(jar, later).size(), 1u);
  EXPECT_EQ(jar.size(), 1u);
}

TEST(CookieJar, DatesInTheirForms) {
  EXPECT_EQ(parse_cookie_date("Wed, 21 Oct 2015 07:28:00 GMT"), (time::Timestamp{1445412480, 0}));
  // 09:28 at +0200 is 07:28 UTC, the same instant as the line above.
  EXPECT_EQ(parse_cookie_date("Wed, 21 Oct 2015 09:28:00 +0200"), (time::Timestamp{1445412480, 0}));
  EXPECT_EQ(parse_cookie_date("Wed, 21-Oct-15 07:28:00 GMT"), (time::Timestamp{1445412480, 0}));
  EXPECT_EQ(parse_cookie_date("Wednesday, 21-Oct-15 07:28:00 GMT"), (time::Timestamp{1445412480, 0}));
  // 31 February gives no date; it is not carried over into March.
  EXPECT_EQ(parse_cookie_date("31 Feb 2015 07:28:00 GMT"), std::nullopt);
  EXPECT_EQ(parse_cookie_date("tomorrow"), std::nullopt);
}

}  // namespace
}  // namespace zenip::requests
