// Unpacking Brotli streams: whole streams give their bytes, anything else none.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "desktop/brotli.hpp"

namespace zenip::desktop {
namespace {

using namespace std::string_literals;

// "Starting zenip…\n" and 10,000 bytes of "abab…" packed by Node's Brotli.
const std::string starting = "\x8b\x08\x80\x53\x74\x61\x72\x74\x69\x6e\x67\x20\x7a\x65\x6e\x69\x70\xe2\x80\xa6\x0a\x03"s;
// The s suffix matters: these bytes include a zero, at which a string made from a plain literal
// would end.
const std::string repeated = "\x1b\x0f\x27\xf8\xa5\xc2\xc4\xe2\xb2\x30\x00\xd9\x03\x40"s;

struct UnpackCase {
  std::string name;
  std::string packed;
  // Counts unpacked bytes, not packed ones: the 14 bytes of `repeated` become 10,000.
  std::size_t limit;
  std::optional<std::string> unpacked;
};

TEST(Brotli, UnpacksWholeStreamsOnly) {
  std::string abab;
  for (int i = 0; i < 5000; ++i) abab += "ab";
  // The limit is inclusive: 10000 passes and 9999 gives nothing at all, not a shortened text. A
  // stream must also end exactly where the input ends, so one byte too few or too many refuses it.
  const UnpackCase cases[] = {
      {"a whole stream", starting, 1 << 20, "Starting zenip…\n"},
      {"more than one output chunk", repeated, 1 << 20, abab},
      {"exactly at the limit", repeated, 10000, abab},
      {"past the limit", repeated, 9999, std::nullopt},
      {"cut short", starting.substr(0, starting.size() - 1), 1 << 20, std::nullopt},
      {"bytes after the stream", starting + "x", 1 << 20, std::nullopt},
      {"not Brotli", "<!doctype html>", 1 << 20, std::nullopt},
      {"empty", "", 1 << 20, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(brotli_unpack(c.packed, c.limit), c.unpacked);
  }
}

}  // namespace
}  // namespace zenip::desktop
