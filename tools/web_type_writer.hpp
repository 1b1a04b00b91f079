#pragma once
// Names the types the records describe and writes each TypeScript declaration once, in
// a stable order: the one writer of the pages' generated types (tools/web_types.cpp
// writes records.ts from it, tools/web_events.cpp the events' union that names its
// declarations).
#include <cctype>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.hpp"

namespace zenip::web_types {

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

 public:
  // A record's keys as the lines of an interface's body; the types of the members it
  // flattens go to `flattened` (an event's envelope is written this way, its payload apart).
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

 private:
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

}  // namespace zenip::web_types
