#pragma once
// Tables of reading cases for the conversation records: each input is read from JSON
// text, from the value parsed from it and from buffered content, and gives either the
// record written back compactly ("wrote {...}") or the exact error text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/json.hpp"
#include "core/record.hpp"
#include "support/record_suite.hpp"

namespace zenip::model::cases {

struct Case {
  std::string input;
  std::string text;     // from JSON text; its position is compared only when given
  std::string value{};  // from a parsed value, when it differs from `text` without the position
  std::string content{};  // from buffered content, when it differs from `value`
};

template <class Read>
std::string outcome(Read&& read) {
  try {
    return "wrote " + record::to_compact(read());
  } catch (const Error& error) {
    return error.message();
  }
}

inline std::string without_position(std::string text) {
  if (auto at = text.find(" at line "); at != std::string::npos) text.erase(at);
  return text;
}

void check(const test::RecordType& type, const std::vector<Case>& cases);

template <class T>
void check(const std::vector<Case>& cases) {
  check(test::record_type<T>(), cases);
}

// The record written back compactly, for expectations built from parts.
inline std::string wrote(const std::string& compact) { return "wrote " + compact; }

}  // namespace zenip::model::cases
