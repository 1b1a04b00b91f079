#pragma once
// Texts the tests compare calls by: a value's compact JSON, and the message a call fails
// with. Shared, so that files compiled together in one batch do not each define them.
#include <functional>
#include <string>

#include "core/error.hpp"
#include "core/json.hpp"

namespace zenip::testing {

inline std::string compact(const json::value& value) { return json::to_compact(value); }

// The message of the zenip::Error `call` throws, or "(no failure)" when it throws none.
inline std::string failure(const std::function<void()>& call) {
  try {
    call();
  } catch (const Error& error) {
    return error.message();
  }
  return "(no failure)";
}

}  // namespace zenip::testing
