#pragma once
// Table-driven cases for the records of src/model: what reading a JSON text gives
// from each source, and what writing a record gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/json.hpp"
#include "core/record.hpp"
#include "support/record_suite.hpp"

// Samples are built with designated initializers that leave the other members at
// their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace zenip::test {

// One input and its outcome from each source: "wrote " and the record written back
// compactly, or the exact error text.
struct ReadCase {
  std::string input;
  std::string text;          // from JSON text, errors with their position; empty: not checked
  std::string value = {};    // from the value parsed from it; empty: `text` without its position
  std::string content = {};  // from the buffered content parsed from it; empty: as `value`
};

template <class T, class Read>
std::string outcome(Read&& read) {
  return error_of([&] { throw Error("wrote " + record::to_compact(read())); });
}

template <class T>
void check_reads(const std::vector<ReadCase>& cases) {
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.input);
    std::string value = c.value.empty() ? c.text.substr(0, c.text.find(" at line ")) : c.value;
    std::string content = c.content.empty() ? value : c.content;
    if (!c.text.empty()) {
      EXPECT_EQ(outcome<T>([&] { return record::from_text<T>(c.input); }), c.text);
    }
    EXPECT_EQ(outcome<T>([&] { return record::from_value<T>(json::parse(c.input)); }), value);
    EXPECT_EQ(outcome<T>([&] { return record::from_content<T>(json::parse_content(c.input)); }), content);
  }
}

// A record and its compact text; the in-memory value must print the same.
template <class T>
struct WriteCase {
  T record;
  std::string compact;
};

template <class T>
void check_writes(const std::vector<WriteCase<T>>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.compact);
    EXPECT_EQ(record::to_compact(c.record), c.compact);
    EXPECT_EQ(json::to_compact(record::to_value(c.record)), c.compact);
  }
}

// A record that is only written: its indented text equals the golden file.
template <class T>
void expect_written_golden(const T& sample, const std::string& path) {
  SCOPED_TRACE("golden " + path);
  const std::string text = read_fixture(path);
  EXPECT_FALSE(text.empty()) << "missing fixture";
  EXPECT_EQ(record::to_pretty(sample), text);
  EXPECT_EQ(json::to_pretty(record::to_value(sample)), text);
}

// Built by appending: GCC 12 sees a false out-of-bounds copy in `string&& + const char*`.
inline std::string fixture(const std::string& name) {
  std::string path = ZENIP_FIXTURES_DIR;
  path += "/records/";
  path += name;
  return path;
}

}  // namespace zenip::test
