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

void check_reads(const RecordType& type, const std::vector<ReadCase>& cases);

template <class T>
void check_reads(const std::vector<ReadCase>& cases) {
  check_reads(record_type<T>(), cases);
}

// A record and its compact text; the in-memory value must print the same.
template <class T>
struct WriteCase {
  T record;
  std::string compact;
};

void check_write(const RecordType& type, const void* record, const std::string& compact);

template <class T>
void check_writes(const std::vector<WriteCase<T>>& cases) {
  for (const auto& c : cases) check_write(record_type<T>(), &c.record, c.compact);
}

// A record that is only written: its indented text equals the golden file.
void expect_written_golden(const RecordType& type, const void* sample, const std::string& path);

template <class T>
void expect_written_golden(const T& sample, const std::string& path) {
  expect_written_golden(record_type<T>(), &sample, path);
}

// Built by appending: GCC 12 sees a false out-of-bounds copy in `string&& + const char*`.
inline std::string fixture(const std::string& name) {
  std::string path = ZENIP_FIXTURES_DIR;
  path += "/records/";
  path += name;
  return path;
}

}  // namespace zenip::test
