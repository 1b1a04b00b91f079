#pragma once
// Arguments that need more than copying before they go into a request: texts cut or
// split, a JSON file of references read from disk, `STEP=VALUE` pairs turned into an
// object, a test whether a target names a conversation, and the error of a render
// that finds no browser. Each is a pure function of its inputs (read_refs_file reads
// its file); a refusal is an Error with the text the user sees.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "model/shared/reference.hpp"

namespace zenip::cli {

// Every leading and trailing "/" removed ("//docs/api//" gives "docs/api").
std::optional<std::string> trim_folder(const std::optional<std::string>& folder);

// The first element of `blocks` that is an object whose `key` is the string `key`.
const json::value* find_block_by_key(const json::value& blocks, std::string_view key);
// The failure of `page show --block` when find_block_by_key finds nothing.
std::string no_block_message(std::string_view key);

// The message with one progress block per run id: trailing white space removed, then
// for each id two line feeds, "```progress", "id: " and the trimmed id, "```".
std::string append_progress_blocks(std::string message, const std::vector<std::string>& run_ids);

// The references of a `--refs` file: none without a path; else the file's JSON array
// with `file` and `root` made absolute (links not followed). Fails with "reading
// <path>: ..." or the reader's text, ": ", a line feed and "<path> is no list of
// references like [...]".
json::array read_refs_file(const std::optional<std::filesystem::path>& path);
// The same, read as the records the message methods take, so a file the server would
// refuse is refused before anything is sent; fails as above with the record's text.
std::vector<model::RefInput> read_refs(const std::optional<std::filesystem::path>& path);

// `--input STEP=VALUE` values as an ordered object of strings: split at the first "=";
// a step given again keeps its place and takes the later value. A value without "="
// fails with "--input takes STEP=VALUE, not " and the value in double quotes.
json::object parse_inputs(const std::vector<std::string>& values);

// "c" followed by one or more ASCII digits ("c0", not "c", "C12" or "c12a").
bool is_comment_id(std::string_view text);

// The error object of a render that found no browser.
json::value no_browser_error();

}  // namespace zenip::cli
