// Set-Cookie headers come from any server: a bounded, seeded mutation loop over the
// jar, asserting that it never holds two cookies of one key, that every path starts
// with "/", and that the jar's JSON form reads back as it was written.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "core/text.hpp"
#include "requests/cookie_jar.hpp"
#include "support/text_mutator.hpp"

namespace zenip::requests {
namespace {

const std::vector<std::string> header_seeds = {
    "sid=abc; Path=/a; Domain=.shop.test; Max-Age=60; Secure; HttpOnly",
    "a=\"q\"; expires=Wed, 21 Oct 2037 07:28:00 GMT; path=/",
    "b=1; Expires=Wednesday, 21-Oct-15 07:28:00 GMT; max-age=-1",
    "c=; domain=localhost; path=x",
};
const std::vector<std::string> url_seeds = {"http://api.shop.test/a/b", "https://localhost/", "http://[::1]:8/x",
                                            "http://Shop.TEST"};
const std::vector<std::string> cookie_pieces = {";", "=", ",", " ", "\"", ".", "/", "-", "+", "\xff", "\xc3", "Max-Age",
                                         "Domain", "Path", "GMT", "99999999999999999999", "0"};

std::string mutate_cookie(std::string text, std::mt19937& random) { return testing::mutate_text(std::move(text), random, cookie_pieces, 5); }

TEST(CookieJarFuzz, TheJarStaysSound) {
  std::mt19937 random(20261218);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  const time::Timestamp now{1'700'000'000, 0};
  CookieList jar;
  for (int round = 0; round < 50000 && std::chrono::steady_clock::now() < until; ++round) {
    // The transfer hands the jar header values as UTF-8 text, invalid bytes replaced.
    const std::string header = text::from_utf8_lossy(mutate_cookie(header_seeds[round % header_seeds.size()], random));
    const std::string url = random() % 4 == 0 ? mutate_cookie(url_seeds[round % url_seeds.size()], random)
                                               : url_seeds[round % url_seeds.size()];
    store_set_cookie(jar, header, url, now);
    cookie_header(jar, url, now);
    std::set<std::string> keys;
    for (const auto& cookie : jar) {
      ASSERT_TRUE(keys.insert(cookie_key(cookie)).second) << header;
      ASSERT_TRUE(cookie.path.starts_with("/")) << header << " from " << url << " path " << cookie.path;
    }
    parse_cookie_date(mutate_cookie("Wed, 21 Oct 2015 07:28:00 GMT", random));
  }
  model::http::Jar whole{jar};
  EXPECT_EQ(record::from_text<model::http::Jar>(record::to_compact(whole)), whole);
}

}  // namespace
}  // namespace zenip::requests
