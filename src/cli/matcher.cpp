// The bridge to the argument parser (CLI11): the tree is compiled into its commands and
// options, the arguments are matched, and its state is read back into `Matches`. Value
// checks, environment fallbacks, defaults and the wording of the errors are our own, so
// that they follow the tree rather than the parser's defaults.
#include "cli/matcher.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <map>
#include <set>

#include "cli/help.hpp"
#include "cli/time_stretch.hpp"
#include "core/duration.hpp"
#include "core/build_info.hpp"
#include "core/text.hpp"

namespace zenip::cli {
namespace {

struct Node {
  const CommandDef* def = nullptr;
  CLI::App* app = nullptr;
  const Node* parent = nullptr;
  std::vector<std::pair<const ArgDef*, CLI::Option*>> options;  // trailing words are read apart
  bool trailing = false;
  bool subcommands_off = false;  // its own arguments were given: its subcommand names are plain words
};

// A command that requires a subcommand was given nothing at all: it answers with its help.
struct BareCommand {
  const CLI::App* app;
};

// A usage error found while reading the matches, with the command it belongs to.
struct Failure {
  const Node* node;
  std::string message;
};

std::string invalid_value(const ArgDef& arg, const std::string& value, const std::string& reason) {
  return "invalid value '" + value + "' for '" + arg_display(arg) + "': " + reason;
}

// Why `value` is refused for `arg`, or nothing when it is fine.
std::optional<std::string> check_value(const ArgDef& arg, const std::string& value) {
  auto reason = [&](const auto& parsed) -> std::optional<std::string> {
    if (parsed) return std::nullopt;
    return invalid_value(arg, value, parsed.error());
  };
  if (arg.kind != ValueKind::Path && !text::is_valid_utf8(value)) {
    return "invalid UTF-8 was detected in one or more arguments";
  }
  switch (arg.kind) {
    case ValueKind::Text:
    case ValueKind::Flag:
      return std::nullopt;
    case ValueKind::Path:
      if (value.empty()) return "a value is required for '" + arg_display(arg) + "' but none was supplied";
      return std::nullopt;
    case ValueKind::U64:
    case ValueKind::Usize:
      return reason(parse_u64(value));
    case ValueKind::U16:
      return reason(parse_u16(value));
    case ValueKind::U32:
      return reason(parse_u32(value));
    case ValueKind::Duration:
      return reason(parse_duration(value));
    case ValueKind::TimeStretch:
      return reason(parse_time_stretch(value));
    case ValueKind::F64:
      return reason(parse_f64(value));
    case ValueKind::Lines:
      return reason(parse_line_range(value));
    case ValueKind::Region:
      return reason(parse_region(value));
    case ValueKind::Choice: {
      auto known = std::any_of(arg.choices.begin(), arg.choices.end(), [&](const auto& c) { return c.name == value; });
      if (known) return std::nullopt;
      std::string names;
      for (const PossibleValue& c : arg.choices) names += (names.empty() ? "" : ", ") + c.name;
      return "invalid value '" + value + "' for '" + arg_display(arg) + "'\n  [possible values: " + names + "]";
    }
  }
  return std::nullopt;
}

// Every value split at the argument's delimiter, for an argument that has one.
std::vector<std::string> split_values(const ArgDef& arg, std::vector<std::string> values) {
  if (arg.delimiter == 0) return values;
  std::vector<std::string> pieces;
  for (const std::string& value : values) {
    std::size_t begin = 0;
    while (true) {
      std::size_t at = value.find(arg.delimiter, begin);
      pieces.push_back(value.substr(begin, at == std::string::npos ? std::string::npos : at - begin));
      if (at == std::string::npos) break;
      begin = at + 1;
    }
  }
  return pieces;
}

// How many words follow the first `--` of the command line.
std::size_t words_after_separator(const std::vector<std::string>& argv) {
  auto it = std::find(argv.begin() + (argv.empty() ? 0 : 1), argv.end(), "--");
  return it == argv.end() ? 0 : static_cast<std::size_t>(argv.end() - it - 1);
}

// The fewest values the parser is told a positional list takes (see add_arg).
constexpr int list_fewest_values = 1 << 20;

// The words for the parser: without the program name, last word first. `--name=` gives
// the option an empty value; the parser would take the next word for it instead.
std::vector<std::string> parser_args(const std::vector<std::string>& argv) {
  std::vector<std::string> words;
  bool separated = false;
  for (std::size_t i = 1; i < argv.size(); ++i) {
    const std::string& word = argv[i];
    separated = separated || word == "--";
    bool empty_value = !separated && word.size() > 3 && word.starts_with("--") && word.find('=') == word.size() - 1;
    words.push_back(empty_value ? word.substr(0, word.size() - 1) : word);
    if (empty_value) words.emplace_back();
  }
  return {words.rbegin(), words.rend()};
}

// A word like `-5` reaches a positional argument because the parser takes a dash and a
// digit for a value; like every other word that begins with a hyphen, it is a value only
// after `--`.
// `--flag=value` before any `--`: the parser lets `=true` through, but a flag takes no value.
bool value_attached(const std::vector<std::string>& argv, const ArgDef& flag) {
  auto separator = std::find(argv.begin() + (argv.empty() ? 0 : 1), argv.end(), "--");
  return std::any_of(argv.begin() + (argv.empty() ? 0 : 1), separator, [&](const std::string& word) {
    return !flag.long_name.empty() && word.starts_with("--" + flag.long_name + "=");
  });
}

bool taken_after_separator(const std::vector<std::string>& argv, const std::string& word) {
  auto separator = std::find(argv.begin() + (argv.empty() ? 0 : 1), argv.end(), "--");
  return separator != argv.end() && std::find(separator + 1, argv.end(), word) != argv.end();
}

std::string missing_list(const std::vector<const ArgDef*>& missing) {
  std::string out = "the following required arguments were not provided:";
  for (const ArgDef* arg : missing) out += "\n  " + arg_display(*arg);
  return out;
}

class Matcher {
 public:
  explicit Matcher(const CommandDef& root, std::set<const CommandDef*> subcommands_off = {})
      : root_(&root), subcommands_off_(std::move(subcommands_off)), app_("", root.name) {
    app_.set_help_flag("-h");
    app_.set_help_all_flag("--help");
    app_.set_version_flag("-V,--version", root.name + " " + std::string(build::version));
    for (const ArgDef& arg : root.args) {
      if (arg.global) globals_.push_back(&arg);
    }
    compile(root, app_, nullptr);
  }

  MatchOutcome run(const std::vector<std::string>& argv);

 private:
  void compile(const CommandDef& def, CLI::App& app, const Node* parent);
  void add_arg(Node& node, const ArgDef& arg);
  std::vector<const Node*> chain() const;
  CommandPath path_of(const Node* node) const;
  MatchOutcome usage_error(const Node* node, const std::string& message) const;
  MatchOutcome help(const Node* node, bool long_help, bool to_stderr, int code) const;
  std::pair<const Node*, std::string> describe(const CLI::ParseError& error) const;
  std::optional<std::pair<const Node*, std::string>> unexpected_word() const;
  const ArgDef* find_by_name(const Node* node, const std::string& name) const;
  Matches collect(const Node& node) const;
  std::vector<std::string> values_of(const Node& node, const ArgDef& arg, CLI::Option* option,
                                     std::vector<std::string>& words) const;
  void check_requires(const Node& node) const;
  std::optional<std::string> last_problem(const Node& node, const std::vector<std::string>& values) const;
  const CommandDef* subcommand_after_own_args() const;

  const CommandDef* root_;
  std::set<const CommandDef*> subcommands_off_;  // commands compiled without their subcommands
  std::vector<std::string> argv_;
  CLI::App app_;
  std::vector<const ArgDef*> globals_;
  std::map<const CLI::App*, std::unique_ptr<Node>> nodes_;
};

void Matcher::compile(const CommandDef& def, CLI::App& app, const Node* parent) {
  auto node = std::make_unique<Node>();
  node->def = &def;
  node->app = &app;
  node->parent = parent;
  app.require_subcommand(0, 1);
  if (def.subcommand_required) {
    app.require_subcommand(1);
    app.preparse_callback([&app](std::size_t remaining) {
      if (remaining == 0) throw BareCommand{&app};
    });
  }
  // With a trailing argument every positional argument is read from the words the parser
  // leaves over, in order.
  node->trailing = std::any_of(def.args.begin(), def.args.end(), [](const ArgDef& a) { return a.trailing; });
  for (const ArgDef& arg : def.args) {
    if (!(arg.positional() && node->trailing)) add_arg(*node, arg);
  }
  if (node->trailing) app.prefix_command(true);
  if (parent != nullptr) {
    for (const ArgDef* global : globals_) add_arg(*node, *global);
  }
  // Conflicts, once every option of the command exists.
  for (auto& [arg, option] : node->options) {
    for (const std::string& other : arg->conflicts) {
      auto it = std::find_if(node->options.begin(), node->options.end(), [&](auto& o) { return o.first->id == other; });
      if (it != node->options.end()) option->excludes(it->second);
    }
  }
  Node* raw = node.get();
  raw->subcommands_off = subcommands_off_.contains(&def);
  nodes_.emplace(&app, std::move(node));
  if (raw->subcommands_off) return;
  for (const CommandDef& sub : def.subcommands) compile(sub, *app.add_subcommand(sub.name, ""), raw);
}

void Matcher::add_arg(Node& node, const ArgDef& arg) {
  CLI::App& app = *node.app;
  CLI::Option* option = nullptr;
  if (arg.positional()) {
    // A prefix no option name can have keeps positional names apart from long names.
    option = app.add_option("@" + arg.id, "");
    option->expected(1, 1);
    if (arg.multiple) {
      // The parser hands `--` back to the parent command once a positional argument has
      // its fewest values; a list that never has them keeps `--` and the words after it
      // here. The count is checked by us, not by the parser.
      option->expected(list_fewest_values, -1)->allow_extra_args(true);
      option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    }
    if (arg.required && arg.required_unless.empty()) option->required();
  } else {
    std::string names;
    if (arg.short_name != 0) names = std::string("-") + arg.short_name;
    if (!arg.long_name.empty()) names += (names.empty() ? "--" : ",--") + arg.long_name;
    if (arg.flag()) {
      option = app.add_flag(names)->disable_flag_override();
    } else {
      option = app.add_option(names, "")->expected(1)->allow_extra_args(false);
    }
    option->multi_option_policy(arg.multiple ? CLI::MultiOptionPolicy::TakeAll : CLI::MultiOptionPolicy::Throw);
    if (arg.required && arg.required_unless.empty()) option->required();
  }
  node.options.emplace_back(&arg, option);
}

std::vector<const Node*> Matcher::chain() const {
  std::vector<const Node*> nodes{nodes_.at(&app_).get()};
  while (true) {
    auto chosen = nodes.back()->app->get_subcommands();
    if (chosen.empty()) break;
    nodes.push_back(nodes_.at(chosen.front()).get());
  }
  return nodes;
}

CommandPath Matcher::path_of(const Node* node) const {
  CommandPath path;
  for (; node != nullptr; node = node->parent) path.insert(path.begin(), node->def);
  return path;
}

MatchOutcome Matcher::usage_error(const Node* node, const std::string& message) const {
  return {std::nullopt, 2, render_usage_error(path_of(node), message), true};
}

MatchOutcome Matcher::help(const Node* node, bool long_help, bool to_stderr, int code) const {
  return {std::nullopt, code, render_help(path_of(node), long_help), to_stderr};
}

const ArgDef* Matcher::find_by_name(const Node* node, const std::string& name) const {
  for (const auto& [arg, option] : node->options) {
    std::string s = arg->short_name != 0 ? std::string(1, arg->short_name) : "";
    if (name == "--" + arg->long_name || name == arg->long_name || (!s.empty() && (name == "-" + s || name == s))) {
      if (!arg->positional()) return arg;
    }
  }
  return nullptr;
}

// A command whose own arguments exclude its subcommands, with one of them given.
bool own_args_exclude_subcommands(const Node& node) {
  if (!node.def->args_conflict_with_subcommands) return false;
  return std::any_of(node.options.begin(), node.options.end(),
                     [](const auto& o) { return !o.first->global && o.second->count() > 0; });
}

// A word no command took: an unknown option, an unknown subcommand or one too many values.
std::optional<std::pair<const Node*, std::string>> Matcher::unexpected_word() const {
  auto nodes = chain();
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    const Node* node = *it;
    if (node->trailing) continue;
    for (const std::string& word : node->app->remaining()) {
      if (word == "--") continue;
      bool option_like = word.size() > 1 && word.front() == '-';
      bool names_subcommand = !node->subcommands_off && !own_args_exclude_subcommands(*node);
      if (!option_like && !node->def->subcommands.empty() && names_subcommand) {
        return std::pair{node, "unrecognized subcommand '" + word + "'"};
      }
      return std::pair{node, "unexpected argument '" + word + "' found"};
    }
  }
  return std::nullopt;
}

// Whether the argument `id` of the command was given on the command line.
bool given(const Node& node, const std::string& id) {
  for (const auto& [arg, option] : node.options) {
    if (arg->id == id) return option->count() > 0;
  }
  return false;
}

std::pair<const Node*, std::string> Matcher::describe(const CLI::ParseError& error) const {
  // Words of a command meant for after `--` but given before it: the parser may have
  // stumbled over what followed them.
  for (const Node* node : chain()) {
    for (const auto& [arg, option] : node->options) {
      if (!arg->last || option->count() == 0) continue;
      if (auto problem = last_problem(*node, option->results())) return {node, *problem};
    }
  }
  if (auto word = unexpected_word()) return *word;
  auto nodes = chain();
  std::string what = error.what();
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    auto end = what.find(':');
    if (end == std::string::npos) end = what.find(" was given");
    std::string name = what.substr(0, end);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
      const ArgDef* arg = find_by_name(*it, name);
      if (arg == nullptr) continue;
      std::string shown = arg_display(*arg);
      if (what.find("At Most") != std::string::npos) return {*it, "the argument '" + shown + "' cannot be used multiple times"};
      if (what.find("flag override") != std::string::npos) return {*it, "unexpected value for '" + shown + "': it takes none"};
      return {*it, "a value is required for '" + shown + "' but none was supplied"};
    }
  }
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    const Node* node = *it;
    for (const auto& [arg, option] : node->options) {
      for (const std::string& other : arg->conflicts) {
        if (option->count() > 0 && given(*node, other)) {
          return {node, "the argument '" + arg_display(*arg) + "' cannot be used with '" +
                            arg_display(*node->def->find_arg(other)) + "'"};
        }
      }
    }
    std::vector<const ArgDef*> missing;
    for (const auto& [arg, option] : node->options) {
      if (option->get_required() && option->count() == 0) missing.push_back(arg);
    }
    if (!missing.empty()) return {node, missing_list(missing)};
    if (node->def->subcommand_required && node->app->get_subcommands().empty()) {
      std::string names;
      for (const CommandDef& sub : node->def->subcommands) {
        if (!sub.hidden) names += (names.empty() ? "" : ", ") + sub.name;
      }
      std::string called;
      for (const CommandDef* cmd : path_of(node)) called += (called.empty() ? "" : " ") + cmd->name;
      return {node, "'" + called + "' requires a subcommand but one was not provided\n  [subcommands: " + names + "]"};
    }
  }
  return {nodes.back(), what};
}

std::vector<std::string> Matcher::values_of(const Node& node, const ArgDef& arg, CLI::Option* option,
                                            std::vector<std::string>& words) const {
  std::vector<std::string> values;
  if (option != nullptr) {
    values = arg.flag() ? std::vector<std::string>{option->count() > 0 ? "true" : "false"} : option->results();
    if (arg.flag() && option->count() > 0 && value_attached(argv_, arg)) {
      throw Failure{&node, "unexpected value for '" + arg_display(arg) + "': it takes none"};
    }
    for (const std::string& value : values) {
      bool hyphen = arg.positional() && value.size() > 1 && value.front() == '-';
      if (hyphen && !taken_after_separator(argv_, value)) {
        throw Failure{&node, "unexpected argument '" + value + "' found"};
      }
    }
  } else if (!words.empty()) {
    std::size_t take = arg.multiple ? words.size() : 1;
    values.assign(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(take));
    words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(take));
  }
  values = split_values(arg, std::move(values));
  if (values.empty() && arg.env_value) values.push_back(*arg.env_value);
  if (values.empty() && arg.default_value) values.push_back(*arg.default_value);
  for (const std::string& value : values) {
    if (auto problem = check_value(arg, value)) throw Failure{&node, *problem};
  }
  return values;
}

Matches Matcher::collect(const Node& node) const {
  Matches m;
  m.name = node.def->name;
  std::vector<std::string> words = node.trailing ? node.app->remaining() : std::vector<std::string>{};
  // The trailing form takes every word as it is once the first has been taken; that first
  // word is an option the command does not have when it begins with a hyphen.
  if (!words.empty() && words.front().size() > 1 && words.front().front() == '-') {
    throw Failure{&node, "unexpected argument '" + words.front() + "' found"};
  }
  std::vector<const ArgDef*> missing;
  for (const ArgDef& arg : node.def->args) {
    auto it = std::find_if(node.options.begin(), node.options.end(), [&](auto& o) { return o.first == &arg; });
    CLI::Option* option = it == node.options.end() ? nullptr : it->second;
    auto values = values_of(node, arg, option, words);
    bool lifted = !arg.required_unless.empty() && node.def->find_arg(arg.required_unless) != nullptr &&
                  node.options.end() != std::find_if(node.options.begin(), node.options.end(), [&](auto& o) {
                    return o.first->id == arg.required_unless && o.second->count() > 0;
                  });
    if (auto problem = arg.last ? last_problem(node, values) : std::nullopt) throw Failure{&node, *problem};
    if (values.empty() && arg.required && !lifted) missing.push_back(&arg);
    if (!values.empty()) m.values[arg.id] = std::move(values);
  }
  if (!missing.empty()) throw Failure{&node, missing_list(missing)};
  check_requires(node);
  auto chosen = node.app->get_subcommands();
  if (!chosen.empty()) m.subcommand = std::make_unique<Matches>(collect(*nodes_.at(chosen.front())));
  return m;
}

// An argument given without one it requires (a one-way rule: the other may stand alone).
void Matcher::check_requires(const Node& node) const {
  std::vector<const ArgDef*> wanted;
  for (const auto& [arg, option] : node.options) {
    if (option->count() == 0) continue;
    for (const std::string& id : arg->requires_ids) {
      const ArgDef* other = node.def->find_arg(id);
      if (other != nullptr && !given(node, id) && std::find(wanted.begin(), wanted.end(), other) == wanted.end()) {
        wanted.push_back(other);
      }
    }
  }
  if (!wanted.empty()) throw Failure{&node, missing_list(wanted)};
}

// A positional that takes only the words after `--` holds exactly those. A word it got
// from before is unexpected; words after `--` that went to the positionals before it leave
// those unfilled, as every word after `--` belongs to it.
std::optional<std::string> Matcher::last_problem(const Node& node, const std::vector<std::string>& values) const {
  std::size_t after = words_after_separator(argv_);
  auto tail = argv_.end() - static_cast<std::ptrdiff_t>(std::min(after, values.size()));
  if (values.size() <= after && std::equal(values.begin(), values.end(), tail, argv_.end())) {
    if (values.size() == after) return std::nullopt;
    std::vector<const ArgDef*> unfilled;
    for (const ArgDef& arg : node.def->args) {
      if (arg.positional() && !arg.last && arg.required) unfilled.push_back(&arg);
    }
    return missing_list(unfilled);
  }
  return "unexpected argument '" + values.front() + "' found";
}

// A command whose own arguments exclude its subcommands, given an argument and then a
// subcommand's name: that name is a plain word, so the parse is done again without them.
const CommandDef* Matcher::subcommand_after_own_args() const {
  for (const Node* node : chain()) {
    if (!node->app->get_subcommands().empty() && own_args_exclude_subcommands(*node)) return node->def;
  }
  return nullptr;
}

MatchOutcome Matcher::run(const std::vector<std::string>& argv) {
  argv_ = argv;
  auto again_without_subcommands = [&](const CommandDef* def) {
    auto off = subcommands_off_;
    off.insert(def);
    return Matcher(*root_, std::move(off)).run(argv);
  };
  std::vector<std::string> args = parser_args(argv);
  try {
    app_.parse(args);
  } catch (const BareCommand& bare) {
    return help(nodes_.at(bare.app).get(), false, true, 2);
  } catch (const CLI::CallForHelp&) {
    return help(chain().back(), false, false, 0);
  } catch (const CLI::CallForAllHelp&) {
    return help(chain().back(), true, false, 0);
  } catch (const CLI::CallForVersion& version) {
    return {std::nullopt, 0, std::string(version.what()) + "\n", false};
  } catch (const CLI::ParseError& error) {
    if (const CommandDef* def = subcommand_after_own_args()) return again_without_subcommands(def);
    auto [node, message] = describe(error);
    return usage_error(node, message);
  }
  if (const CommandDef* def = subcommand_after_own_args()) return again_without_subcommands(def);
  try {
    Matches root = collect(*nodes_.at(&app_));
    for (const ArgDef* global : globals_) {
      bool given = false;
      for (const Node* node : chain()) {
        for (const auto& [arg, option] : node->options) given = given || (arg == global && option->count() > 0);
      }
      root.values[global->id] = {given ? "true" : "false"};
    }
    return {std::move(root), 0, "", false};
  } catch (const Failure& failure) {
    return usage_error(failure.node, failure.message);
  }
}

}  // namespace

MatchOutcome match_args(const CommandDef& root, const std::vector<std::string>& argv) {
  Matcher matcher(root);
  return matcher.run(argv);
}

}  // namespace zenip::cli
