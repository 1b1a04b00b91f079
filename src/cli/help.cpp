/*
 * Turns a path of commands, root first, into usage lines, help pages and usage errors as plain
 * text. render_help collects the visible arguments, makes each a row of a left column and a help
 * text, and hands the rows to write_section, which picks the compact or the spread-out layout.
 * render_usage serves both help and errors, so the two show the same line. No state is kept
 * between calls, but rows and argument lists point into the command tree, which must outlive them.
 * A path must hold at least one command, because its last entry is read without a check.
 */
#include "cli/help.hpp"

#include <algorithm>

namespace zenip::cli {
namespace {

// A line of the long layout, where help text starts in column 11.
void indented(std::string& out, std::string_view text) {
  out.append(10, ' ');
  out += text;
  out += '\n';
}

// One entry of a section. `arg` stays null for subcommands and for the built-in `-h` and `-V`,
// which have no default, environment or value notes to show.
struct Row {
  std::string left;
  std::string help;
  const ArgDef* arg = nullptr;
};

bool has_value_help(const ArgDef& arg) {
  return std::any_of(arg.choices.begin(), arg.choices.end(), [](const PossibleValue& v) { return !v.help.empty(); });
}

std::string choice_names(const ArgDef& arg) {
  std::string out;
  for (const PossibleValue& v : arg.choices) out += (out.empty() ? "" : ", ") + v.name;
  return out;
}

// An argument that is required only unless another is given may be left out, so it is shown in
// square brackets like an optional one.
std::string positional_display(const ArgDef& arg) {
  bool shown_required = arg.required && arg.required_unless.empty();
  std::string name = shown_required ? "<" + arg.value_name + ">" : "[" + arg.value_name + "]";
  return arg.multiple ? name + "..." : name;
}

// Four spaces stand in for a missing short name, as wide as `-a, `, so the long names line up:
// `-a, --agent <AGENT>` above `    --force`.
std::string option_left(const ArgDef& arg) {
  std::string left = arg.short_name != 0 ? std::string("-") + arg.short_name + ", " : "    ";
  if (!arg.long_name.empty()) {
    left += "--" + arg.long_name;
  } else {
    // With no long name to follow, the trailing comma and space go: `-a, ` becomes `-a`.
    left.resize(left.size() - 2);
  }
  if (!arg.flag()) left += " <" + arg.value_name + ">";
  return left;
}

// The bracketed notes after a help text: environment fallback, default, possible values.
std::vector<std::string> bracket_notes(const ArgDef& arg, bool list_choices) {
  std::vector<std::string> notes;
  if (!arg.env.empty()) notes.push_back("[env: " + arg.env + "=" + arg.env_value.value_or("") + "]");
  if (arg.default_value) notes.push_back("[default: " + *arg.default_value + "]");
  // Left out when the caller lists the values one to a line instead, so they do not appear twice.
  if (list_choices && !arg.choices.empty()) notes.push_back("[possible values: " + choice_names(arg) + "]");
  return notes;
}

std::string join_short(const std::string& help, const std::vector<std::string>& notes) {
  std::string out = help;
  for (const std::string& note : notes) out += (out.empty() ? "" : " ") + note;
  return out;
}

void write_short_rows(std::string& out, const std::vector<Row>& rows) {
  std::size_t width = 0;
  // The widest left column sets where all help texts start, two spaces after it. With a width of
  // 10, a row of 4 characters gets 10 - 4 + 2 = 8 spaces.
  for (const Row& row : rows) width = std::max(width, row.left.size());
  for (const Row& row : rows) {
    std::string help = row.arg != nullptr ? join_short(row.help, bracket_notes(*row.arg, true)) : row.help;
    out += "  " + row.left;
    // Rows without help get no padding, so no line ends in spaces.
    if (!help.empty()) out += std::string(width - row.left.size() + 2, ' ') + help;
    out += "\n";
  }
}

void write_possible_values(std::string& out, const ArgDef& arg) {
  std::size_t width = 0;
  for (const PossibleValue& v : arg.choices) width = std::max(width, v.name.size());
  indented(out, "Possible values:");
  for (const PossibleValue& v : arg.choices) {
    std::string line = "- " + v.name;
    // Padding goes after the colon to align the texts: for `on` and `auto` the width is 4, giving
    // 3 spaces after `on:` and 1 after `auto:`.
    if (!v.help.empty()) line += ":" + std::string(width - v.name.size() + 1, ' ') + v.help;
    indented(out, line);
  }
}

void write_long_rows(std::string& out, const std::vector<Row>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    out += "  " + row.left + "\n";
    const ArgDef* arg = row.arg;
    // One described value is enough to switch this argument from the bracketed note to the full
    // list.
    bool value_list = arg != nullptr && has_value_help(*arg);
    auto notes = arg != nullptr ? bracket_notes(*arg, !value_list) : std::vector<std::string>{};
    if (!row.help.empty()) indented(out, row.help);
    if (!notes.empty() || value_list) {
      if (!row.help.empty()) out += "\n";
      for (const std::string& note : notes) indented(out, note);
      if (value_list) write_possible_values(out, *arg);
    }
    if (i + 1 < rows.size()) out += "\n";
  }
}

void write_section(std::string& out, const char* title, const std::vector<Row>& rows, bool long_layout) {
  // A section without rows leaves out its title as well.
  if (rows.empty()) return;
  out += std::string("\n") + title + ":\n";
  if (long_layout) {
    write_long_rows(out, rows);
  } else {
    write_short_rows(out, rows);
  }
}

}  // namespace

std::vector<const ArgDef*> visible_args(const CommandPath& path) {
  std::vector<const ArgDef*> args;
  for (const ArgDef& arg : path.back()->args) {
    if (!arg.hidden) args.push_back(&arg);
  }
  // Stops before the last command, whose own arguments, global ones included, were added above and
  // would otherwise be listed twice.
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    for (const ArgDef& arg : path[i]->args) {
      if (arg.global && !arg.hidden) args.push_back(&arg);
    }
  }
  return args;
}

std::string arg_display(const ArgDef& arg) {
  // Always in angle brackets, even when optional, unlike positional_display, which marks that
  // difference in the usage line.
  if (arg.positional()) return "<" + arg.value_name + (arg.multiple ? ">..." : ">");
  std::string name = arg.long_name.empty() ? std::string("-") + arg.short_name : "--" + arg.long_name;
  return arg.flag() ? name : name + " <" + arg.value_name + ">";
}

std::string render_usage(const CommandPath& path) {
  std::string out;
  for (const CommandDef* cmd : path) out += (out.empty() ? "" : " ") + cmd->name;
  out += " [OPTIONS]";
  const CommandDef& cmd = *path.back();
  // Required options are spelled out because `[OPTIONS]` alone would suggest that all can be
  // omitted. Only the command's own are looked at, not global ones of its ancestors.
  for (const ArgDef& arg : cmd.args) {
    if (!arg.positional() && arg.required && !arg.hidden) out += " " + arg_display(arg);
  }
  for (const ArgDef& arg : cmd.args) {
    if (arg.positional() && !arg.hidden) out += std::string(arg.last ? " -- " : " ") + positional_display(arg);
  }
  if (!cmd.subcommands.empty()) out += cmd.subcommand_required ? " <COMMAND>" : " [COMMAND]";
  return out;
}

std::string render_help(const CommandPath& path, bool long_help) {
  const CommandDef& cmd = *path.back();
  auto args = visible_args(path);
  bool value_help = std::any_of(args.begin(), args.end(), [](const ArgDef* a) { return has_value_help(*a); });
  // Decides whether `-h` and `--help` point to each other; when both would print the same page,
  // the hint is dropped.
  bool long_differs = !cmd.long_about.empty() || value_help;
  // A long about text alone changes only the opening of the page; the spread-out layout needs an
  // argument with described values.
  bool long_layout = long_help && value_help;

  std::string out;
  const std::string& about = long_help && !cmd.long_about.empty() ? cmd.long_about : cmd.about;
  if (!about.empty()) out += about + "\n\n";
  out += "Usage: " + render_usage(path) + "\n";

  std::vector<Row> commands, positionals, options;
  for (const CommandDef& sub : cmd.subcommands) {
    if (!sub.hidden) commands.push_back({sub.name, sub.about, nullptr});
  }
  for (const ArgDef* arg : args) {
    (arg->positional() ? positionals : options).push_back({arg->positional() ? positional_display(*arg)
                                                                              : option_left(*arg),
                                                           arg->help, arg});
  }
  std::string help_text = "Print help";
  if (long_differs) help_text += long_help ? " (see a summary with '-h')" : " (see more with '--help')";
  options.push_back({"-h, --help", help_text, nullptr});
  // A path of one command is the root, the only page that lists the version option.
  if (path.size() == 1) options.push_back({"-V, --version", "Print version", nullptr});

  write_section(out, "Commands", commands, false);
  write_section(out, "Arguments", positionals, long_layout);
  write_section(out, "Options", options, long_layout);
  return out;
}

std::string render_usage_error(const CommandPath& path, const std::string& message) {
  return "error: " + message + "\n\nUsage: " + render_usage(path) + "\n\nFor more information, try '--help'.\n";
}

}  // namespace zenip::cli
