/*
 * Holds the listing and file rules that disk peeks build on. A folder's entries are gathered first
 * and then pass through one function that sorts and cuts them. The other functions work out the
 * folders to list for a target, tell text from binary, and refuse files by name.
 */
#include "server/peek/listing.hpp"

#include <algorithm>

#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "core/unicode_case.hpp"

namespace zenip::server::peek {
namespace {

namespace stdfs = std::filesystem;

}  // namespace

model::FolderListing make_listing(const stdfs::path& dir, std::vector<model::FolderEntry> entries) {
  std::vector<std::pair<std::string, model::FolderEntry>> keyed;
  keyed.reserve(entries.size());
  // std::move is just a cast here; the entry is moved inside emplace_back, after its name has been
  // lower-cased.
  for (auto& entry : entries) keyed.emplace_back(text::unicode_lower(entry.name), std::move(entry));
  // Names that differ just in case, such as "README" and "Readme", have equal keys and keep the
  // order they came in.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (a.second.folder != b.second.folder) return a.second.folder;
    return a.first < b.first;
  });
  model::FolderListing listing;
  listing.dir = dir;
  // The cut comes after the sort, so files are dropped before folders: 2300 entries keep 2000 and
  // leave `more` at 300.
  const std::size_t kept = std::min(keyed.size(), listing_limit);
  listing.entries.reserve(kept);
  for (std::size_t i = 0; i < kept; ++i) listing.entries.push_back(std::move(keyed[i].second));
  listing.more = keyed.size() - kept;
  return listing;
}

model::FolderListing list_disk_folder(const stdfs::path& dir) {
  std::vector<model::FolderEntry> entries;
  std::error_code error;
  const auto found = fs::folder_entries(dir, error);
  if (error) throw Error("reading " + dir.string(), Error(error.message()));
  for (const auto& entry : found) {
    std::error_code kind_error;
    entries.push_back({entry.path().filename().string(), entry.is_directory(kind_error)});
  }
  return make_listing(dir, std::move(entries));
}

std::vector<stdfs::path> peek_folder_chain(const project::Project& project, const stdfs::path& path,
                                           bool is_folder) {
  if (is_folder) return {path};
  std::vector<stdfs::path> chain;
  // Climbs from the file and reverses at the end: for root /p and file /p/a/b.txt it collects
  // /p/a, /p and returns /p, /p/a.
  for (stdfs::path folder = path.parent_path(); project::path_starts_with(folder, project.root);
       folder = folder.parent_path()) {
    chain.push_back(folder);
    // The parent of "/" is "/" itself, so with that root the loop would not end without this.
    if (folder == folder.parent_path()) break;
  }
  std::reverse(chain.begin(), chain.end());
  return chain;
}

bool is_binary_content(std::string_view bytes) {
  // The NUL search stops at the probe size, but the UTF-8 check below covers the whole content.
  if (bytes.substr(0, binary_probe_bytes).find('\0') != std::string_view::npos) return true;
  return !text::is_valid_utf8(bytes);
}

bool is_private_env_file(const stdfs::path& path) {
  std::string name = path.filename().string();
  if (name.empty() || !text::is_valid_utf8(name)) return false;
  std::transform(name.begin(), name.end(), name.begin(), text::ascii_lower);
  return name.ends_with(".private.env.json");
}

void refuse_private_env_file(const stdfs::path& path) {
  if (is_private_env_file(path)) throw Error("zenip does not show http-client.private.env.json, it holds secrets");
}

}  // namespace zenip::server::peek
