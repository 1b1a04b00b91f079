// The pages' types of every record the catalogue of methods names, made at build time
// from the records' own descriptions, and the map from each method to its parameter
// and result types through which the pages' call function is checked:
//
//   zenip_web_types build/web-types/generated/records.ts
//
// The file is rewritten only when its text changes, so an unchanged catalogue does not
// bundle the pages again. A record is an interface of its keys; a key the record may
// leave out (an optional, a default, a written-when rule) is optional, an optional
// member also null. Tagged unions are the union of their variants with the tag's text,
// enumerations the union of their spellings. JSON kept whole (a tool's input, a plugin's
// data, a setting's value) is the one recursive type JsonValue; a codec written by hand
// must say what it reads and writes, else the generator fails.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/fs.hpp"
#include "core/record.hpp"
#include "model/methods.hpp"
#include "model/pull_card.hpp"
#include "model/view.hpp"

namespace {

using zenip::record::Codec;
using zenip::record::Enum;
using zenip::record::Field;
using zenip::record::Presence;
using zenip::record::Struct;
using zenip::record::Union;
using zenip::record::Written;

// Names the described types and writes each declaration once, in the order first met.
class Writer {
 public:
  std::string type_of(const Codec& codec) {
    switch (codec.kind) {
      case Codec::Kind::boolean: return "boolean";
      case Codec::Kind::integer:
      case Codec::Kind::number: return "number";
      case Codec::Kind::string: return "string";
      case Codec::Kind::any: return json_value();
      case Codec::Kind::custom: throw std::runtime_error("a codec written by hand does not say what it holds");
      case Codec::Kind::held: return type_of(*codec.inner());
      case Codec::Kind::optional: return type_of(*codec.inner()) + " | null";
      case Codec::Kind::list: return "(" + type_of(*codec.inner()) + ")[]";
      case Codec::Kind::map: return "Record<string, " + type_of(*codec.inner()) + ">";
      case Codec::Kind::pair: return "[" + type_of(*codec.inner()) + ", " + type_of(*codec.second()) + "]";
      case Codec::Kind::enumeration: return enumeration(*codec.enumeration());
      case Codec::Kind::record: return record(*codec.record());
      case Codec::Kind::variant: return variant(*codec.tagged_union());
    }
    throw std::runtime_error("a codec of no known kind");
  }

  // Any JSON value, declared once.
  std::string json_value() {
    declarations_["JsonValue"] =
        "export type JsonValue = null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };\n";
    taken_.insert("JsonValue");
    return "JsonValue";
  }

 private:
  // The name of a descriptor: its own, "::" as "_", numbered when another took it.
  std::string name_of(const void* descriptor, const std::string& own) {
    if (auto found = names_.find(descriptor); found != names_.end()) return found->second;
    std::string name;
    for (std::size_t i = 0; i < own.size(); ++i) {
      if (own.compare(i, 2, "::") == 0) {
        name += '_';
        ++i;
      } else {
        name += own[i];
      }
    }
    std::string unique = name;
    for (int n = 2; taken_.contains(unique); ++n) unique = name + "_" + std::to_string(n);
    taken_.insert(unique);
    names_.emplace(descriptor, unique);
    return unique;
  }

  std::string enumeration(const Enum& e) {
    bool fresh = !names_.contains(&e);
    std::string name = name_of(&e, e.name);
    if (fresh) {
      std::string spellings;
      for (auto spelling : e.spellings) spellings += (spellings.empty() ? "\"" : " | \"") + std::string(spelling) + "\"";
      declarations_[name] = "export type " + name + " = " + (spellings.empty() ? "never" : spellings) + ";\n";
    }
    return name;
  }

  // A key as TypeScript writes it: bare when it is an identifier, else quoted.
  static std::string key_text(std::string_view key) {
    bool bare = !key.empty() && !std::isdigit(static_cast<unsigned char>(key.front()));
    for (char c : key) bare = bare && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$');
    return bare ? std::string(key) : "\"" + std::string(key) + "\"";
  }

  static bool may_be_absent(const Field& field) {
    return field.presence != Presence::required || field.written != Written::always;
  }

  std::string members(const Struct& s, std::vector<std::string>& flattened) {
    std::string body;
    for (const Field& field : s.fields) {
      if (field.presence == Presence::flatten) {
        flattened.push_back(type_of(*field.codec));
        continue;
      }
      const std::string type = type_of(*field.codec);
      // A key left out may also be undefined: the pages' JSON writer leaves such a key
      // out, as the record reads an absent one.
      body += "  " + key_text(field.key) + (may_be_absent(field) ? "?: " + type + " | undefined" : ": " + type) + ";\n";
    }
    return body;
  }

  std::string record(const Struct& s) {
    bool fresh = !names_.contains(&s);
    std::string name = name_of(&s, s.name);
    if (fresh) {
      declarations_[name] = "";  // taken before its members, which may name it again
      std::vector<std::string> flattened;
      std::string body = members(s, flattened);
      std::string text;
      if (flattened.empty()) {
        text = "export interface " + name + " {\n" + body + "}\n";
      } else {
        text = "export type " + name + " = {\n" + body + "}";
        for (const auto& part : flattened) text += " & (" + part + ")";
        text += ";\n";
      }
      declarations_[name] = text;
    }
    return name;
  }

  std::string variant(const Union& u) {
    bool fresh = !names_.contains(&u);
    std::string name = name_of(&u, u.name);
    if (fresh) {
      declarations_[name] = "";
      std::string forms;
      for (std::size_t i = 0; i < u.alternatives.size(); ++i) {
        std::string form = "(" + type_of(*u.alternatives[i]) + ")";
        if (!u.untagged()) form = "({ " + key_text(u.tag) + ": \"" + std::string(u.tags.at(i)) + "\" } & " + form + ")";
        forms += (forms.empty() ? "" : "\n  | ") + form;
      }
      declarations_[name] = "export type " + name + " =\n  | " + (forms.empty() ? "never" : forms) + ";\n";
    }
    return name;
  }

 public:
  std::string file(const std::string& method_map) {
    std::string text =
        "// Made by the build from the records' own descriptions (tools/web_types.cpp): not edited by hand.\n"
        "/* eslint-disable */\n\n";
    for (const auto& [name, declaration] : declarations_) text += declaration + "\n";
    return text + method_map;
  }

 private:
  std::map<const void*, std::string> names_;
  std::set<std::string> taken_;
  std::map<std::string, std::string> declarations_;  // by name: a stable order
};

std::string method_map(Writer& writer) {
  std::string map = "// Each method's parameter and result types, by its name on the wire.\nexport interface Methods {\n";
  for (const auto* method : zenip::methods::all_methods()) {
    const Codec* params = method->params();
    const Codec* result = method->result();
    const Codec* also = method->also_reads();
    std::string params_type = params != nullptr ? writer.type_of(*params) : "Record<string, never>";
    if (also != nullptr) params_type = writer.type_of(*also) + " & " + params_type;
    map += "  \"" + std::string(method->name) + "\": { params: " + params_type +
           "; result: " + (result != nullptr ? writer.type_of(*result) : writer.json_value()) + " };\n";
  }
  return map + "}\n";
}

// Records the pages read from inside a plugin's data, which no method names as such.
void plugin_data(Writer& writer) {
  writer.type_of(zenip::record::codec_of<zenip::model::ViewData>());
  writer.type_of(zenip::record::codec_of<zenip::model::PullBlockData>());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zenip_web_types OUTPUT.ts\n");
    return 2;
  }
  try {
    Writer writer;
    std::string map = method_map(writer);
    plugin_data(writer);
    std::string text = writer.file(map);
    const std::filesystem::path out = argv[1];
    if (zenip::fs::read_file_if_exists(out) == text) return 0;
    std::filesystem::create_directories(out.parent_path());
    zenip::fs::write_file_atomic(out, text);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zenip_web_types: %s\n", error.what());
    return 1;
  }
}
