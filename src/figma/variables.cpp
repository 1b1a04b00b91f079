/*
 * Turns the JSON answer into a `FigmaFile` that owns copies of what it took.
 * `read_figma_variables` fills the collections, then walks the variables, and for each local one
 * also enters the CSS names that lead to its id. The small member readers at the top put a
 * fallback in place of a missing or mistyped value, which leaves an absent `meta`, or an answer
 * that is no object, as the one failure reported.
 */
#include "figma/variables.hpp"

#include "core/text.hpp"

namespace zenip::figma {
namespace {

// Accepts a null object and answers null again, so lookups can be chained without a test between
// them: a `meta` that is no object yields a file with its key and empty maps.
const json::object* object_member(const json::object* object, std::string_view key) {
  if (object == nullptr) return nullptr;
  const auto* found = object->if_contains(key);
  return found ? found->if_object() : nullptr;
}

std::string string_member(const json::object& object, std::string_view key) {
  const auto* found = object.if_contains(key);
  if (found == nullptr || !found->is_string()) return {};
  return std::string(found->get_string());
}

bool true_member(const json::object& object, std::string_view key) {
  const auto* found = object.if_contains(key);
  return found != nullptr && found->is_bool() && found->get_bool();
}

FigmaCollection read_collection(const json::value& value) {
  FigmaCollection collection;
  const auto* object = value.if_object();
  if (object == nullptr) return collection;
  collection.name = string_member(*object, "name");
  collection.default_mode_id = string_member(*object, "defaultModeId");
  collection.remote = true_member(*object, "remote");
  if (const auto* modes = object->if_contains("modes"); modes && modes->is_array()) {
    for (const auto& element : modes->get_array()) {
      FigmaMode mode;
      if (const auto* entry = element.if_object()) {
        mode.id = string_member(*entry, "modeId");
        mode.name = string_member(*entry, "name");
      }
      // An element that is no object still adds a mode, with empty id and name, so modes keep
      // their places in the answer's order.
      collection.modes.push_back(std::move(mode));
    }
  }
  return collection;
}

FigmaVariable read_variable(const json::object& object) {
  FigmaVariable variable;
  variable.name = string_member(object, "name");
  variable.collection = string_member(object, "variableCollectionId");
  variable.resolved_type = string_member(object, "resolvedType");
  variable.description = string_member(object, "description");
  if (const auto* scopes = object.if_contains("scopes"); scopes && scopes->is_array()) {
    for (const auto& scope : scopes->get_array()) {
      variable.scopes.push_back(scope.is_string() ? std::string(scope.get_string()) : std::string());
    }
  }
  if (const auto* values = object_member(&object, "valuesByMode")) {
    for (const auto& member : *values) variable.values_by_mode[std::string(member.key())] = member.value();
  }
  return variable;
}

// The custom property a web code syntax such as "var(--space\.5, 4px)" names.
std::optional<std::string> web_css_name(const json::object& variable) {
  const auto* syntax = object_member(&variable, "codeSyntax");
  if (syntax == nullptr) return std::nullopt;
  const auto* web = syntax->if_contains("WEB");
  if (web == nullptr || !web->is_string()) return std::nullopt;
  std::string_view text = web->get_string();
  const auto at = text.find("var(");
  if (at == std::string_view::npos) return std::nullopt;
  // Steps past the 4 characters of `var(`, then cuts at the first comma or closing bracket:
  // `var(--space\.5, 4px)` leaves `--space\.5`, and dropping the backslash below gives
  // `--space.5`.
  text = text.substr(at + 4);
  text = text::trim(text.substr(0, text.find_first_of(",)")));
  std::string name;
  for (char c : text) {
    if (c != '\\') name += c;
  }
  return name;
}

}  // namespace

std::expected<FigmaFile, std::string> read_figma_variables(std::string_view key, const json::value& answer) {
  const auto* top = answer.if_object();
  if (top == nullptr || !top->contains("meta")) {
    return std::unexpected("the variables of " + std::string(key) + " have no `meta`");
  }
  FigmaFile file;
  file.key = std::string(key);
  const auto* meta = top->at("meta").if_object();
  if (const auto* collections = object_member(meta, "variableCollections")) {
    for (const auto& member : *collections) {
      file.collections[std::string(member.key())] = read_collection(member.value());
    }
  }
  if (const auto* variables = object_member(meta, "variables")) {
    for (const auto& member : *variables) {
      const std::string id(member.key());
      const auto* object = member.value().if_object();
      static const json::object empty;
      const json::object& source = object ? *object : empty;
      FigmaVariable variable = read_variable(source);
      if (!true_member(source, "remote")) {
        // `try_emplace` leaves a name that is already taken alone, so the order of these two lines
        // and of the members decides who gets it. A web name equal to the variable's own makes the
        // second call do nothing.
        if (auto web = web_css_name(source)) file.css_names.try_emplace(std::move(*web), id);
        file.css_names.try_emplace("--" + variable.name, id);
      }
      // Moved last, as the CSS names above still read `variable.name`.
      file.variables[id] = std::move(variable);
    }
  }
  return file;
}

}  // namespace zenip::figma
