// Shell completion scripts written from the command tree: the model shared by all shells,
// and the bash and zsh scripts. Every script walks the words typed so far to find the
// command being completed, skipping the values of options that take one.
#include "cli/completion.hpp"

#include "cli/cli.hpp"

namespace zenip::cli::completion {
namespace {

// The braces fill OptionEntry by position, so their order must follow its fields. Help is cut to
// one line because the scripts write each description within a single line.
OptionEntry entry_of(const ArgDef& arg) {
  OptionEntry entry{arg.long_name, arg.short_name, first_line(arg.help), !arg.flag(), arg.kind == ValueKind::Path, {}};
  for (const PossibleValue& value : arg.choices) entry.choices.push_back(value.name);
  return entry;
}

// `path` runs from the root to the command itself and must not be empty. Each call stores one
// entry and then recurses, which gives the order parents first.
void add_commands(const CommandPath& path, std::vector<CommandEntry>& out) {
  const CommandDef& def = *path.back();
  CommandEntry entry;
  entry.def = &def;
  for (const CommandDef* cmd : path) {
    entry.names.push_back(cmd->name);
    // Joins the names with two underscores, so the path zenip, page, show gives
    // "zenip__page__show". The scripts compare against this key and build the same form while
    // walking, so the separator has to match there.
    entry.key += (entry.key.empty() ? "" : "__") + cmd->name;
  }
  for (const ArgDef* arg : visible_args(path)) {
    if (!arg->positional()) {
      entry.options.push_back(entry_of(*arg));
      continue;
    }
    // The choices of all positional arguments go into one list. Which argument a word belongs to
    // is not kept, so the scripts offer them all at any position.
    for (const PossibleValue& value : arg->choices) entry.positional_choices.push_back(value.name);
    entry.positional_path = entry.positional_path || arg->kind == ValueKind::Path;
  }
  // Help and version are added by hand, to every command and to the root alone. They take no
  // value, so the walks never skip a word after them.
  entry.options.push_back({"help", 'h', "Print help", false, false, {}});
  if (path.size() == 1) entry.options.push_back({"version", 'V', "Print version", false, false, {}});
  for (const CommandDef& sub : def.subcommands) {
    // Leaving a hidden command out of this list also leaves out everything below it, as the
    // recursion follows the same list.
    if (!sub.hidden) entry.subcommands.push_back(&sub);
  }
  out.push_back(std::move(entry));
  // `entry` has been moved from by now, so the list is read from the stored element.
  for (const CommandDef* sub : out.back().subcommands) {
    CommandPath child = path;
    child.push_back(sub);
    add_commands(child, out);
  }
}

// "key,-s|key,--session": the spellings of an option, as a case pattern of `key`.
std::string case_pattern(const std::string& key, const OptionEntry& option) {
  std::vector<std::string> patterns;
  for (const std::string& spelling : spellings_of(option)) patterns.push_back(key + "," + spelling);
  return join(patterns, "|");
}

std::string spellings(const OptionEntry& option, const char* separator) { return join(spellings_of(option), separator); }


// The walk over the words typed so far, shared by bash and zsh: subcommands move down
// the tree, options that take a value skip it.
std::string walk_cases(const std::vector<CommandEntry>& commands, const char* skip) {
  // Writes one case per step, keyed by the current command and the word: at "zenip" the word
  // "page" matches `zenip,page` and sets cmd to `zenip__page`. A word that matches no case leaves
  // cmd as it is.
  std::string out;
  for (const CommandEntry& cmd : commands) {
    for (const CommandDef* sub : cmd.subcommands) {
      out += "            " + cmd.key + "," + sub->name + ") cmd=\"" + cmd.key + "__" + sub->name + "\" ;;\n";
    }
    for (const OptionEntry& option : cmd.options) {
      // `skip` is the shell's own statement to advance the index once. The loop advances it again,
      // so an option at word 2 leads on to word 4 and its value at 3 is not taken for a
      // subcommand.
      if (option.takes_value) out += "            " + case_pattern(cmd.key, option) + ") " + skip + " ;;\n";
    }
  }
  return out;
}

// A quote cannot be escaped inside single quotes in zsh, so the string is closed, an escaped quote
// added and the string reopened: it's becomes 'it'\''s'.
std::string single_quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

// A short name of 0 means there is none. An option with neither name gives an empty list.
std::vector<std::string> spellings_of(const OptionEntry& option) {
  std::vector<std::string> out;
  if (option.short_name != 0) out.push_back(std::string("-") + option.short_name);
  if (!option.long_name.empty()) out.push_back("--" + option.long_name);
  return out;
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// The separator depends on whether the result so far is empty, so empty words at the front leave
// no separator: "" and "a" give "a".
std::string join(const std::vector<std::string>& words, const char* separator) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : separator) + w;
  return out;
}

// The entries point into `root`, so the tree must outlive them and must not be changed while they
// are in use.
std::vector<CommandEntry> commands_of(const CommandDef& root) {
  std::vector<CommandEntry> out;
  add_commands({&root}, out);
  return out;
}

// The walk stops before COMP_CWORD, so the word still being typed does not move cmd. After it
// comes one case per command, which sets the words to offer and deals with a value expected after
// `prev`.
std::string bash_script(const std::vector<CommandEntry>& commands) {
  std::string out =
      "_zenip() {\n"
      "    local i cur prev cmd opts names\n"
      "    COMPREPLY=()\n"
      "    cur=\"${COMP_WORDS[COMP_CWORD]}\"\n"
      "    prev=\"\"\n"
      "    if [[ ${COMP_CWORD} -gt 0 ]]; then prev=\"${COMP_WORDS[COMP_CWORD-1]}\"; fi\n"
      "    cmd=\"zenip\"\n"
      "    i=1\n"
      "    while [[ ${i} -lt ${COMP_CWORD} ]]; do\n"
      "        case \"${cmd},${COMP_WORDS[i]}\" in\n" +
      walk_cases(commands, "i=$((i + 1))") +
      "        esac\n"
      "        i=$((i + 1))\n"
      "    done\n"
      "    case \"${cmd}\" in\n";
  for (const CommandEntry& cmd : commands) {
    std::vector<std::string> opts, names = cmd.positional_choices;
    for (const OptionEntry& option : cmd.options) opts.push_back(spellings(option, " "));
    for (const CommandDef* sub : cmd.subcommands) names.push_back(sub->name);
    out += "        " + cmd.key + ")\n";
    out += "            opts=\"" + join(opts) + "\"\n";
    out += "            names=\"" + join(names) + "\"\n";
    out += "            case \"${prev}\" in\n";
    for (const OptionEntry& option : cmd.options) {
      if (!option.takes_value) continue;
      // Fixed choices come before file names. An option with neither gives an empty reply, and the
      // early return keeps subcommand names from being offered as its value.
      std::string reply = !option.choices.empty() ? "COMPREPLY=($(compgen -W \"" + join(option.choices) +
                                                        "\" -- \"${cur}\")); "
                          : option.path_value ? "COMPREPLY=($(compgen -f -- \"${cur}\")); "
                                              : "";
      out += "                " + spellings(option, "|") + ") " + reply + "return 0 ;;\n";
    }
    out += "            esac\n            ;;\n";
  }
  // Only options are offered once the word starts with a dash, otherwise only names. When nothing
  // matches, the two -o settings hand over to the default completion of bash, which also serves
  // path arguments without a case of their own here.
  out +=
      "    esac\n"
      "    if [[ \"${cur}\" == -* ]]; then\n"
      "        COMPREPLY=($(compgen -W \"${opts}\" -- \"${cur}\"))\n"
      "    else\n"
      "        COMPREPLY=($(compgen -W \"${names}\" -- \"${cur}\"))\n"
      "    fi\n"
      "    return 0\n"
      "}\n"
      "\n"
      "complete -F _zenip -o bashdefault -o default zenip\n";
  return out;
}

// zsh counts words from 1 and the first is the program, so the walk starts at 2 and ends before
// CURRENT, the word being typed.
std::string zsh_script(const std::vector<CommandEntry>& commands) {
  std::string out =
      "#compdef zenip\n"
      "\n"
      "_zenip() {\n"
      "    local cmd=\"zenip\" i=2\n"
      "    while (( i < CURRENT )); do\n"
      "        case \"${cmd},${words[i]}\" in\n" +
      walk_cases(commands, "(( i++ ))") +
      "        esac\n"
      "        (( i++ ))\n"
      "    done\n"
      "    local prev=\"${words[CURRENT-1]}\" files=0\n"
      "    local -a subcommands options values\n"
      "    case \"${cmd}\" in\n";
  for (const CommandEntry& cmd : commands) {
    out += "        " + cmd.key + ")\n";
    out += "            case \"${prev}\" in\n";
    for (const OptionEntry& option : cmd.options) {
      if (!option.takes_value) continue;
      // `values` is filled and offered at once here, since the case returns before the positional
      // words are assigned to it further down.
      std::string action = !option.choices.empty() ? "values=(" + join(option.choices) + "); compadd -a values; "
                           : option.path_value     ? "_files; "
                                                   : "";
      out += "                " + spellings(option, "|") + ") " + action + "return ;;\n";
    }
    out += "            esac\n";
    out += "            subcommands=(";
    for (const CommandDef* sub : cmd.subcommands) out += "\n                " + single_quoted(sub->name + ":" + first_line(sub->about));
    out += ")\n            options=(";
    for (const OptionEntry& option : cmd.options) {
      for (const std::string& spelling : spellings_of(option)) {
        // _describe splits each entry at the colon into word and description, as in `-h:Print
        // help`, so every spelling needs an entry of its own.
        out += "\n                " + single_quoted(spelling + ":" + option.help);
      }
    }
    out += ")\n            values=(" + join(cmd.positional_choices) + ")\n";
    out += cmd.positional_path ? "            files=1\n            ;;\n" : "            files=0\n            ;;\n";
  }
  // The tests on array size skip groups that have nothing to offer. The ending serves both ways of
  // loading: autoloaded, the file runs as the function _zenip and must call the new definition
  // itself; sourced, it only registers it through compdef.
  out +=
      "    esac\n"
      "    if [[ \"${words[CURRENT]}\" == -* ]]; then\n"
      "        _describe -t options 'option' options\n"
      "        return\n"
      "    fi\n"
      "    (( ${#subcommands} )) && _describe -t commands 'command' subcommands\n"
      "    (( ${#values} )) && compadd -a values\n"
      "    (( files )) && _files\n"
      "    return 0\n"
      "}\n"
      "\n"
      "if [ \"$funcstack[1]\" = \"_zenip\" ]; then\n"
      "    _zenip \"$@\"\n"
      "else\n"
      "    compdef _zenip zenip\n"
      "fi\n";
  return out;
}

}  // namespace zenip::cli::completion

namespace zenip::cli {

// The entries live only for this call, and the script returned is plain text that holds nothing of
// the tree.
std::string completion_script(const CommandDef& root, Shell shell) {
  auto commands = completion::commands_of(root);
  switch (shell) {
    case Shell::Bash:
      return completion::bash_script(commands);
    case Shell::Elvish:
      return completion::elvish_script(commands);
    case Shell::Fish:
      return completion::fish_script(commands);
    case Shell::Powershell:
      return completion::powershell_script(commands);
    case Shell::Zsh:
      return completion::zsh_script(commands);
  }
  // Reached only with a value outside the cases above; the result is then an empty script.
  return {};
}

}  // namespace zenip::cli
