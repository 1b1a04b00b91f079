#pragma once
// Checks of an answer's written form shared by the result-form tables: the keys in
// their order, keys that may be left out, arrays of records, and no null where the
// record leaves a key out instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/json.hpp"

namespace zenip::testing::forms {

using Check = std::function<void(const json::value&)>;

inline std::vector<std::string> keys_of(const json::value& value) {
  std::vector<std::string> keys;
  if (!value.is_object()) return keys;
  for (const auto& member : value.as_object()) keys.emplace_back(member.key());
  return keys;
}

// The last keys of an answer: what a record writes after the keys it embeds.
inline std::vector<std::string> tail_of(const json::value& value, std::size_t count) {
  auto keys = keys_of(value);
  if (keys.size() > count) keys.erase(keys.begin(), keys.end() - static_cast<std::ptrdiff_t>(count));
  return keys;
}

// A top-level key written as null, other than those the record writes as null on purpose.
inline bool holds_null(const json::value& value, const std::set<std::string>& nullable = {}) {
  if (value.is_null()) return true;
  if (value.is_object()) {
    return std::any_of(value.as_object().begin(), value.as_object().end(), [&](const auto& member) {
      return member.value().is_null() && !nullable.contains(std::string(member.key()));
    });
  }
  return false;
}

inline Check tail_is(std::vector<std::string> tail) {
  return [tail](const json::value& answer) { EXPECT_EQ(tail_of(answer, tail.size()), tail) << json::to_compact(answer); };
}

inline Check exactly(std::vector<std::string> keys) {
  return [keys](const json::value& answer) { EXPECT_EQ(keys_of(answer), keys) << json::to_compact(answer); };
}

// Every key one of these, in this order (keys left out when empty may be missing), and
// the first key of the answer the first one of `form` unless `first_may_go` says it may
// be left out too.
inline Check within(std::vector<std::string> form, bool first_may_go = false) {
  return [form, first_may_go](const json::value& answer) {
    ASSERT_TRUE(answer.is_object()) << json::to_compact(answer);
    const auto keys = keys_of(answer);
    ASSERT_FALSE(keys.empty()) << json::to_compact(answer);
    if (!first_may_go) {
      EXPECT_EQ(keys.front(), form.front()) << json::to_compact(answer);
    }
    auto at = form.begin();
    for (const auto& key : keys) {
      at = std::find(at, form.end(), key);
      EXPECT_NE(at, form.end()) << key << " out of its place in " << json::to_compact(answer);
      if (at == form.end()) return;
    }
  };
}

// An array, each entry passing `each`; `at_least` entries.
inline Check array_of(Check each, std::size_t at_least = 0) {
  return [each, at_least](const json::value& answer) {
    ASSERT_TRUE(answer.is_array()) << json::to_compact(answer);
    EXPECT_GE(answer.as_array().size(), at_least) << json::to_compact(answer);
    for (const auto& entry : answer.as_array()) each(entry);
  };
}

// The member `key` of the answer passes `inner` (for records nested in an answer).
inline Check member(std::string key, Check inner) {
  return [key, inner](const json::value& answer) {
    ASSERT_TRUE(answer.is_object() && answer.as_object().contains(key)) << key << " in " << json::to_compact(answer);
    SCOPED_TRACE(key);
    inner(answer.at(key));
  };
}

// All of the checks.
inline Check all(std::vector<Check> checks) {
  return [checks](const json::value& answer) {
    for (const auto& check : checks) check(answer);
  };
}

}  // namespace zenip::testing::forms
