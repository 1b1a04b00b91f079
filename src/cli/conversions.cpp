/*
 * Prepares command arguments that need more than copying, and reshapes or searches JSON for the
 * commands. The references path is the longest: the file is read and parsed, each entry has its
 * paths made absolute, and the result is then read as typed records. Errors thrown by parsing or
 * by the record reading are caught and thrown again with the file's path and an example of the
 * expected form. The other functions work on their arguments alone and can be called in any order.
 */
#include "cli/conversions.hpp"
#include "client/absolute.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/record.hpp"
#include "core/text.hpp"


namespace zenip::cli {
namespace {

// Starts with a space because it is appended straight after the path.
constexpr std::string_view refs_example =
    " is no list of references like [{\"page\": \"intro\", \"anchor\": {\"type\": \"block\", \"block\": \"intro/2\"}}]";

// `file` and `root` of a reference, made absolute against the working folder without
// resolving links.
void absolutize_reference(json::value& reference) {
  // An entry that is no object, or whose `file` or `root` is missing or no string, is left as it
  // is. The typed reading in read_refs comes after this.
  json::object* object = reference.if_object();
  if (object == nullptr) return;
  for (std::string_view key : {"file", "root"}) {
    json::value* value = object->if_contains(key);
    if (value == nullptr || !value->is_string()) continue;
    std::filesystem::path path(std::string(value->get_string()));
    if (path.is_relative()) {
      std::error_code error;
      std::filesystem::path cwd = fs::current_path(error);
      if (error) throw Error("reading the working folder", Error::from_errno(error.value()));
      // From `/work/docs`, `../a.md` becomes `/work/docs/../a.md` and folds to `/work/a.md`. Paths
      // that were absolute already are folded too.
      path = cwd / path;
    }
    *value = text::from_utf8_lossy(client::fold_dots(path).native());
  }
}

}  // namespace

std::optional<std::string> trim_folder(const std::optional<std::string>& folder) {
  if (!folder) return std::nullopt;
  std::size_t start = folder->find_first_not_of('/');
  // A folder of slashes only becomes the empty text, which stays distinct from no folder given.
  if (start == std::string::npos) return std::string();
  std::size_t end = folder->find_last_not_of('/');
  return folder->substr(start, end - start + 1);
}

// The pointer leads into `blocks`, so it is good only while that value lives and is not changed.
const json::value* find_block_by_key(const json::value& blocks, std::string_view key) {
  const json::array* array = blocks.if_array();
  if (array == nullptr) return nullptr;
  for (const json::value& block : *array) {
    const json::object* object = block.if_object();
    if (object == nullptr) continue;
    const json::value* block_key = object->if_contains("key");
    if (block_key != nullptr && block_key->is_string() && block_key->get_string() == key) return &block;
  }
  return nullptr;
}

std::string no_block_message(std::string_view key) { return "the page has no block `" + std::string(key) + "`"; }

std::string append_progress_blocks(std::string message, const std::vector<std::string>& run_ids) {
  for (const std::string& id : run_ids) {
    // `kept` is a view into `message`, so its offset plus its length marks where the trailing
    // white space begins and leading white space survives. With no run ids the loop does not run
    // and the message keeps its ending.
    std::string_view kept = text::trim(message);
    if (kept.empty()) message.clear();
    else message.resize(static_cast<std::size_t>(kept.data() - message.data()) + kept.size());  // trailing white space only
    message += "\n\n```progress\nid: " + std::string(text::trim(id)) + "\n```";
  }
  return message;
}

json::array read_refs_file(const std::optional<std::filesystem::path>& path) {
  if (!path) return {};
  // Outside the try, so a file that cannot be read reports its own reason without the example of
  // references.
  std::string bytes = fs::read_file(*path);
  json::value parsed;
  try {
    parsed = json::parse(bytes);
  } catch (const Error& error) {
    throw Error(error.message() + ": \n" + path->string() + std::string(refs_example));
  }
  if (!parsed.is_array()) throw Error("expected a JSON array: \n" + path->string() + std::string(refs_example));
  json::array references = std::move(parsed.get_array());
  for (json::value& reference : references) absolutize_reference(reference);
  return references;
}

std::vector<model::RefInput> read_refs(const std::optional<std::filesystem::path>& path) {
  // Called before the try, so its errors, which already name the file, are not wrapped a second
  // time.
  json::array references = read_refs_file(path);
  try {
    return record::from_value<std::vector<model::RefInput>>(json::value(std::move(references)));
  } catch (const Error& error) {
    throw Error(error.message() + ": \n" + path->string() + std::string(refs_example));
  }
}

json::object parse_inputs(const std::vector<std::string>& values) {
  json::object inputs;
  for (const std::string& value : values) {
    std::size_t equals = value.find('=');
    if (equals == std::string::npos) throw Error("--input takes STEP=VALUE, not " + text::debug_quoted(value));
    // Assigning through the key replaces a value in place: `a=1`, `b=2`, `a=3` gives a=3 and then
    // b=2.
    inputs[value.substr(0, equals)] = value.substr(equals + 1);
  }
  return inputs;
}

bool is_comment_id(std::string_view text) {
  // The length test comes first, so front() is never asked of an empty text and a lone `c` is
  // refused.
  if (text.size() < 2 || text.front() != 'c') return false;
  for (char c : text.substr(1)) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

json::value no_browser_error() {
  return json::object{{"code", "no_browser"},
                      {"message",
                       "rendering needs Chrome, Chromium, Edge or Brave and none was found. Pass --browser "
                       "<executable> or set ZENIP_BROWSER"}};
}

}  // namespace zenip::cli
