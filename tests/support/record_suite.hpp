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
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/json.hpp"
#include "core/record.hpp"

namespace zenip::test {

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

inline bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The three ways of reading one JSON text: as text, as the value parsed from it, as
// the content parsed from it. Each returns the error text or "(ok)".
template <class T>
struct Reads {
  std::string text, value, content;
  std::vector<T> results;
};

template <class T>
Reads<T> read_three(const std::string& text) {
  Reads<T> r;
  r.text = error_of([&] { r.results.push_back(record::from_text<T>(text)); });
  r.value = error_of([&] { r.results.push_back(record::from_value<T>(json::parse(text))); });
  r.content = error_of([&] { r.results.push_back(record::from_content<T>(json::parse_content(text))); });
  return r;
}

inline std::string object_text(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out = "{";
  for (const auto& [key, value] : members) {
    if (out.size() > 1) out += ',';
    json::write_string(out, key);
    out += ':';
    out += value;
  }
  return out + "}";
}

inline std::string array_text(const std::vector<std::string>& elements) {
  std::string out = "[";
  for (const auto& element : elements) {
    if (out.size() > 1) out += ',';
    out += element;
  }
  return out + "]";
}

inline std::string element_count(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " element" : " elements");
}

template <class T>
void check_record(const RecordRules& rules, const T& sample) {
  SCOPED_TRACE("record " + rules.name);
  const json::value written = record::to_value(sample);
  ASSERT_TRUE(written.is_object());
  const json::object& object = written.get_object();

  // The sample writes every key, in declared order; the outputs agree.
  std::vector<std::string> keys;
  std::vector<std::pair<std::string, std::string>> members;
  for (const auto& member : object) {
    keys.emplace_back(member.key());
    members.emplace_back(member.key(), json::to_compact(member.value()));
  }
  ASSERT_EQ(keys, rules.keys) << "the sample must write every key";
  EXPECT_EQ(record::to_compact(sample), json::to_compact(written));
  EXPECT_EQ(record::to_pretty(sample), json::to_pretty(written));

  // Write, then read from each source.
  const std::string compact = record::to_compact(sample);
  const std::string pretty = record::to_pretty(sample);
  EXPECT_EQ(record::from_text<T>(compact), sample);
  EXPECT_EQ(record::from_text<T>(pretty), sample);
  EXPECT_EQ(record::from_value<T>(written), sample);
  EXPECT_EQ(record::from_content<T>(json::to_content(written)), sample);

  auto without = [&](const std::string& key) {
    auto m = members;
    std::erase_if(m, [&](const auto& p) { return p.first == key; });
    return m;
  };
  auto replaced = [&](const std::string& key, const std::string& value) {
    auto m = members;
    for (auto& p : m) {
      if (p.first == key) p.second = value;
    }
    return m;
  };

  for (const std::string& key : rules.keys) {
    SCOPED_TRACE("key " + key);
    // Missing.
    auto missing = read_three<T>(object_text(without(key)));
    if (contains(rules.required, key)) {
      std::string expected = "missing field `" + key + "`";
      EXPECT_TRUE(missing.text.starts_with(expected + " at line ")) << missing.text;
      EXPECT_EQ(missing.value, expected);
      EXPECT_EQ(missing.content, expected);
    } else {
      EXPECT_EQ(missing.text, "(ok)");
      EXPECT_EQ(missing.value, "(ok)");
      EXPECT_EQ(missing.content, "(ok)");
    }

    // Null.
    auto null = read_three<T>(object_text(replaced(key, "null")));
    if (contains(rules.nullable, key)) {
      EXPECT_EQ(null.text, "(ok)");
      EXPECT_EQ(null.value, "(ok)");
      EXPECT_EQ(null.content, "(ok)");
      // Null and absent read the same.
      auto absent = read_three<T>(object_text(without(key)));
      if (!null.results.empty() && !absent.results.empty()) {
        EXPECT_EQ(null.results[0], absent.results[0]);
      }
    } else if (contains(rules.enums, key)) {
      // From text an enumeration takes only a string or an object.
      EXPECT_TRUE(null.text.starts_with("expected value at line ")) << null.text;
      EXPECT_EQ(null.value, "invalid type: null, expected string or map");
      EXPECT_EQ(null.content, "invalid type: null, expected string or map");
    } else {
      EXPECT_TRUE(null.text.starts_with("invalid type: null, expected ")) << null.text;
      EXPECT_TRUE(null.value.starts_with("invalid type: null, expected ")) << null.value;
      EXPECT_TRUE(null.content.starts_with("invalid type: null, expected ")) << null.content;
    }

    // Repeated with the same value: text and content refuse it, the value has collapsed it.
    auto twice_members = members;
    twice_members.emplace_back(key, json::to_compact(object.at(key)));
    auto twice = read_three<T>(object_text(twice_members));
    EXPECT_TRUE(twice.text.starts_with("duplicate field `" + key + "` at line ")) << twice.text;
    EXPECT_EQ(twice.value, "(ok)");
    EXPECT_EQ(twice.content, "duplicate field `" + key + "`");
  }

  // Unknown keys, whatever their value.
  const char* unknown_values[] = {"null", "true", "7", "-7", "1.5", "\"x\"", "[1,[2,{}]]", "{\"a\":{\"b\":[null]}}"};
  for (const char* value : unknown_values) {
    auto m = members;
    m.insert(m.begin() + static_cast<std::ptrdiff_t>(m.size() / 2), {"zz_unknown", value});
    auto reads = read_three<T>(object_text(m));
    if (rules.refuses_unknown) {
      EXPECT_TRUE(reads.text.starts_with("unknown field `zz_unknown`")) << reads.text;
      EXPECT_TRUE(reads.value.starts_with("unknown field `zz_unknown`")) << reads.value;
    } else {
      EXPECT_EQ(reads.text, "(ok)") << value;
      EXPECT_EQ(reads.value, "(ok)") << value;
      EXPECT_EQ(reads.content, "(ok)") << value;
      for (const auto& r : reads.results) EXPECT_EQ(r, sample) << value;
    }
  }

  // Neither object nor array.
  auto scalar = read_three<T>("5");
  EXPECT_EQ(scalar.value, "invalid type: integer `5`, expected struct " + rules.name);
  EXPECT_EQ(scalar.text, "invalid type: integer `5`, expected struct " + rules.name + " at line 1 column 1");

  // The array form.
  std::vector<std::string> elements;
  for (const auto& m : members) elements.push_back(m.second);
  const std::size_t n = elements.size();
  if (rules.object_only) {
    auto array = read_three<T>(array_text(elements));
    EXPECT_EQ(array.value, "invalid type: sequence, expected struct " + rules.name);
    return;
  }
  auto full = read_three<T>(array_text(elements));
  EXPECT_EQ(full.text, "(ok)");
  EXPECT_EQ(full.value, "(ok)");
  EXPECT_EQ(full.content, "(ok)");
  for (const auto& r : full.results) EXPECT_EQ(r, sample);

  const std::string array_expecting = "struct " + rules.name + " with " + element_count(n);
  for (std::size_t given = 0; given < n; ++given) {
    SCOPED_TRACE("array of " + std::to_string(given));
    std::vector<std::string> prefix(elements.begin(), elements.begin() + static_cast<std::ptrdiff_t>(given));
    auto reads = read_three<T>(array_text(prefix));
    std::size_t first_missing = n;
    for (std::size_t i = given; i < n; ++i) {
      if (contains(rules.array_required, rules.keys[i])) {
        first_missing = i;
        break;
      }
    }
    if (first_missing == n) {
      EXPECT_EQ(reads.text, "(ok)");
      EXPECT_EQ(reads.value, "(ok)");
      EXPECT_EQ(reads.content, "(ok)");
    } else {
      std::string expected = "invalid length " + std::to_string(first_missing) + ", expected " + array_expecting;
      EXPECT_TRUE(reads.text.starts_with(expected + " at line ")) << reads.text;
      EXPECT_EQ(reads.value, expected);
      EXPECT_EQ(reads.content, expected);
    }
  }
  auto longer = elements;
  longer.push_back("0");
  auto extra = read_three<T>(array_text(longer));
  EXPECT_TRUE(extra.text.starts_with("trailing characters at line ")) << extra.text;
  EXPECT_EQ(extra.value, "invalid length " + std::to_string(n + 1) + ", expected fewer elements in array");
  EXPECT_EQ(extra.content, "invalid length " + std::to_string(n + 1) + ", expected " + element_count(n) + " in sequence");
}

inline std::string read_fixture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// A golden file holds a record in the indented layout: reading it and writing it back
// gives the same bytes (one final line break in the file aside).
template <class T>
T expect_golden(const std::string& path) {
  SCOPED_TRACE("golden " + path);
  const std::string text = read_fixture(path);
  EXPECT_FALSE(text.empty()) << "missing fixture";
  T record = record::from_text<T>(text);
  EXPECT_EQ(record::to_pretty(record), text);
  EXPECT_EQ(json::to_pretty(record::to_value(record)), text);
  return record;
}

}  // namespace zenip::test
