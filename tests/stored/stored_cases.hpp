#pragma once
// Tables of stored-record cases. The store is read from the parsed file, never from its
// text, so every input here is parsed first (a key written twice keeps its later value)
// and the record is read from the parsed value. An expectation is one of:
//   "wrote {...}"  the record read, written back compactly
//   "= {...}"      reads to the same record as this other input
//   anything else  the exact error text
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/json.hpp"
#include "core/record.hpp"

namespace zenip::stored {

struct Case {
  std::string input;
  std::string expected;
};

template <class T>
std::string read_stored(const std::string& text) {
  json::value parsed;
  try {
    parsed = json::parse(text);
  } catch (const std::exception& error) {
    ADD_FAILURE() << "not JSON: " << text << ": " << error.what();
    return "not JSON";
  }
  try {
    return "wrote " + record::to_compact(record::from_value<T>(parsed));
  } catch (const Error& error) {
    return error.message();
  }
}

template <class T>
void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::string got = read_stored<T>(c.input);
    if (c.expected.starts_with("= ")) {
      EXPECT_EQ(got, read_stored<T>(c.expected.substr(2)));
      EXPECT_TRUE(got.starts_with("wrote ")) << got;
    } else {
      EXPECT_EQ(got, c.expected);
    }
  }
}

inline std::string wrote(const std::string& compact) { return "wrote " + compact; }

// `{` + fields + `,` + extra + `}`, leaving out the comma when either is empty.
inline std::string object(const std::string& fields, const std::string& extra = "") {
  if (fields.empty()) return "{" + extra + "}";
  if (extra.empty()) return "{" + fields + "}";
  return "{" + fields + "," + extra + "}";
}

// A moment as the store writes it, and the prefix of a "reads the same" expectation.
inline const std::string t = R"("2024-05-01T08:00:00Z")";
inline const std::string same = "= ";

}  // namespace zenip::stored
