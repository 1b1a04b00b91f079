// Seeded random inputs for the small readers of links, dates and resource hosts: no
// crash, and results that keep their promises.
#include <gtest/gtest.h>

#include <random>

#include "book/branch_links.hpp"
#include "book/properties.hpp"
#include "book/resources.hpp"

namespace zenip::book {
namespace {

// Picks single bytes, so the two bytes of "Ä" can come apart and give text that is not valid
// UTF-8. Half of the texts get "branch:" in front, since random picks would rarely spell it.
std::string random_text(std::mt19937& rng) {
  static constexpr std::string_view alphabet = "branch:@/#L-+0123456789.mdw:?%20ÄaZ \\x";
  std::uniform_int_distribution<std::size_t> length(0, 40);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string out;
  const std::size_t n = length(rng);
  for (std::size_t i = 0; i < n; ++i) out += alphabet[pick(rng)];
  if (rng() % 2) out.insert(0, "branch:");
  return out;
}

TEST(LinksFuzz, ReadersKeepTheirPromises) {
  // The fixed seed makes a failing round come up again on the next run with the same standard
  // library.
  std::mt19937 rng(20261217);
  for (int round = 0; round < 20000; ++round) {
    const std::string text = random_text(rng);
    // Most promises concern accepted links; a refused text has no result to check.
    if (auto link = parse_branch_link(text)) {
      EXPECT_TRUE(text.starts_with("branch:"));
      EXPECT_FALSE(link->path.starts_with('/'));
      EXPECT_FALSE(link->path.ends_with('/'));
      if (link->lines) {
        // Line ranges count from 1 and do not run backwards; a single line may have equal ends.
        EXPECT_GE(link->lines->first, 1u);
        EXPECT_LE(link->lines->first, link->lines->second);
      }
    }
    const std::string host = resource_host(text);
    EXPECT_FALSE(host.starts_with("www."));
    EXPECT_EQ(host.find_first_of("/#?"), std::string::npos);
    (void)reads_as_date(text);
    (void)resource_file_kind(text);
    (void)is_text_resource(text);
  }
}

}  // namespace
}  // namespace zenip::book
