/*
 * Merges what the book file declares and what the pages use into one record per normalised key,
 * then turns each record into a declaration. The build runs in two passes: collecting fills a map
 * of records while a separate name list keeps the order, since the map has none; afterwards each
 * record gets its kind and its sorted options. Values are counted during collection, so a
 * declaration must not be made before the last page is read. The date and name tests decide the
 * kind where the book file is silent.
 */
#include "book/properties.hpp"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "core/text.hpp"
#include "render/slug.hpp"

namespace zenip::book {

namespace {

// Both sides of every lookup go through this, so " Status" in a page and "status" in the book file
// meet in one record.
std::string property_key(std::string_view name) { return render::lower_case_text(text::trim(name)); }

struct CollectedValue {
  std::string text;
  std::uint64_t count = 0;
  // Breaks ties between equally used values, so the option order does not depend on the map.
  std::uint64_t first = 0;  // the load-wide serial of its first occurrence
};

struct CollectedProperty {
  std::string name;
  std::vector<CollectedValue> values;
  // Positions stay valid because values are only appended while collecting.
  std::unordered_map<std::string, std::size_t> index;  // value text -> position in values
  bool list = false;
};

// False for empty text. Only ASCII digits pass, which keeps std::stoi from throwing on the short
// parts checked with it.
bool is_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Every collected value reads as a date, and there is at least one.
bool all_values_are_dates(const CollectedProperty& property) {
  if (property.values.empty()) return false;
  return std::all_of(property.values.begin(), property.values.end(),
                     [](const CollectedValue& value) { return reads_as_date(value.text); });
}

// The kind comes from the first rule that applies: the declared type, the name, a list value or a
// tag-like name, all values being dates, then plain text. A declared type therefore wins even for
// a key such as "status".
model::PropertyDeclaration declaration_of(const CollectedProperty& property, const std::string& key,
                                          std::span<const PropertyConfig> entries) {
  // The first entry with the key wins, as it does for the name in `build_property_declarations`.
  const PropertyConfig* declared = nullptr;
  for (const auto& entry : entries) {
    if (property_key(entry.name) == key) {
      declared = &entry;
      break;
    }
  }
  model::PropertyDeclaration out;
  out.name = property.name;
  out.declared = declared != nullptr;
  if (declared) {
    out.kind = declared->type;
  } else if (auto implied = kind_from_property_name(key)) {
    out.kind = *implied;
  } else if (property.list || key == "tag" || key == "tags" || key == "label" || key == "labels") {
    out.kind = model::PropertyKind::multi;
  } else if (all_values_are_dates(property)) {
    out.kind = model::PropertyKind::date;
  } else {
    out.kind = model::PropertyKind::text;
  }

  if (declared) out.options = declared->options;
  std::vector<const CollectedValue*> used;
  used.reserve(property.values.size());
  for (const auto& value : property.values) used.push_back(&value);
  // Sorts pointers, so the collected strings stay in place. With "b" used three times and "a" and
  // "c" once each, "a" seen first, the order is b, a, c.
  std::stable_sort(used.begin(), used.end(), [](const CollectedValue* a, const CollectedValue* b) {
    if (a->count != b->count) return a->count > b->count;
    return a->first < b->first;
  });
  // Compares exactly, so "Done" and "done" are two options, while a used value that is already a
  // declared option keeps its declared place.
  auto offer = [&](std::string_view value) {
    if (std::find(out.options.begin(), out.options.end(), value) == out.options.end())
      out.options.emplace_back(value);
  };
  for (const auto* value : used) offer(value->text);
  // Added after the used values: a book that uses only "✅ Done" offers it first, then the other
  // defaults in their order.
  if (out.kind == model::PropertyKind::status && (!declared || declared->options.empty())) {
    for (auto option : default_status_options) offer(option);
  }
  return out;
}

}  // namespace

bool reads_as_date(std::string_view text) {
  text = text::trim(text);
  auto first = text.find('-');
  if (first == std::string_view::npos) return false;
  auto second = text.find('-', first + 1);
  if (second == std::string_view::npos) return false;
  auto year = text.substr(0, first);
  auto month = text.substr(first + 1, second - first - 1);
  // A third "-" ends up in the day part and fails the digit test.
  auto day = text.substr(second + 1);
  // Month and day may have one digit, so "2024-2-9" is a date. The length limits also keep the
  // numbers within an int.
  if (year.size() != 4 || !is_digits(year) || month.empty() || month.size() > 2 || !is_digits(month) ||
      day.empty() || day.size() > 2 || !is_digits(day))
    return false;
  int y = std::stoi(std::string(year));
  int m = std::stoi(std::string(month));
  int d = std::stoi(std::string(day));
  // Must come before the table lookup, which uses m - 1 as its index.
  if (m < 1 || m > 12 || d < 1) return false;
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2024-02-29 passes with a limit of 29; 2023-02-29 and 1900-02-29 fail with 28.
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  int limit = days[m - 1] + (m == 2 && leap ? 1 : 0);
  return d <= limit;
}

std::optional<model::PropertyKind> kind_from_property_name(std::string_view name) {
  std::string key = property_key(name);
  if (key == "status") return model::PropertyKind::status;
  if (key == "agent") return model::PropertyKind::agent;
  if (key == "thread" || key == "threads" || key == "conversation") return model::PropertyKind::thread;
  return std::nullopt;
}

std::vector<model::PropertyDeclaration> build_property_declarations(std::span<const PropertyConfig> entries,
                                                                    const model::PageList& pages) {
  std::vector<std::string> names;
  std::unordered_map<std::string, CollectedProperty> collected;
  for (const auto& entry : entries) {
    std::string key = property_key(entry.name);
    // A repeated entry adds no second name, and the first spelling is kept.
    if (collected.contains(key)) continue;
    names.push_back(key);
    collected[key].name = std::string(text::trim(entry.name));
  }
  std::uint64_t serial = 0;
  for (const auto& page : pages) {
    for (const auto& property : page.properties) {
      std::string key = property_key(property.name);
      auto [at, fresh] = collected.try_emplace(key);
      // The reference holds while the loops run, as an unordered_map never moves its elements.
      CollectedProperty& target = at->second;
      if (fresh) {
        names.push_back(key);
        target.name = std::string(text::trim(property.name));
      }
      auto collect = [&](std::string_view raw) {
        auto value = text::trim(raw);
        // Blank values are neither counted nor offered, but their property is still declared.
        if (value.empty()) return;
        ++serial;
        // For the values a, b, a the index holds a at 0 and b at 1, and the third step only raises
        // the count of a to 2.
        auto [found, added] = target.index.try_emplace(std::string(value), target.values.size());
        if (added) {
          target.values.push_back({std::string(value), 1, serial});
        } else {
          ++target.values[found->second].count;
        }
      };
      if (const auto* list = std::get_if<std::vector<std::string>>(&property.value)) {
        // Set even for an empty list, so `tags: []` style values still make a property multi.
        target.list = true;
        for (const auto& item : *list) collect(item);
      } else {
        collect(std::get<std::string>(property.value));
      }
    }
  }
  std::vector<model::PropertyDeclaration> out;
  out.reserve(names.size());
  for (const auto& key : names) out.push_back(declaration_of(collected.at(key), key, entries));
  return out;
}

}  // namespace zenip::book
