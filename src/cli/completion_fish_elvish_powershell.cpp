// The fish, elvish and PowerShell completion scripts, from the same model as bash and zsh.
#include "cli/completion.hpp"

namespace zenip::cli::completion {
namespace {

// A single-quoted word of fish (backslash escapes) or of elvish and PowerShell (a quote
// is doubled).
std::string fish_quoted(const std::string& text) {
  // The backslash is escaped along with the quote, since one standing before a quote would
  // otherwise escape it and leave the word open: it's becomes 'it\'s'.
  std::string out = "'";
  for (char c : text) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out + "'";
}

// In these shells a backslash is an ordinary character within single quotes, so only quotes
// change: it's becomes 'it''s'.
std::string doubled_quotes(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// With ";" this gives "zenip;page;show", the form that the elvish and PowerShell scripts build
// from the typed words. The separator here and the one in their script text must stay the same.
std::string key_with(const CommandEntry& cmd, const char* separator) { return join(cmd.names, separator); }

}  // namespace

// Writes a function that finds the current command, then one `complete` line per candidate.
// `commandline -opc` stops before the word being typed, and the slice from 2 drops the program
// name. The loop runs over tokens without an index, so a flag carries the skipping of a value to
// the next round.
std::string fish_script(const std::vector<CommandEntry>& commands) {
  std::string out =
      "function __fish_zenip_command\n"
      "    set -l tokens (commandline -opc)\n"
      "    set -l cmd zenip\n"
      "    set -l skip 0\n"
      "    for token in $tokens[2..-1]\n"
      "        if test $skip -eq 1\n"
      "            set skip 0\n"
      "            continue\n"
      "        end\n"
      "        switch \"$cmd,$token\"\n";
  for (const CommandEntry& cmd : commands) {
    for (const CommandDef* sub : cmd.subcommands) {
      out += "            case " + fish_quoted(cmd.key + "," + sub->name) + "\n                set cmd " +
             cmd.key + "__" + sub->name + "\n";
    }
    std::vector<std::string> skipping;
    for (const OptionEntry& option : cmd.options) {
      if (!option.takes_value) continue;
      for (const std::string& spelling : spellings_of(option)) skipping.push_back(fish_quoted(cmd.key + "," + spelling));
    }
    // One case takes all the spellings as separate quoted patterns. It is left out when no option
    // takes a value, as a case without patterns would have nothing to match.
    if (!skipping.empty()) out += "            case " + join(skipping) + "\n                set skip 1\n";
  }
  // The test function makes each later line apply to one command only. The bare -f line turns file
  // names off for the whole program, so places that want them must turn them on again with -F.
  out +=
      "        end\n"
      "    end\n"
      "    echo $cmd\n"
      "end\n"
      "\n"
      "function __fish_zenip_at\n"
      "    test (__fish_zenip_command) = $argv[1]\n"
      "end\n"
      "\n"
      "complete -c zenip -f\n";
  for (const CommandEntry& cmd : commands) {
    // Shared start of all lines for this command. The key becomes the argument of the test
    // function, so it must equal what the walk echoes.
    std::string at = "complete -c zenip -n " + fish_quoted("__fish_zenip_at " + cmd.key);
    for (const CommandDef* sub : cmd.subcommands) {
      out += at + " -f -a " + fish_quoted(sub->name) + " -d " + fish_quoted(first_line(sub->about)) + "\n";
    }
    for (const OptionEntry& option : cmd.options) {
      out += at;
      if (option.short_name != 0) out += std::string(" -s ") + option.short_name;
      if (!option.long_name.empty()) out += " -l " + option.long_name;
      if (!option.choices.empty()) {
        // The choices are quoted as one argument, which fish splits into words when it evaluates
        // -a. With -r the option requires a value, and -f keeps file names out of the list.
        out += " -r -f -a " + fish_quoted(join(option.choices));
      } else if (option.takes_value) {
        // Both forms require a value; only a path option gets file names, any other gets no
        // suggestions.
        out += option.path_value ? " -r -F" : " -r -f";
      }
      if (!option.help.empty()) out += " -d " + fish_quoted(option.help);
      out += "\n";
    }
    if (!cmd.positional_choices.empty()) out += at + " -f -a " + fish_quoted(join(cmd.positional_choices)) + "\n";
    // Undoes the general -f for commands with a path argument.
    if (cmd.positional_path) out += at + " -F\n";
  }
  return out;
}

// Builds a map from command key to a function that prints its candidates. The slice [1..-1] leaves
// out the last word in elvish, unlike in fish, so the word being typed is not walked. A word moves
// the walk down only if the longer key exists; options and their values are otherwise passed over.
std::string elvish_script(const std::vector<CommandEntry>& commands) {
  std::string out =
      "use builtin;\n"
      "use str;\n"
      "\n"
      "set edit:completion:arg-completer[zenip] = {|@words|\n"
      "    fn cand {|text desc|\n"
      "        edit:complex-candidate $text &display=$text'  '$desc\n"
      "    }\n"
      "    var completions = [\n";
  for (const CommandEntry& cmd : commands) {
    out += "        &" + doubled_quotes(key_with(cmd, ";")) + "= {\n";
    for (const OptionEntry& option : cmd.options) {
      // The long name stands in when there is no help, so the description is empty only if both
      // are.
      std::string help = option.help.empty() ? option.long_name : option.help;
      for (const std::string& spelling : spellings_of(option)) {
        out += "            cand " + spelling + " " + doubled_quotes(help) + "\n";
      }
    }
    for (const CommandDef* sub : cmd.subcommands) {
      out += "            cand " + sub->name + " " + doubled_quotes(first_line(sub->about)) + "\n";
    }
    // Only the names of the choices are kept in the entry, so each value serves as its own
    // description.
    for (const std::string& value : cmd.positional_choices) out += "            cand " + value + " " + doubled_quotes(value) + "\n";
    out += "        }\n";
  }
  out +=
      "    ]\n"
      "    var command = 'zenip'\n"
      "    for word $words[1..-1] {\n"
      "        if (has-key $completions $command';'$word) {\n"
      "            set command = $command';'$word\n"
      "        }\n"
      "    }\n"
      "    $completions[$command]\n"
      "}\n";
  return out;
}

// The command key is built from the leading bare words and ends at the first option, at any other
// kind of element, or at a word equal to the one being completed. `zenip page --x show` therefore
// completes as "zenip;page".
std::string powershell_script(const std::vector<CommandEntry>& commands) {
  std::string out =
      "using namespace System.Management.Automation\n"
      "using namespace System.Management.Automation.Language\n"
      "\n"
      "Register-ArgumentCompleter -Native -CommandName 'zenip' -ScriptBlock {\n"
      "    param($wordToComplete, $commandAst, $cursorPosition)\n"
      "\n"
      "    $commandElements = $commandAst.CommandElements\n"
      "    $command = @(\n"
      "        'zenip'\n"
      "        for ($i = 1; $i -lt $commandElements.Count; $i++) {\n"
      "            $element = $commandElements[$i]\n"
      "            if ($element -isnot [StringConstantExpressionAst] -or\n"
      "                $element.StringConstantType -ne [StringConstantType]::BareWord -or\n"
      "                $element.Value.StartsWith('-') -or\n"
      "                $element.Value -eq $wordToComplete) {\n"
      "                break\n"
      "            }\n"
      "            $element.Value\n"
      "        }) -join ';'\n"
      "\n"
      "    $completions = @(switch ($command) {\n";
  for (const CommandEntry& cmd : commands) {
    out += "        " + doubled_quotes(key_with(cmd, ";")) + " {\n";
    auto result = [&](const std::string& text, const char* type, const std::string& help) {
      // CompletionResult does not accept an empty tooltip, so the text itself is used when there
      // is no help.
      std::string tip = help.empty() ? text : help;
      out += "            [CompletionResult]::new(" + doubled_quotes(text) + ", " + doubled_quotes(text) +
             ", [CompletionResultType]::" + type + ", " + doubled_quotes(tip) + ")\n";
    };
    for (const OptionEntry& option : cmd.options) {
      for (const std::string& spelling : spellings_of(option)) result(spelling, "ParameterName", option.help);
    }
    for (const CommandDef* sub : cmd.subcommands) result(sub->name, "ParameterValue", first_line(sub->about));
    for (const std::string& value : cmd.positional_choices) result(value, "ParameterValue", value);
    // The break leaves the switch once the matching command has listed its results.
    out += "            break\n        }\n";
  }
  // The switch lists everything the command knows, so the typed prefix is applied here, and the
  // rest is sorted by the text shown.
  out +=
      "    })\n"
      "\n"
      "    $completions.Where{ $_.CompletionText -like \"$wordToComplete*\" } |\n"
      "        Sort-Object -Property ListItemText\n"
      "}\n";
  return out;
}

}  // namespace zenip::cli::completion
