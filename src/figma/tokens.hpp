#pragma once
// Token values: what a CSS custom property of an exported component stands for in the
// chosen modes of a pulled Figma file. The property leads to a variable, the variable's
// collection to a mode, aliases to further variables (at most 32 looked up in all), and
// the final value becomes CSS text by the variable's type and scopes.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.hpp"
#include "figma/variables.hpp"

namespace zenip::figma {

// One variable an alias led to.
struct TokenHop {
  std::string name;
  std::string collection;
  std::string mode;
  bool operator==(const TokenHop&) const = default;
};
const record::Struct& describe(record::Tag<TokenHop>);

// A resolved token; its JSON form leaves `chain`, `scopes` and `description` out when
// empty.
struct FigmaToken {
  std::string name;        // the token's own variable
  std::string collection;  // that variable's collection
  std::string mode;        // the mode used there
  std::string kind;        // type of the variable that held the value, lower case
  std::string value;       // CSS text
  std::string shown;       // as a person reads it
  std::vector<TokenHop> chain;
  std::vector<std::string> scopes;
  std::string description;
  bool operator==(const FigmaToken&) const = default;
};
const record::Struct& describe(record::Tag<FigmaToken>);

// Collection name to mode name.
using ModeChoices = std::map<std::string, std::string>;

// The collection's mode named so: equal, else equal ignoring ASCII case, else the
// first whose name starts with it and a space. The asked name is trimmed.
const FigmaMode* find_mode_by_name(const FigmaCollection& collection, std::string_view name);

// Rounded to three decimals (halves away from zero); whole numbers without a point.
std::string format_number_3(double x);

// Nothing when the name has no variable, a variable on the way is missing or has no
// value in the chosen or default mode, or the chain runs past 32 variables.
std::optional<FigmaToken> resolve_figma_token(const FigmaFile& file, std::string_view token_name,
                                              const ModeChoices& modes);

}  // namespace zenip::figma
