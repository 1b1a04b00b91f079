#pragma once
// Properties of pages: every front-matter key other than the reserved ones (a
// status, tags, a ticket link, the conversation or agent a page belongs to). A book
// may declare a property's kind and the values its menu offers in its book file.
#include <string>
#include <variant>
#include <vector>

#include "core/record.hpp"

namespace zenip::model {

// A single value as written in the front matter, or several. Written bare: a string
// or an array of strings. A number is not taken as text.
using PropertyValue = std::variant<std::string, std::vector<std::string>>;

}  // namespace zenip::model

// A union of standard types only: its descriptor is found through the namespace of
// record::Tag, as this namespace is not one of the union's own.
namespace zenip::record {
const Union& describe(Tag<model::PropertyValue>);
}  // namespace zenip::record

namespace zenip::model {

// One property of a page; only written.
struct PropertyEntry {
  std::string name;  // as written in the front matter, letter case kept
  PropertyValue value;
  bool operator==(const PropertyEntry&) const = default;
};
const record::Struct& describe(record::Tag<PropertyEntry>);

// How a property's values are shown and offered. Also read under the spellings
// `multi-select`, `multi_select`, `tags` (multi) and `conversation` (thread), and
// written back under its own.
enum class PropertyKind { text, select, multi, status, date, thread, agent };
const record::Enum& describe(record::Tag<PropertyKind>);

// One property of a book with its kind and offered values; only written.
struct PropertyDeclaration {
  std::string name;
  PropertyKind kind = PropertyKind::text;
  std::vector<std::string> options;  // those the declaration names and those the pages use
  bool declared = false;             // the book file declares it
  bool operator==(const PropertyDeclaration&) const = default;
};
const record::Struct& describe(record::Tag<PropertyDeclaration>);

}  // namespace zenip::model

// Their codecs are made in model/shared/page_property.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PropertyEntry);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PropertyKind);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PropertyDeclaration);
