#pragma once
// A JavaScript value copied out of the engine into plain C++, so that a result can
// leave the engine's thread and outlive its context. Objects are copied with their
// own enumerable properties (arrays by their indices), to a bounded depth; what lies
// deeper, and symbols and big integers, keep only their kind.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zenip::js {

enum class ValueKind { undefined, null, boolean, number, string, object, other };

struct Value {
  ValueKind kind = ValueKind::undefined;
  bool boolean = false;       // kind boolean
  double number = 0;          // kind number
  std::string text{};         // kind string: its text as UTF-8 (lone surrogates replaced)
  bool callable = false;      // kind object: a function
  bool array = false;         // kind object: an Array
  std::vector<std::pair<std::string, Value>> members{};  // kind object: own enumerable properties, in order

  bool is_object() const { return kind == ValueKind::object; }
  // The member named `key` of an object, or nullptr.
  const Value* member(std::string_view key) const;
  // True only for the boolean true.
  bool is_true() const { return kind == ValueKind::boolean && boolean; }
};

}  // namespace zenip::js
