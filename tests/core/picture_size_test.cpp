/*
 * Builds small PNG, GIF, JPEG and WebP headers byte by byte and checks the size read from them, or
 * that none is given. Integer helpers feed the chunk and segment builders, which in turn feed the
 * whole-picture builders; pixel data is left out, as only the headers matter here. One test reads
 * the bytes straight from memory, two go through files in a temporary folder, and the last feeds
 * randomly damaged seeds to the same reader.
 */
#include "core/picture_size.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/scoped.hpp"

namespace zenip {
namespace {

// The braces build a string of exactly two characters, so zero bytes are kept: 300 gives 0x01
// 0x2C.
std::string big16(std::uint32_t value) { return {static_cast<char>(value >> 8U), static_cast<char>(value & 0xFFU)}; }

std::string big32(std::uint32_t value) { return big16(value >> 16U) + big16(value & 0xFFFFU); }

std::string little16(std::uint32_t value) { return {static_cast<char>(value & 0xFFU), static_cast<char>(value >> 8U)}; }

// The lowest byte comes first: 639 is 0x00027F and gives 7F 02 00.
std::string little24(std::uint32_t value) { return little16(value & 0xFFFFU) + static_cast<char>(value >> 16U); }

std::string png(std::uint32_t width, std::uint32_t height) {
  // The chunk length 13 is two 4-byte sides plus the five bytes after them. The checksum field is
  // just zero, so the expected sizes rest on a reader that does not verify it.
  return std::string("\x89PNG\r\n\x1a\n", 8) + big32(13) + "IHDR" + big32(width) + big32(height) + std::string("\x08\x06\0\0\0", 5) + big32(0);
}

std::string segment(std::uint32_t marker, const std::string& body) {
  // The length field counts its own two bytes but not the marker: a body of 14 is announced as 16.
  return std::string{'\xFF', static_cast<char>(marker)} + big16(static_cast<std::uint32_t>(body.size() + 2)) + body;
}

// A big-endian EXIF block with the entries given (tag, type, value), its rationals after them.
std::string exif(const std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>>& entries,
                 const std::vector<std::pair<std::uint32_t, std::uint32_t>>& rationals = {}) {
  std::string tiff = std::string("MM", 2) + big16(42) + big32(8) + big16(static_cast<std::uint32_t>(entries.size()));
  // Offsets count from the "MM", so the Exif prefix is not included: 8 header bytes, 2 for the
  // count, 12 per entry and 4 for the closing zero. Three entries put the first rational at 50 and
  // the second at 58.
  const std::uint32_t rationals_at = 8 + 2 + static_cast<std::uint32_t>(entries.size()) * 12 + 4;
  std::size_t rational = 0;
  for (const auto& [tag, type, value] : entries) {
    tiff += big16(tag) + big16(type) + big32(1);
    // A rational does not fit the four value bytes, so a type 5 entry holds an offset and its
    // given value is ignored. The entries take the rationals in order, so both lists must be in
    // the same order. A short fills the first two bytes and is padded after.
    tiff += type == 5 ? big32(rationals_at + static_cast<std::uint32_t>(8 * rational++)) : big16(value) + big16(0);
  }
  tiff += big32(0);
  for (const auto& [numerator, denominator] : rationals) tiff += big32(numerator) + big32(denominator);
  return std::string("Exif\0\0", 6) + tiff;
}

std::string jpeg(std::uint32_t width, std::uint32_t height, const std::string& app1 = "") {
  std::string out = "\xFF\xD8";
  out += segment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
  if (!app1.empty()) out += segment(0xE1, app1);
  out += segment(0xDB, std::string(65, '\x01'));
  // The frame stores height before width, the reverse of this function's parameters.
  out += segment(0xC2, std::string("\x08", 1) + big16(height) + big16(width) + std::string("\x03\x01\x22\0", 4));
  out += segment(0xDA, std::string(10, '\0'));
  return out;
}

std::string webp(const std::string& chunk, const std::string& body) {
  // Three little-endian bytes and a zero make the 32-bit length. The outer length also counts the
  // four letters "WEBP".
  std::string data = chunk + little24(static_cast<std::uint32_t>(body.size())) + '\0' + body;
  return "RIFF" + little24(static_cast<std::uint32_t>(data.size() + 4)) + '\0' + "WEBP" + data;
}

TEST(PictureSize, ReadsTheSizeABrowserLaysEachKindOut) {
  // Lossless WebP packs both sides, each less one, into 14 bits apiece: 639 | 479 << 14 is
  // 7848575.
  const std::uint32_t bits = (640U - 1U) | ((480U - 1U) << 14U);
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<PictureSize> size;
  };
  // Orientation 6 swaps the sides and 3 does not. A density of 72 per inch, also written 144/2,
  // keeps the size, while 300 per inch gives none; with unit 1 the density does not count. The cut
  // at 40 bytes falls inside the 0xDB segment, which spans bytes 20 to 88, so the frame is never
  // reached.
  const std::vector<Case> cases = {
      {"png", png(800, 200), PictureSize{800, 200}},
      {"png of no size", png(0, 200), std::nullopt},
      {"gif", std::string("GIF89a") + little16(300) + little16(150) + std::string(8, '\0'), PictureSize{300, 150}},
      {"jpeg", jpeg(1024, 768), PictureSize{1024, 768}},
      {"jpeg turned a quarter", jpeg(1024, 768, exif({{0x0112, 3, 6}})), PictureSize{768, 1024}},
      {"jpeg upside down", jpeg(1024, 768, exif({{0x0112, 3, 3}})), PictureSize{1024, 768}},
      {"jpeg at 72 per inch", jpeg(1024, 768, exif({{0x011A, 5, 0}, {0x011B, 5, 0}, {0x0128, 3, 2}}, {{72, 1}, {144, 2}})), PictureSize{1024, 768}},
      {"jpeg at 300 per inch", jpeg(1024, 768, exif({{0x011A, 5, 0}, {0x011B, 5, 0}, {0x0128, 3, 2}}, {{300, 1}, {300, 1}})), std::nullopt},
      {"jpeg density of no unit", jpeg(1024, 768, exif({{0x011A, 5, 0}, {0x0128, 3, 1}}, {{300, 1}})), PictureSize{1024, 768}},
      {"jpeg cut before its frame", jpeg(1024, 768).substr(0, 40), std::nullopt},
      {"webp lossy", webp("VP8 ", std::string("\0\0\0\x9d\x01\x2a", 6) + little16(640) + little16(480) + std::string(4, '\0')), PictureSize{640, 480}},
      {"webp lossless", webp("VP8L", std::string("\x2f", 1) + little16(bits & 0xFFFFU) + little16(bits >> 16U) + std::string(4, '\0')), PictureSize{640, 480}},
      {"webp extended", webp("VP8X", std::string(4, '\0') + little24(639) + little24(479) + std::string(4, '\0')), PictureSize{640, 480}},
      {"webp extended with exif", webp("VP8X", std::string("\x08\0\0\0", 4) + little24(639) + little24(479) + std::string(4, '\0')), std::nullopt},
      {"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>", std::nullopt},
      {"nothing", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto head = read_picture_head(c.bytes);
    EXPECT_EQ(head ? std::optional(head->size) : std::nullopt, c.size);
  }
}

TEST(PictureSize, AFileIsReadAgainOnceItChanged) {
  testing::TempDir dir;
  const auto path = dir.path() / "figure.png";
  testing::write_text(path, png(800, 200));
  EXPECT_EQ(picture_file_size(path), (PictureSize{800, 200}));
  // Another size in a file of another length.
  testing::write_text(path, png(120, 90) + "more");
  // png() makes files of one length whatever the size, and both writes may share a timestamp; the
  // four extra bytes make the change visible without relying on the clock.
  EXPECT_EQ(picture_file_size(path), (PictureSize{120, 90}));
  EXPECT_EQ(picture_file_size(dir.path() / "missing.png"), std::nullopt);
}

// A page may name anything as its picture: a FIFO with no writer would hold a plain open
// for ever, and a folder is no picture.
TEST(PictureSize, WhatIsNoRegularFileHasNoSizeAndHoldsNothing) {
  testing::TempDir dir;
  const auto fifo = dir.path() / "figure.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(picture_file_size(fifo), std::nullopt);
  std::filesystem::create_directory(dir.path() / "folder.png");
  EXPECT_EQ(picture_file_size(dir.path() / "folder.png"), std::nullopt);
}

// Bytes of every kind, cut and changed at random, read without fault for a while.
TEST(PictureSize, CutAndChangedBytesAreReadSafely) {
  const std::vector<std::string> seeds = {png(800, 200), jpeg(1024, 768, exif({{0x0112, 3, 6}, {0x011A, 5, 0}}, {{72, 1}})),
                                          std::string("GIF87a") + little16(3) + little16(4),
                                          webp("VP8X", std::string(4, '\0') + little24(639) + little24(479))};
  // The fixed seed repeats the same sequence of damage on every run; only the number of rounds
  // depends on the machine.
  std::mt19937 random(7);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  std::size_t rounds = 0;
  while (std::chrono::steady_clock::now() < until) {
    std::string bytes = seeds[random() % seeds.size()];
    // The + 1 lets the full length be drawn too. A cut to nothing is possible, and the check for
    // empty below then avoids a modulo by zero.
    bytes.resize(random() % (bytes.size() + 1));
    for (int change = 0; change < 4 && !bytes.empty(); ++change) bytes[random() % bytes.size()] = static_cast<char>(random());
    const auto head = read_picture_head(bytes);
    if (head) {
      // Damaged bytes may give a wrong size, but never one with a zero side.
      EXPECT_TRUE(head->size.width > 0 && head->size.height > 0);
    }
    ++rounds;
  }
  // Without this the test could pass having tried almost nothing.
  EXPECT_GT(rounds, 100U);
}

}  // namespace
}  // namespace zenip
