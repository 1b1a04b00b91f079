#pragma once
// Fetching one address of the open web for a preview: zenip's own user agent, time
// limits (20 seconds for the whole fetch, redirects and all), redirects followed by
// hand with the address check of every hop (address_policy.hpp), and a limit on the
// body. Blocks; the server runs it on its pool for work on other hosts.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "links/address_policy.hpp"

namespace zenip::links {

struct FetchedPage {
  std::string address;       // where the body came from, after redirects
  std::string content_type;  // lower case; empty when missing or not visible ASCII
  std::string body;
};

inline constexpr std::size_t page_limit = 1'048'576;
inline constexpr std::size_t picture_limit = 8'388'608;
inline constexpr int most_redirects = 5;

// The page, or the reason in one sentence: "{} is not on the open web", "{} sent on
// more than 5 times", "{} sent on to nowhere", "{} is larger than {} bytes" (pictures
// only; other bodies are cut at the limit), "{} answered 404 Not Found", or "{}: {}"
// with the transfer's own error.
std::expected<FetchedPage, std::string> fetch_link_preview(std::string_view address, std::size_t limit,
                                                           const FetchNetwork& network = open_web());

// Makes every fetch running now give up soon ("{}: the server is stopping"), so that a
// stopping server does not wait on hosts that never answer. Later fetches run as usual.
void stop_fetches();

}  // namespace zenip::links
