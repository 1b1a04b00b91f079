/*
 * Builds command definitions and hands out the values parsed for them. The Arg builders each fill
 * one ArgDef, and command and family gather these into a tree of CommandDef. After parsing, the
 * take functions move values out of a Matches by the same ids, so an id must be spelled alike on
 * both sides. Taking removes the value, so each id can be taken once. A missing value throws
 * UsageError, while a value that does not fit its definition throws std::logic_error.
 */
#include "cli/tree.hpp"

#include <algorithm>
#include <cstdlib>

#include "core/text.hpp"

namespace zenip::cli {
namespace {

// Turns the id `include_closed` into the long name `include-closed`. The values are still looked
// up under the id.
std::string kebab(const std::string& id) {
  std::string out = id;
  std::replace(out.begin(), out.end(), '_', '-');
  return out;
}

const std::vector<std::string>* find_values(const Matches& m, const std::string& id) {
  auto it = m.values.find(id);
  return it == m.values.end() ? nullptr : &it->second;
}

[[noreturn]] void missing_required(const std::string& id) {
  throw UsageError("the following required argument was not provided: " + id);
}

}  // namespace

// Looks at this command's own arguments, not at those of its subcommands. The pointer leads into
// `args` and is good only until that list changes.
const ArgDef* CommandDef::find_arg(std::string_view wanted) const {
  for (const ArgDef& arg : args) {
    if (arg.id == wanted) return &arg;
  }
  return nullptr;
}

Arg Arg::positional(std::string id) {
  Arg a;
  // Has to come before the id is moved away on the next line. The id `query` gives the value name
  // `QUERY`.
  a.def_.value_name = text::ascii_uppered(id);
  a.def_.id = std::move(id);
  return a;
}

// An option is a positional argument with a long name added, and a flag is an option with its kind
// changed. A later long_name call replaces the name derived here.
Arg Arg::option(std::string id) {
  Arg a = positional(std::move(id));
  a.def_.long_name = kebab(a.def_.id);
  return a;
}

Arg Arg::flag(std::string id) {
  Arg a = option(std::move(id));
  a.def_.kind = ValueKind::Flag;
  return a;
}

Arg& Arg::help(std::string text) { return def_.help = std::move(text), *this; }
Arg& Arg::required() { return def_.required = true, *this; }
Arg& Arg::multiple() { return def_.multiple = true, *this; }
// Also makes the argument multiple, so callers need not say both.
Arg& Arg::trailing() { return def_.trailing = def_.multiple = true, *this; }
Arg& Arg::short_name(char letter) { return def_.short_name = letter, *this; }
Arg& Arg::long_name(std::string name) { return def_.long_name = std::move(name), *this; }
Arg& Arg::value_name(std::string name) { return def_.value_name = std::move(name), *this; }
Arg& Arg::kind(ValueKind kind) { return def_.kind = kind, *this; }
Arg& Arg::default_value(std::string text) { return def_.default_value = std::move(text), *this; }
Arg& Arg::conflicts_with(std::vector<std::string> ids) { return def_.conflicts = std::move(ids), *this; }
Arg& Arg::required_unless(std::string id) { return def_.required_unless = std::move(id), *this; }
Arg& Arg::hidden() { return def_.hidden = true, *this; }
Arg& Arg::global() { return def_.global = true, *this; }
Arg& Arg::requires_args(std::vector<std::string> ids) { return def_.requires_ids = std::move(ids), *this; }
Arg& Arg::last() { return def_.last = true, *this; }
Arg& Arg::delimiter(char separator) { return def_.delimiter = separator, *this; }

Arg& Arg::env(std::string variable) {
  // The environment is read while the definition is built, so a later change of the variable has
  // no effect on it. A variable set to an empty text still counts as a value.
  if (const char* value = std::getenv(variable.c_str())) def_.env_value = value;
  def_.env = std::move(variable);
  return *this;
}

// Sets the kind as well, so a later call of kind would undo that. Names are added to those already
// there.
Arg& Arg::choices(std::vector<std::string> names) {
  def_.kind = ValueKind::Choice;
  for (std::string& name : names) def_.choices.push_back({std::move(name), ""});
  return *this;
}

CommandDef command(std::string name, std::string about, std::vector<ArgDef> args) {
  CommandDef def;
  def.name = std::move(name);
  def.about = std::move(about);
  def.args = std::move(args);
  return def;
}

CommandDef family(std::string name, std::string about, std::vector<CommandDef> subcommands) {
  CommandDef def = command(std::move(name), std::move(about));
  // Makes the definition demand a subcommand, which take_subcommand relies on when it reads the
  // matches.
  def.subcommand_required = true;
  def.subcommands = std::move(subcommands);
  return def;
}

std::string take_text(Matches& m, const std::string& id) {
  auto value = take_optional(m, id);
  if (!value) missing_required(id);
  return std::move(*value);
}

// Gives the first value and drops any others with the entry, so a multiple argument needs
// take_list instead.
std::optional<std::string> take_optional(Matches& m, const std::string& id) {
  auto it = m.values.find(id);
  if (it == m.values.end() || it->second.empty()) return std::nullopt;
  // The text is moved out before the entry is erased, as erasing destroys it.
  std::string value = std::move(it->second.front());
  m.values.erase(it);
  return value;
}

// An absent id gives an empty list and no error, even for a required argument.
std::vector<std::string> take_list(Matches& m, const std::string& id) {
  auto node = m.values.extract(id);
  if (!node) return {};
  return std::move(node.mapped());
}

std::filesystem::path take_path(Matches& m, const std::string& id) { return take_text(m, id); }

std::optional<std::filesystem::path> take_optional_path(Matches& m, const std::string& id) {
  auto value = take_optional(m, id);
  if (!value) return std::nullopt;
  return std::filesystem::path(std::move(*value));
}

// An absent flag is an error, not false: the matches must hold "true" or "false" for it. Both
// checks only look, and take_text at the end removes the value.
bool take_flag(Matches& m, const std::string& id) {
  const auto* values = find_values(m, id);
  if (values == nullptr || values->empty()) missing_required(id);
  if (values->front() != "true" && values->front() != "false") mismatched_definition(id);
  return take_text(m, id) == "true";
}

std::uint64_t take_u64(Matches& m, const std::string& id) {
  auto value = parse_u64(take_text(m, id));
  // A text that is no number is reported as a fault of the program, since the argument's kind
  // should have kept it out.
  if (!value) mismatched_definition(id);
  return *value;
}

std::optional<std::uint64_t> take_optional_u64(Matches& m, const std::string& id) {
  // Only an id that is wholly absent gives nullopt. One with an empty list goes on to take_u64 and
  // throws.
  if (find_values(m, id) == nullptr) return std::nullopt;
  return take_u64(m, id);
}

double take_f64(Matches& m, const std::string& id) {
  auto value = parse_f64(take_text(m, id));
  if (!value) mismatched_definition(id);
  return *value;
}

Matches take_subcommand(Matches& m) {
  if (!m.subcommand) throw UsageError("a subcommand is required but one was not provided");
  Matches sub = std::move(*m.subcommand);
  // Cleared after the move, so a second call throws instead of returning emptied matches.
  m.subcommand.reset();
  return sub;
}

void unknown_subcommand(const std::string& name) {
  throw UsageError("the subcommand '" + name + "' wasn't recognized");
}

void mismatched_definition(const std::string& id) {
  // The definition and the parse disagree about an argument: a fault, not a usage error.
  throw std::logic_error("the command line definition and its parse disagree about `" + id + "`");
}

}  // namespace zenip::cli
