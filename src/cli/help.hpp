#pragma once
// Help pages, usage lines and usage errors, written from the command tree.
#include <string>
#include <vector>

#include "cli/tree.hpp"

namespace zenip::cli {

// The commands from the root down to the one in question.
using CommandPath = std::vector<const CommandDef*>;

// The short help (`-h`) or the long help (`--help`) of the last command of `path`.
std::string render_help(const CommandPath& path, bool long_help);

// "zenip page show [OPTIONS] <DOCUMENT> [PAGE]".
std::string render_usage(const CommandPath& path);

// "error: ...", the usage and where to find more, as the parser prints a usage error.
std::string render_usage_error(const CommandPath& path, const std::string& message);

// How an argument is named in messages: "<PATH>", "<KEYS>...", "--session <SESSION>", "--force".
std::string arg_display(const ArgDef& arg);

// The arguments a command accepts: its own, then the global ones of its ancestors.
std::vector<const ArgDef*> visible_args(const CommandPath& path);

}  // namespace zenip::cli
