#pragma once
// The generic checks every record gets, driven by the record's rules written down
// from its requirements (not from its descriptor):
//
//   const test::RecordRules rules{.name = "ProgressLine", .keys = {"n", "text", "tone"},
//                                 .required = {"n", "text"}, .array_required = {"n", "text"},
//                                 .nullable = {"tone"}};
//   test::check_record<ProgressLine>(rules, sample);   // sample: every key written
//
// Checked, from JSON text, an in-memory value and buffered content alike: write then
// read gives the record back; the three outputs hold the same keys in the same order;
// each required key missing, null for each key that does not take it, each key given
// twice, each prefix of the array form and one element too many, an unknown key with a
// value of every JSON kind, and a value that is neither object nor array.
//
// The checks themselves are compiled once (record_suite.cpp) over a type-erased
// `RecordType`; a record's test instantiates only that small handle, not the suite.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/json.hpp"
#include "core/record.hpp"

namespace zenip::test {

// What the generic checks need of one record type, without its type.
struct RecordType {
  const record::Codec* codec = nullptr;
  std::shared_ptr<void> (*make)() = nullptr;  // a value-initialised record
  bool (*equal)(const void* a, const void* b) = nullptr;
  void (*reset)(void* record) = nullptr;  // makes it a value-initialised record again
};

template <class T>
const RecordType& record_type() {
  static const RecordType type{
      &record::codec_of<T>(),
      [] { return std::shared_ptr<void>(std::make_shared<T>()); },
      [](const void* a, const void* b) { return *static_cast<const T*>(a) == *static_cast<const T*>(b); },
      [](void* record) { *static_cast<T*>(record) = T{}; },
  };
  return type;
}

struct RecordRules {
  std::string name = {};                    // as in "struct ProgressRun"
  std::vector<std::string> keys = {};            // declared order
  std::vector<std::string> required = {};        // the object form fails without them
  std::vector<std::string> array_required = {};  // the array form fails without them
  std::vector<std::string> nullable = {};        // null reads as absent
  std::vector<std::string> enums = {};           // enumerations stored as text
  bool refuses_unknown = false;
  bool object_only = false;  // no array form
};

// The error text of `fn`, or "(ok)".
template <class Fn>
std::string error_of(Fn&& fn) {
  try {
    fn();
  } catch (const Error& error) {
    return error.message();
  }
  return "(ok)";
}

void check_record(const RecordRules& rules, const RecordType& type, const void* sample);

template <class T>
void check_record(const RecordRules& rules, const T& sample) {
  check_record(rules, record_type<T>(), &sample);
}

// JSON texts built from members already written as JSON.
using Members = std::vector<std::pair<std::string, std::string>>;
std::string object_text(const Members& members);
std::string array_text(const std::vector<std::string>& elements);

// The three sources a record is read from.
enum class ReadFrom { text, value, content };

// Reading `input` from one source: "wrote " and the record written back compactly,
// or the exact error text.
std::string read_outcome(const RecordType& type, ReadFrom from, const std::string& input);

// A file's text without one final line break.
std::string read_fixture(const std::string& path);

// A golden file holds a record in the indented layout: reading it and writing it back
// gives the same bytes (one final line break in the file aside). Fills `out`.
void check_golden(const RecordType& type, const std::string& path, void* out);

template <class T>
T expect_golden(const std::string& path) {
  T record{};
  check_golden(record_type<T>(), path, &record);
  return record;
}

}  // namespace zenip::test
