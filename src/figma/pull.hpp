#pragma once
// `zenip figma pull`: fetches a Figma file's variables and text styles through the REST
// API into home/figma/<key>/ and writes figma.toml once, as a commented template the
// human fills in. Runs in the command-line process, without the server; the server
// notices the new files by their last-write times.
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "figma/variables.hpp"

namespace zenip::figma {

// The commented figma.toml for a new pull: only `name` and the two table headers are
// live; the listed collections (local, more than one mode, by name) are suggested.
std::string figma_toml_template(std::string_view key, std::string_view name, const FigmaFile& file);

// The answer: {file, name, dir, variables, collections, text_styles, settings}.
// variables.json and text-styles.json replace the old ones atomically; figma.toml is
// created only where no file is. Fails "`<argument>` is no Figma file key or link",
// with the token's error, or with a request's or a write's error.
json::value figma_pull(std::string_view argument);

}  // namespace zenip::figma
