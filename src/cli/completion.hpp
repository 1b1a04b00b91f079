#pragma once
// What the shell completion scripts are written from: every visible command of the tree
// with its options, subcommands and the words its arguments accept.
#include <string>
#include <vector>

#include "cli/help.hpp"
#include "cli/tree.hpp"

namespace zenip::cli::completion {

struct OptionEntry {
  std::string long_name;  // without dashes, may be empty
  char short_name = 0;
  std::string help;
  bool takes_value = false;
  bool path_value = false;
  std::vector<std::string> choices;
};

struct CommandEntry {
  std::string key;                 // "zenip__page__show": the command's place in the tree
  std::vector<std::string> names;  // "zenip", "page", "show"
  const CommandDef* def = nullptr;
  std::vector<OptionEntry> options;  // its own, the global ones, help and version
  std::vector<const CommandDef*> subcommands;
  std::vector<std::string> positional_choices;  // words its positional arguments accept
  bool positional_path = false;                 // a positional argument names a file
};

// Every command that is not hidden, the root first, parents before their children.
std::vector<CommandEntry> commands_of(const CommandDef& root);

// One line of help, for descriptions: the text up to its first line break.
std::string first_line(const std::string& text);

// How an option is written: "-s" then "--session", whichever it has.
std::vector<std::string> spellings_of(const OptionEntry& option);

// The words with `separator` between them.
std::string join(const std::vector<std::string>& words, const char* separator = " ");

std::string bash_script(const std::vector<CommandEntry>& commands);
std::string zsh_script(const std::vector<CommandEntry>& commands);
std::string fish_script(const std::vector<CommandEntry>& commands);
std::string elvish_script(const std::vector<CommandEntry>& commands);
std::string powershell_script(const std::vector<CommandEntry>& commands);

}  // namespace zenip::cli::completion
