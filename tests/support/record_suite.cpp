#include "support/record_suite.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace zenip::test {
namespace {

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

std::string compact(const RecordType& type, const void* record) {
  std::string out;
  record::detail::write_text(out, false, *type.codec, record);
  return out;
}

std::string pretty(const RecordType& type, const void* record) {
  std::string out;
  record::detail::write_text(out, true, *type.codec, record);
  return out;
}

// Reads `input` from one source into a new record; throws what the reader throws.
std::shared_ptr<void> read(const RecordType& type, ReadFrom from, const std::string& input) {
  std::shared_ptr<void> out = type.make();
  switch (from) {
    case ReadFrom::text:
      record::detail::read_text(input, *type.codec, out.get(), type.reset);
      break;
    case ReadFrom::value:
      record::detail::read_value(json::parse(input), *type.codec, out.get());
      break;
    case ReadFrom::content:
      record::detail::read_content(json::parse_content(input), *type.codec, out.get());
      break;
  }
  return out;
}

// A record equal to the expected one, or both written out for the failure message.
::testing::AssertionResult same_record(const RecordType& type, const void* actual, const void* expected) {
  if (type.equal(actual, expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "read " << compact(type, actual) << "\nexpected " << compact(type, expected);
}

// The three ways of reading one JSON text. Each gives the error text or "(ok)".
struct Reads {
  std::string text, value, content;
  std::vector<std::shared_ptr<void>> results;
};

Reads read_three(const RecordType& type, const std::string& input) {
  Reads r;
  r.text = error_of([&] { r.results.push_back(read(type, ReadFrom::text, input)); });
  r.value = error_of([&] { r.results.push_back(read(type, ReadFrom::value, input)); });
  r.content = error_of([&] { r.results.push_back(read(type, ReadFrom::content, input)); });
  return r;
}

void expect_all_ok(const Reads& reads) {
  EXPECT_EQ(reads.text, "(ok)");
  EXPECT_EQ(reads.value, "(ok)");
  EXPECT_EQ(reads.content, "(ok)");
}

std::string element_count(std::size_t n) { return std::to_string(n) + (n == 1 ? " element" : " elements"); }

Members without(const Members& members, const std::string& key) {
  auto m = members;
  std::erase_if(m, [&](const auto& p) { return p.first == key; });
  return m;
}

Members replaced(const Members& members, const std::string& key, const std::string& value) {
  auto m = members;
  for (auto& p : m) {
    if (p.first == key) p.second = value;
  }
  return m;
}

// Missing, null and repeated: what each key of the object form does.
void check_key(const RecordRules& rules, const RecordType& type, const Members& members, const std::string& key) {
  SCOPED_TRACE("key " + key);
  auto missing = read_three(type, object_text(without(members, key)));
  if (contains(rules.required, key)) {
    std::string expected = "missing field `" + key + "`";
    EXPECT_TRUE(missing.text.starts_with(expected + " at line ")) << missing.text;
    EXPECT_EQ(missing.value, expected);
    EXPECT_EQ(missing.content, expected);
  } else {
    expect_all_ok(missing);
  }

  auto null = read_three(type, object_text(replaced(members, key, "null")));
  if (contains(rules.nullable, key)) {
    expect_all_ok(null);
    // Null and absent read the same.
    if (!null.results.empty() && !missing.results.empty()) {
      EXPECT_TRUE(same_record(type, null.results[0].get(), missing.results[0].get()));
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
  for (const auto& [name, value] : members) {
    if (name == key) twice_members.emplace_back(name, value);
  }
  auto twice = read_three(type, object_text(twice_members));
  EXPECT_TRUE(twice.text.starts_with("duplicate field `" + key + "` at line ")) << twice.text;
  EXPECT_EQ(twice.value, "(ok)");
  EXPECT_EQ(twice.content, "duplicate field `" + key + "`");
}

void check_unknown_keys(const RecordRules& rules, const RecordType& type, const Members& members,
                        const void* sample) {
  const char* unknown_values[] = {"null", "true", "7", "-7", "1.5", "\"x\"", "[1,[2,{}]]", "{\"a\":{\"b\":[null]}}"};
  for (const char* value : unknown_values) {
    auto m = members;
    m.insert(m.begin() + static_cast<std::ptrdiff_t>(m.size() / 2), {"zz_unknown", value});
    auto reads = read_three(type, object_text(m));
    if (rules.refuses_unknown) {
      EXPECT_TRUE(reads.text.starts_with("unknown field `zz_unknown`")) << reads.text;
      EXPECT_TRUE(reads.value.starts_with("unknown field `zz_unknown`")) << reads.value;
    } else {
      EXPECT_EQ(reads.text, "(ok)") << value;
      EXPECT_EQ(reads.value, "(ok)") << value;
      EXPECT_EQ(reads.content, "(ok)") << value;
      for (const auto& r : reads.results) EXPECT_TRUE(same_record(type, r.get(), sample)) << value;
    }
  }
}

void check_array_form(const RecordRules& rules, const RecordType& type, const Members& members,
                      const void* sample) {
  std::vector<std::string> elements;
  for (const auto& m : members) elements.push_back(m.second);
  const std::size_t n = elements.size();
  if (rules.object_only) {
    auto array = read_three(type, array_text(elements));
    EXPECT_EQ(array.value, "invalid type: sequence, expected struct " + rules.name);
    return;
  }
  auto full = read_three(type, array_text(elements));
  expect_all_ok(full);
  for (const auto& r : full.results) EXPECT_TRUE(same_record(type, r.get(), sample));

  const std::string array_expecting = "struct " + rules.name + " with " + element_count(n);
  for (std::size_t given = 0; given < n; ++given) {
    SCOPED_TRACE("array of " + std::to_string(given));
    std::vector<std::string> prefix(elements.begin(), elements.begin() + static_cast<std::ptrdiff_t>(given));
    auto reads = read_three(type, array_text(prefix));
    std::size_t first_missing = n;
    for (std::size_t i = given; i < n; ++i) {
      if (contains(rules.array_required, rules.keys[i])) {
        first_missing = i;
        break;
      }
    }
    if (first_missing == n) {
      expect_all_ok(reads);
    } else {
      std::string expected = "invalid length " + std::to_string(first_missing) + ", expected " + array_expecting;
      EXPECT_TRUE(reads.text.starts_with(expected + " at line ")) << reads.text;
      EXPECT_EQ(reads.value, expected);
      EXPECT_EQ(reads.content, expected);
    }
  }
  auto longer = elements;
  longer.push_back("0");
  auto extra = read_three(type, array_text(longer));
  EXPECT_TRUE(extra.text.starts_with("trailing characters at line ")) << extra.text;
  EXPECT_EQ(extra.value, "invalid length " + std::to_string(n + 1) + ", expected fewer elements in array");
  EXPECT_EQ(extra.content, "invalid length " + std::to_string(n + 1) + ", expected " + element_count(n) + " in sequence");
}

}  // namespace

std::string object_text(const Members& members) {
  std::string out = "{";
  for (const auto& [key, value] : members) {
    if (out.size() > 1) out += ',';
    json::write_string(out, key);
    out += ':';
    out += value;
  }
  return out + "}";
}

std::string array_text(const std::vector<std::string>& elements) {
  std::string out = "[";
  for (const auto& element : elements) {
    if (out.size() > 1) out += ',';
    out += element;
  }
  return out + "]";
}

void check_record(const RecordRules& rules, const RecordType& type, const void* sample) {
  SCOPED_TRACE("record " + rules.name);
  const json::value written = record::detail::write_value(*type.codec, sample);
  ASSERT_TRUE(written.is_object());

  // The sample writes every key, in declared order; the outputs agree.
  std::vector<std::string> keys;
  Members members;
  for (const auto& member : written.get_object()) {
    keys.emplace_back(member.key());
    members.emplace_back(member.key(), json::to_compact(member.value()));
  }
  ASSERT_EQ(keys, rules.keys) << "the sample must write every key";
  const std::string compact_text = compact(type, sample);
  const std::string pretty_text = pretty(type, sample);
  EXPECT_EQ(compact_text, json::to_compact(written));
  EXPECT_EQ(pretty_text, json::to_pretty(written));

  // Write, then read from each source.
  for (const std::string& text : {compact_text, pretty_text}) {
    for (ReadFrom from : {ReadFrom::text, ReadFrom::value, ReadFrom::content}) {
      EXPECT_TRUE(same_record(type, read(type, from, text).get(), sample));
    }
  }

  for (const std::string& key : rules.keys) check_key(rules, type, members, key);
  check_unknown_keys(rules, type, members, sample);

  // Neither object nor array.
  auto scalar = read_three(type, "5");
  EXPECT_EQ(scalar.value, "invalid type: integer `5`, expected struct " + rules.name);
  EXPECT_EQ(scalar.text, "invalid type: integer `5`, expected struct " + rules.name + " at line 1 column 1");

  check_array_form(rules, type, members, sample);
}

std::string read_outcome(const RecordType& type, ReadFrom from, const std::string& input) {
  std::string written;
  std::string error = error_of([&] { written = "wrote " + compact(type, read(type, from, input).get()); });
  return error == "(ok)" ? written : error;
}

std::string read_fixture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

void check_golden(const RecordType& type, const std::string& path, void* out) {
  SCOPED_TRACE("golden " + path);
  const std::string text = read_fixture(path);
  EXPECT_FALSE(text.empty()) << "missing fixture";
  record::detail::read_text(text, *type.codec, out, type.reset);
  EXPECT_EQ(pretty(type, out), text);
  EXPECT_EQ(json::to_pretty(record::detail::write_value(*type.codec, out)), text);
}

}  // namespace zenip::test
