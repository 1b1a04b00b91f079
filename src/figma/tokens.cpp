/*
 * Resolves a token name to a CSS-ready value by following variable aliases through the collections
 * of a pulled file. resolve_figma_token picks a mode at each variable on the way, records a hop
 * for it, and hands the first value that is no alias to convert_value, which formats it by type
 * and scope. The first variable supplies the token's identity, the last one its value. A name,
 * variable or value that cannot be found gives nullopt rather than an error.
 */
#include "figma/tokens.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/text.hpp"
#include "format/chars.hpp"

namespace zenip::figma {

using namespace zenip::record;

const Struct& describe(Tag<TokenHop>) {
  static const Struct s = structure("TokenHop", {
                                                    field<&TokenHop::name>("name"),
                                                    field<&TokenHop::collection>("collection"),
                                                    field<&TokenHop::mode>("mode"),
                                                });
  return s;
}

// The last three fields are left out of the output when empty, so a token with a direct value
// carries no `chain`, and they may be missing on reading.
const Struct& describe(Tag<FigmaToken>) {
  static const Struct s = structure("FigmaToken", {
                                                      field<&FigmaToken::name>("name"),
                                                      field<&FigmaToken::collection>("collection"),
                                                      field<&FigmaToken::mode>("mode"),
                                                      field<&FigmaToken::kind>("kind"),
                                                      field<&FigmaToken::value>("value"),
                                                      field<&FigmaToken::shown>("shown"),
                                                      field<&FigmaToken::chain>("chain", defaulted, omit_empty),
                                                      field<&FigmaToken::scopes>("scopes", defaulted, omit_empty),
                                                      field<&FigmaToken::description>("description", defaulted,
                                                                                      omit_empty),
                                                  });
  return s;
}

namespace {

// Counts the variables looked up, the first included, so at most 31 aliases are followed. This
// limit is also what ends a chain of aliases that loops back on itself.
constexpr int longest_chain = 32;

struct WeightName {
  std::string_view name;
  int weight;
};
// Names must be stored in the folded form weight_of produces, lower case without spaces or
// hyphens; an entry written differently would not match.
constexpr WeightName weight_names[] = {
    {"thin", 100},     {"hairline", 100},  {"extralight", 200}, {"ultralight", 200}, {"light", 300},
    {"regular", 400},  {"normal", 400},    {"book", 400},       {"medium", 500},     {"semibold", 600},
    {"demibold", 600}, {"bold", 700},      {"extrabold", 800},  {"ultrabold", 800},  {"black", 900},
    {"heavy", 900},    {"super", 900},
};

// Gives 0 for a missing or non-numeric value, so callers for whom that differs from a real 0 must
// ask is_number first.
double number_of(const json::value* value) {
  if (value == nullptr) return 0;
  if (value->is_double()) return value->get_double();
  if (value->is_int64()) return double(value->get_int64());
  if (value->is_uint64()) return double(value->get_uint64());
  return 0;
}

bool is_number(const json::value* value) { return value && (value->is_double() || value->is_int64() || value->is_uint64()); }

std::string color_text(const json::value& value) {
  const auto* object = value.if_object();
  const auto channel = [&](std::string_view key) {
    const auto* member = object ? object->if_contains(key) : nullptr;
    // Channels are fractions from 0 to 1: 0.5 gives 127.5, rounded to 128. Clamping happens before
    // the conversion to int, so values outside the range cannot overflow it.
    double x = std::round(number_of(member) * 255);
    return int(std::clamp(x, 0.0, 255.0));
  };
  const int r = channel("r"), g = channel("g"), b = channel("b");
  const auto* alpha_member = object ? object->if_contains("a") : nullptr;
  // A missing alpha means opaque, not 0. Red 1, green 0.5 and blue 0 then give "#ff8000"; with
  // alpha 0.5 they give "rgba(255, 128, 0, 0.5)".
  const double alpha = is_number(alpha_member) ? number_of(alpha_member) : 1.0;
  if (alpha < 1) {
    return "rgba(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ", " +
           format_number_3(alpha) + ")";
  }
  // Exactly "#", six digits and the terminator; this fits because each channel is at most 255 and
  // so takes two digits.
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x", r, g, b);
  return hex;
}

bool has_scope(const FigmaVariable& variable, std::string_view scope) {
  return std::find(variable.scopes.begin(), variable.scopes.end(), scope) != variable.scopes.end();
}

// A weight name's number: "Semi Bold" and "semi-bold" give 600.
std::optional<int> weight_of(std::string_view text) {
  std::string folded;
  for (char32_t c : format::decode_chars(text)) {
    if (!format::is_alphanumeric(c)) continue;
    // Lowers ASCII letters only; other letters are kept as they are. The whole folded text must
    // equal a table name, so "Bold Italic" becomes "bolditalic" and gives no weight.
    folded += format::encode_chars(std::u32string(1, c < 0x80 ? char32_t(text::ascii_lower(char(c))) : c));
  }
  for (const auto& entry : weight_names) {
    if (entry.name == folded) return entry.weight;
  }
  return std::nullopt;
}

// Fills `value` for use in CSS, `shown` for display, and `kind`. The variable passed in is the one
// that holds the value, at the end of the chain, so its type and scopes choose the format, not
// those of the variable first asked for.
void convert_value(const FigmaVariable& variable, const json::value& value, FigmaToken& token) {
  const std::string& type = variable.resolved_type;
  if (type == "COLOR") {
    token.value = token.shown = color_text(value);
  } else if (type == "FLOAT") {
    const double x = number_of(&value);
    token.shown = format_number_3(x);
    // The order matters for a variable with both scopes: font weight wins. A weight of 600 stays
    // "600", an opacity of 50 becomes "0.5" while "50" is shown, and a plain 16 becomes "16px".
    if (has_scope(variable, "FONT_WEIGHT")) {
      token.value = token.shown;
    } else if (has_scope(variable, "OPACITY")) {
      token.value = format_number_3(x / 100);
    } else {
      token.value = token.shown + "px";
    }
  } else if (type == "STRING") {
    const std::string s = value.is_string() ? std::string(value.get_string()) : std::string();
    token.shown = s;
    // "Semi Bold" becomes the value 600 but is still shown as written. Other text becomes a quoted
    // CSS string, with its double quotes escaped.
    if (auto weight = weight_of(s)) {
      token.value = std::to_string(*weight);
    } else {
      token.value = "\"";
      for (char c : s) {
        if (c == '"') token.value += '\\';
        token.value += c;
      }
      token.value += '"';
    }
  } else {
    token.value = token.shown = value.is_string() ? std::string(value.get_string()) : json::to_compact(value);
  }
  std::string kind = type;
  for (char& c : kind) c = text::ascii_lower(c);
  token.kind = std::move(kind);
}

bool is_alias(const json::value& value) {
  const auto* object = value.if_object();
  if (object == nullptr) return false;
  const auto* type = object->if_contains("type");
  return type && type->is_string() && type->get_string() == "VARIABLE_ALIAS";
}

// Call it only after is_alias has returned true, since it takes the value to be an object without
// checking.
std::string alias_id(const json::value& value) {
  const auto* id = value.get_object().if_contains("id");
  return id && id->is_string() ? std::string(id->get_string()) : std::string();
}

}  // namespace

// Runs three separate passes so that a stricter match later in the list beats a looser one
// earlier: exact, then ignoring ASCII case, then as the leading words. "Dark" finds "Dark (new)"
// in the last pass but not "Darker", because a space must follow. The pointer leads into
// `collection`.
const FigmaMode* find_mode_by_name(const FigmaCollection& collection, std::string_view name) {
  name = text::trim(name);
  for (const auto& mode : collection.modes) {
    if (mode.name == name) return &mode;
  }
  for (const auto& mode : collection.modes) {
    if (text::equals_ascii_caseless(mode.name, name)) return &mode;
  }
  for (const auto& mode : collection.modes) {
    if (mode.name.size() > name.size() && mode.name.starts_with(name) && mode.name[name.size()] == ' ') return &mode;
  }
  return nullptr;
}

std::string format_number_3(double x) {
  double rounded = std::round(x * 1000) / 1000;
  if (rounded == 0) rounded = 0;  // no "-0"
  // Whole numbers are printed without a decimal point: 16.0 gives "16", while 0.12345 gives
  // "0.123". The size limit keeps the cast within the range of long long; larger and non-finite
  // numbers go to the JSON writer.
  if (std::isfinite(rounded) && rounded == std::trunc(rounded) && std::fabs(rounded) < 1e15) {
    return std::to_string(static_cast<long long>(rounded));
  }
  std::string out;
  json::write_double(out, rounded);
  return out;
}

std::optional<FigmaToken> resolve_figma_token(const FigmaFile& file, std::string_view token_name,
                                              const ModeChoices& modes) {
  std::string name;
  for (char c : token_name) {
    // Drops the escapes CSS needs in names, so `space\/md` is looked up as `space/md`.
    if (c != '\\') name += c;
  }
  const auto css = file.css_names.find(name);
  if (css == file.css_names.end()) return std::nullopt;
  std::string current = css->second;
  FigmaToken token;
  std::vector<TokenHop> hops;
  const FigmaVariable* own = nullptr;
  for (int looked_up = 1;; ++looked_up) {
    const auto found = file.variables.find(current);
    if (found == file.variables.end()) return std::nullopt;
    const FigmaVariable& variable = found->second;
    if (own == nullptr) own = &variable;
    const auto collection_it = file.collections.find(variable.collection);
    const FigmaCollection* collection = collection_it == file.collections.end() ? nullptr : &collection_it->second;
    std::string mode_id = collection ? collection->default_mode_id : std::string();
    if (collection) {
      // Choices are keyed by collection name, so each hop applies the choice made for its own
      // collection. A chosen mode the collection does not have leaves the default in force.
      if (auto chosen = modes.find(collection->name); chosen != modes.end()) {
        if (const auto* mode = find_mode_by_name(*collection, chosen->second)) mode_id = mode->id;
      }
    }
    std::string mode_name;
    if (collection) {
      for (const auto& mode : collection->modes) {
        if (mode.id == mode_id) {
          mode_name = mode.name;
          break;
        }
      }
    }
    hops.push_back(TokenHop{variable.name, collection ? collection->name : std::string(), mode_name});
    auto value = variable.values_by_mode.find(mode_id);
    // A variable may lack a value for the chosen mode; the default mode's value is then used,
    // though the hop still names the chosen mode.
    if (value == variable.values_by_mode.end() && collection) {
      value = variable.values_by_mode.find(collection->default_mode_id);
    }
    if (value == variable.values_by_mode.end()) return std::nullopt;
    if (is_alias(value->second)) {
      if (looked_up >= longest_chain) return std::nullopt;
      current = alias_id(value->second);
      continue;
    }
    convert_value(variable, value->second, token);
    break;
  }
  // Identity comes from the first variable, while `value`, `shown` and `kind` were set from the
  // last.
  token.name = own->name;
  token.collection = hops.front().collection;
  token.mode = hops.front().mode;
  token.scopes = own->scopes;
  token.description = own->description;
  // Skips the first hop, which the token already describes. If `button/bg` points to `blue/500`,
  // the chain holds just `blue/500`. At least one hop exists here, because it is added before the
  // loop can break.
  token.chain.assign(hops.begin() + 1, hops.end());
  return token;
}

}  // namespace zenip::figma
