/*
 * Feeds texts piece by piece to a Utf8Check and compares its verdict with the one the whole text
 * deserves. A check carries its state from one feed to the next, so each text gets a fresh one.
 * The verdict is asked after the last piece, when a character still waiting for bytes makes the
 * text invalid. One test lists kinds of good and bad input by hand, the other cuts two texts at
 * all places.
 */
#include "core/utf8_check.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zenip::text {
namespace {

struct PiecesCase {
  const char* name;
  std::vector<std::string> pieces;
  bool valid;
};

TEST(Utf8Check, JudgesThePiecesAsOneText) {
  const PiecesCase cases[] = {
      {"nothing", {}, true},
      {"plain text in two pieces", {"caf", "e au lait"}, true},
      {"a two-byte character cut in two", {"caf\xc3", "\xa9"}, true},
      {"a four-byte character cut into four", {"\xf0", "\x9f", "\x98", "\x80!"}, true},
      {"a three-byte character cut after its lead, then empty pieces", {"\xe2", "", "\x82\xac"}, true},
      {"a cut character never finished", {"caf\xc3"}, false},
      {"a cut character followed by another lead", {"\xc3", "\xc3\xa9"}, false},
      {"a lone continuation byte", {"a", "\xa9"}, false},
      {"a byte that leads nothing", {"\xff", "abc"}, false},
      {"latin-1 text", {"caf\xe9"}, false},
      {"an encoded surrogate", {"\xed\xa0", "\x80"}, false},
      {"an overlong slash", {"\xc0", "\xaf"}, false},
      {"a bad byte, then good pieces", {"\x80", "good", "text"}, false},
  };
  for (const auto& c : cases) {
    Utf8Check check;
    for (const auto& piece : c.pieces) check.feed(piece);
    EXPECT_EQ(check.valid(), c.valid) << c.name;
  }
}

TEST(Utf8Check, EveryCutOfAMixedTextGivesTheWholeTextsVerdict) {
  const std::string good = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z";
  const std::string bad = "a\xc3\xa9\xe2\x82\xf0\x9f\x98\x80z";  // a three-byte character lacks its end
  for (const auto* text : {&good, &bad}) {
    for (std::size_t cut = 0; cut <= text->size(); ++cut) {
      // Starts at cut itself, so empty pieces occur at the front, in the middle and at the end.
      // The good text has 11 bytes, which makes 78 pairs of cuts.
      for (std::size_t second = cut; second <= text->size(); ++second) {
        Utf8Check check;
        check.feed(std::string_view(*text).substr(0, cut));
        check.feed(std::string_view(*text).substr(cut, second - cut));
        check.feed(std::string_view(*text).substr(second));
        // The address tells which of the two texts this is, and so which verdict is due.
        EXPECT_EQ(check.valid(), text == &good) << "cuts at " << cut << " and " << second;
      }
    }
  }
}

}  // namespace
}  // namespace zenip::text
