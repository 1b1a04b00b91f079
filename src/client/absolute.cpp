/*
 * Turns the document paths in a request's parameters into absolute ones before they are sent.
 * `absolutize_path_params` picks the members, and each passes a row of tests that leave ids,
 * absolute paths and names of nothing on disk untouched. What remains goes through
 * `absolute_path`, which asks the system first and falls back to `fold_dots`, a purely textual
 * cleanup.
 */
#include "client/absolute.hpp"

#include <system_error>
#include <vector>

#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"

namespace zenip::client {
namespace {

void absolutize_member(json::object& params, std::string_view key) {
  json::value* value = params.if_contains(key);
  if (value == nullptr || !value->is_string()) return;
  std::string text(value->get_string());
  // Tested before the disk is asked, so `d13` stays an id even beside a file of that name; `./d13`
  // reaches the file.
  if (is_document_id(text)) return;
  std::filesystem::path path(text);
  if (path.is_absolute()) return;
  std::error_code error;
  if (!fs::exists(path, error) || error) return;
  try {
    *value = text::from_utf8_lossy(absolute_path(path).native());
  } catch (const Error&) {
    // The value stays as it was; the server says what it makes of it.
  }
}

}  // namespace

std::filesystem::path fold_dots(const std::filesystem::path& path) {
  std::filesystem::path folded;
  std::vector<std::filesystem::path> parts;
  for (const auto& part : path) {
    if (part == "." || part.empty()) continue;
    if (part == "..") {
      // Only a real name can be taken back: `a/../../b` gives `../b`, since the second ".." finds
      // nothing left to remove.
      if (!parts.empty() && parts.back() != "/" && parts.back() != "..") {
        parts.pop_back();
        continue;
      }
      if (!parts.empty() && parts.back() == "/") continue;  // nothing above the root
    }
    parts.push_back(part);
  }
  for (const auto& part : parts) folded /= part;
  return folded;
}

std::filesystem::path absolute_path(const std::filesystem::path& path) {
  std::filesystem::path joined = path;
  if (!path.is_absolute()) {
    std::error_code error;
    std::filesystem::path cwd = fs::current_path(error);
    if (error) throw Error("reading the working folder", Error::from_errno(error.value()));
    joined = cwd / path;
  }
  std::error_code error;
  // Tried before folding, because ".." after a link means the parent of the link's target, which
  // text alone cannot tell.
  std::filesystem::path canonical = fs::canonical(joined, error);
  if (!error) return canonical;
  return fold_dots(joined);
}

bool is_document_id(std::string_view text) {
  if (text.size() < 2 || text.front() != 'd') return false;
  for (char c : text.substr(1)) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

void absolutize_path_params(std::string_view method, json::value& params) {
  json::object* object = params.if_object();
  if (object == nullptr) return;
  absolutize_member(*object, "document");
  if (method.starts_with("document.")) absolutize_member(*object, "target");
}

}  // namespace zenip::client
