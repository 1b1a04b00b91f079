#pragma once
// The small, indentation-based subset of YAML that questions blocks and the view blocks
// of pages are written in. The reader is forgiving: it never fails, always gives a
// tree, and reports each line it cannot place with its line number, so that the pages
// can show exactly which line to mend.
//
// Lines are split at line feeds (a carriage return before one is dropped), trimmed of
// Unicode white space, and indented by the bytes of white space cut at their start (a
// tab counts one). Blank lines and lines starting with "#" are skipped wherever the
// reader looks for structure. Scalars: block scalars ("|" joins lines, ">" folds
// them), flow lists "[a, b]", quoted texts, and plain texts with trailing comments
// cut off and continuation lines appended.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/shared/diagram.hpp"

namespace zenip::questions {

struct YamlEntry;
struct YamlItem;

struct YamlEmpty {};
using YamlScalar = std::string;
using YamlList = std::vector<YamlItem>;
using YamlMap = std::vector<YamlEntry>;  // in source order, keys not deduplicated

struct YamlNode {
  std::variant<YamlEmpty, YamlScalar, YamlList, YamlMap> value;

  bool is_empty() const { return std::holds_alternative<YamlEmpty>(value); }
  const YamlScalar* scalar() const { return std::get_if<YamlScalar>(&value); }
  const YamlList* list() const { return std::get_if<YamlList>(&value); }
  const YamlMap* map() const { return std::get_if<YamlMap>(&value); }
};

struct YamlItem {
  YamlNode node;
  std::size_t line = 0;  // the item's dash line; for a flow list's items, the list's line
};

struct YamlEntry {
  std::string key;
  YamlNode value;
  std::size_t line = 0;    // the key's line (from 0)
  std::size_t end = 0;     // the first line after everything the value took
  std::size_t indent = 0;  // the map's indentation
};

// A trailing comment cut off a plain value, from the "#" on.
struct YamlComment {
  std::string text;
  std::size_t line = 0;
};

struct YamlDocument {
  YamlNode root;                               // empty when the text has no content line
  std::vector<model::Diagnostic> diagnostics;  // errors, lines from 1
  std::vector<YamlComment> comments;           // in the order found
};

// Never fails.
YamlDocument parse_yaml(std::string_view text);

// A value as a list of texts: a scalar gives itself alone, a list its scalar items in
// order (items that are lists or maps are skipped), a map or nothing the empty list.
// The texts are taken as read, not trimmed again.
std::vector<std::string> yaml_string_list(const YamlNode& node);

}  // namespace zenip::questions
