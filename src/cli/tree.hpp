#pragma once
// The command tree as data. Every command and argument of the command line is declared
// here once; the parser, the help pages and the shell completion scripts are all made
// from the same tree.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/values.hpp"

namespace zenip::cli {

// What an argument's value is read as. Numbers, enumerations and the comment forms are
// checked while the command line is matched, before any record is filled.
enum class ValueKind { Text, Path, Flag, U64, U16, U32, Usize, F64, Choice, Lines, Region, Duration, TimeStretch };

struct PossibleValue {
  std::string name;
  std::string help;
};

struct ArgDef {
  std::string id;          // snake case; also the record field's name
  std::string value_name;  // upper case
  std::string long_name;   // without the dashes; empty for a positional argument
  char short_name = 0;
  std::string help;
  ValueKind kind = ValueKind::Text;
  bool required = false;
  bool multiple = false;  // a repeatable option, or a positional taking every remaining word
  bool trailing = false;  // takes every word after it, hyphens included
  std::optional<std::string> default_value;
  std::string env;                       // environment variable read when the option is absent
  std::optional<std::string> env_value;  // its value when the tree was built
  std::vector<PossibleValue> choices;
  std::vector<std::string> conflicts;  // ids of arguments that may not be given with this one
  std::string required_unless;         // id of a flag whose presence lifts `required`
  bool hidden = false;
  bool global = false;  // accepted after any subcommand, at any depth; read at the root
  std::vector<std::string> requires_ids;  // ids of arguments that must be given with this one (one way)
  bool last = false;   // a positional that takes the words after `--`, and only those
  char delimiter = 0;  // splits every value at this character into several

  bool positional() const { return long_name.empty() && short_name == 0; }
  bool flag() const { return kind == ValueKind::Flag; }
};

struct CommandDef {
  std::string name;
  std::string about;
  std::string long_about;            // shown by `--help` in place of the about
  bool subcommand_required = false;  // requires a subcommand, and shows its help when given bare
  bool hidden = false;
  std::vector<ArgDef> args;
  std::vector<CommandDef> subcommands;
  // Once one of its own arguments is given, a word no longer names a subcommand, and a
  // subcommand takes only its own arguments.
  bool args_conflict_with_subcommands = false;

  const ArgDef* find_arg(std::string_view id) const;
};

// Declares one argument: `Arg::option("session").short_name('s').help("...")`.
class Arg {
 public:
  static Arg positional(std::string id);
  static Arg option(std::string id);
  static Arg flag(std::string id);

  Arg& help(std::string text);
  Arg& required();
  Arg& multiple();
  Arg& trailing();
  Arg& short_name(char letter);
  Arg& long_name(std::string name);
  Arg& value_name(std::string name);
  Arg& kind(ValueKind kind);
  Arg& default_value(std::string text);
  Arg& env(std::string variable);  // reads the variable now, while the tree is built
  Arg& conflicts_with(std::vector<std::string> ids);
  Arg& required_unless(std::string id);
  Arg& hidden();
  Arg& global();
  Arg& requires_args(std::vector<std::string> ids);
  Arg& last();
  Arg& delimiter(char separator);
  template <class E>
  Arg& choices() {
    def_.kind = ValueKind::Choice;
    for (const EnumValue& v : values_of<E>()) def_.choices.push_back({std::string(v.name), std::string(v.help)});
    return *this;
  }
  Arg& choices(std::vector<std::string> names);

  operator ArgDef() const { return def_; }  // NOLINT: declarations read as plain lists

 private:
  ArgDef def_;
};

// Options several families declare alike: `--session/-s NAME` and `--as NAME`.
inline ArgDef session_option() { return Arg::option("session").short_name('s'); }
inline ArgDef as_option() { return Arg::option("as_name").long_name("as"); }

// A command with its about text and arguments.
CommandDef command(std::string name, std::string about, std::vector<ArgDef> args = {});
// A command that requires one of its subcommands and shows its help when given bare.
CommandDef family(std::string name, std::string about, std::vector<CommandDef> subcommands = {});

// The matched command line: per command, the values of its arguments by id, in
// command-line order, and the chosen subcommand. A flag always has an entry ("true" or
// "false"); an argument with a default always has a value; other arguments not given
// have no entry.
struct Matches {
  std::string name;
  std::map<std::string, std::vector<std::string>> values;
  std::unique_ptr<Matches> subcommand;
};

// A usage error of the parse steps. The entry shows it with the usage and exits 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The parse steps take values out of the matches by id. They fail only with the three
// usage errors of the command line (a missing subcommand, an unknown subcommand, a
// missing required argument).
std::string take_text(Matches& m, const std::string& id);
std::optional<std::string> take_optional(Matches& m, const std::string& id);
std::vector<std::string> take_list(Matches& m, const std::string& id);
std::filesystem::path take_path(Matches& m, const std::string& id);
std::optional<std::filesystem::path> take_optional_path(Matches& m, const std::string& id);
bool take_flag(Matches& m, const std::string& id);
std::uint64_t take_u64(Matches& m, const std::string& id);
std::optional<std::uint64_t> take_optional_u64(Matches& m, const std::string& id);
double take_f64(Matches& m, const std::string& id);

// The chosen subcommand, moved out of `m`; fails when there is none.
Matches take_subcommand(Matches& m);
[[noreturn]] void unknown_subcommand(const std::string& name);

// A value that the matcher has already checked; a failure here is a fault of the program.
[[noreturn]] void mismatched_definition(const std::string& id);

template <class E>
E to_enum(const std::string& id, const std::string& word) {
  auto value = enum_from_name<E>(word);
  if (!value) mismatched_definition(id);
  return *value;
}

template <class E>
E take_enum(Matches& m, const std::string& id) {
  return to_enum<E>(id, take_text(m, id));
}

template <class E>
std::optional<E> take_optional_enum(Matches& m, const std::string& id) {
  auto word = take_optional(m, id);
  if (!word) return std::nullopt;
  return to_enum<E>(id, *word);
}

}  // namespace zenip::cli
