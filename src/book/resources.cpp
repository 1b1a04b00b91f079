/*
 * Turns the book file's resource entries into outline entries, and answers which file a resource
 * path names and whether its bytes count as text. Links are classified from their host alone;
 * files are resolved on disk, classified by their written name, and stamped with a version when
 * they are readable text. The private environment name is tested both on the written path and on
 * the path with links followed, because a link can carry a harmless name. Nothing is kept between
 * calls.
 */
#include "book/resources.hpp"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>

#include "book/book_paths.hpp"
#include "book/book_read.hpp"
#include "core/env.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"

namespace zenip::book {

namespace {

// Text files larger than this are listed without a version.
constexpr std::uint64_t resource_text_limit = 2097152;

// Compared with the end of the lower-cased name, so upper-case spellings and a file named just
// this match too.
constexpr std::string_view private_env_suffix = ".private.env.json";

// A path ending in "/" gives an empty name, which later counts as having no extension.
std::string_view file_name_of(std::string_view path) {
  auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The extension of the path's file name, ASCII lower-cased; none for "..", a name whose
// only "." is its first character, a path without a file name and no UTF-8.
std::optional<std::string> resource_extension(std::string_view path) {
  auto name = file_name_of(path);
  if (name.empty() || name == "..") return std::nullopt;
  // Only the last part counts: "logs.tar.gz" gives "gz".
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  auto extension = name.substr(dot + 1);
  if (!text::is_valid_utf8(extension)) return std::nullopt;
  return text::ascii_lowered(extension);
}

bool is_private_env_name(std::string_view name) { return text::ascii_lowered(name).ends_with(private_env_suffix); }

// Matches the domain itself or a subdomain. The character before the suffix must be a dot, so
// "gist.github.com" matches "github.com" but "notgithub.com" does not.
bool host_is(std::string_view host, std::string_view domain) {
  return host == domain || (host.size() > domain.size() && host.ends_with(domain) &&
                            host[host.size() - domain.size() - 1] == '.');
}

// Expects a host from `resource_host`, already lower-cased, since the comparison is exact.
std::string link_kind(std::string_view host) {
  if (host_is(host, "linkedin.com")) return "linkedin";
  if (host_is(host, "github.com")) return "github";
  if (host_is(host, "xing.com")) return "xing";
  if (host_is(host, "atlassian.net")) return "jira";
  return "link";
}

// The first 8 bytes of the SHA-256 digest, as 16 lower-case hexadecimal digits.
std::string resource_version(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < 8 && i < length; ++i) {
    // High half first: the byte 0xAF becomes "af".
    out += digits[digest[i] >> 4];
    out += digits[digest[i] & 15];
  }
  return out;
}

// Names an entry in warnings, which may concern one that has neither path nor url; without a title
// either, the label is empty.
std::string entry_label(const ResourceConfig& entry) {
  if (entry.title) return "`" + *entry.title + "`";
  if (entry.path) return *entry.path;
  if (entry.url) return *entry.url;
  return "";
}

}  // namespace

std::string resource_file_kind(std::string_view path) {
  auto extension = resource_extension(path);
  if (!extension) return "file";
  struct KindRow {
    std::string_view kind;
    std::initializer_list<std::string_view> extensions;
  };
  static const KindRow table[] = {
      {"pdf", {"pdf"}},
      {"image", {"png", "jpg", "jpeg", "gif", "svg", "webp", "heic"}},
      {"video", {"mp4", "mov", "webm"}},
      {"archive", {"zip", "tar", "tgz", "gz"}},
      {"slides", {"ppt", "pptx", "odp", "key"}},
      {"sheet", {"xls", "xlsx", "ods", "csv", "tsv", "numbers"}},
      {"document", {"doc", "docx", "odt", "rtf", "pages"}},
      {"text", {"md", "markdown", "txt", "text", "log", "yml", "yaml", "json", "jsonl", "toml", "ini", "cfg", "conf"}},
  };
  for (const auto& row : table) {
    if (std::find(row.extensions.begin(), row.extensions.end(), *extension) != row.extensions.end())
      return std::string(row.kind);
  }
  return "file";
}

bool is_text_resource(std::string_view path) {
  // Wider than the "text" row of `resource_file_kind`: csv and tsv files have the kind "sheet" but
  // still count as text.
  static constexpr std::string_view text_extensions[] = {"md",   "markdown", "txt",  "text", "log",
                                                         "yml",  "yaml",     "json", "jsonl", "toml",
                                                         "ini",  "cfg",      "conf", "csv",  "tsv"};
  auto extension = resource_extension(path);
  if (!extension) return false;
  if (std::find(std::begin(text_extensions), std::end(text_extensions), *extension) == std::end(text_extensions))
    return false;
  return !is_private_env_name(file_name_of(path));
}

std::string resource_host(std::string_view url) {
  if (auto scheme = url.find("://"); scheme != std::string_view::npos) url = url.substr(scheme + 3);
  url = url.substr(0, std::min(url.size(), url.find_first_of("#/?")));
  while (url.starts_with("www.")) url.remove_prefix(4);
  return text::ascii_lowered(url);
}

std::optional<std::filesystem::path> find_resource_file(const std::filesystem::path& root, std::string_view path) {
  std::filesystem::path written(path);
  // Steps such as ".." are taken out of the written path before links are followed, so
  // "link/../a.pdf" means the file beside the link, not one beside the link's target.
  auto joined = normalize_lexically(written.is_absolute() ? written : root / written);
  std::error_code error;
  // Fails for a path that does not exist, which makes a missing file come back as none.
  auto real = fs::canonical(joined, error);
  if (error) return std::nullopt;
  struct stat st {};
  if (os::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return real;
}

std::optional<std::filesystem::path> resolve_resource_file(const std::filesystem::path& root, std::string_view path) {
  // Refuses the written name before the disk is touched.
  if (is_private_env_name(std::filesystem::path(path).filename().native())) return std::nullopt;
  auto real = find_resource_file(root, path);
  // Repeats the test on the real name: "notes.txt" linking to "dev.private.env.json" is refused
  // here.
  if (!real || is_private_env_name(real->filename().native())) return std::nullopt;
  return real;
}

std::vector<model::ResourceEntry> read_resources(const std::filesystem::path& root,
                                                 std::span<const ResourceConfig> entries,
                                                 std::vector<model::Diagnostic>& warnings) {
  std::vector<model::ResourceEntry> out;
  auto warn = [&](std::string message) {
    warnings.push_back({model::Severity::warning, std::move(message), std::nullopt});
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& entry = entries[i];
    // True when both are set or both are missing. Past this check exactly one is present, which
    // the dereferences below rely on.
    if (entry.path.has_value() == entry.url.has_value()) {
      warn("the resource " + entry_label(entry) + " needs a path or a url, not both and not neither");
      continue;
    }
    const bool text_file = entry.path && is_text_resource(*entry.path);
    // The entry is still listed; only its edit flag is dropped. A url with `edit = true` warns as
    // well.
    if (entry.edit && !text_file)
      warn("the resource " + entry_label(entry) + " has `edit = true`, but only a text file can be edited");
    model::ResourceEntry resource;
    // The position in `entries`, not in the result: when entry 0 is skipped, the first resource
    // listed has index 1.
    resource.index = i;
    resource.path = entry.path;
    resource.url = entry.url;
    resource.note = entry.note;
    resource.edit = entry.edit && text_file;
    if (entry.url) {
      auto host = resource_host(*entry.url);
      resource.kind = link_kind(host);
      resource.title = entry.title.value_or(host);
      // No request is made; a link simply counts as existing.
      resource.exists = true;
    } else {
      const std::string& path = *entry.path;
      auto file = find_resource_file(root, path);
      // A missing file is only a warning, and its entry still gets a kind and a title from the
      // written path.
      if (!file) {
        warn("the resource file " + path + " does not exist");
      } else {
        resource.exists = true;
        std::error_code error;
        auto size = fs::file_size(*file, error);
        // A failed size query leaves the size unset without a warning.
        if (!error) resource.size = size;
      }
      resource.kind = resource_file_kind(path);
      resource.title = entry.title.value_or(std::string(file_name_of(path)));
      // A link whose real name is a private environment file is no text either.
      if (file && text_file && !is_private_env_name(file->filename().native())) {
        // A file over the limit, or one that is not valid UTF-8, stays in the list without a
        // version and is not marked as text.
        auto bytes = read_regular_file(*file, resource_text_limit);
        if (bytes && text::is_valid_utf8(*bytes)) {
          resource.version = resource_version(*bytes);
          resource.text = true;
        }
      }
    }
    out.push_back(std::move(resource));
  }
  return out;
}

// Shares the function that stamps `ResourceEntry::version`, so equal bytes give equal stamps on
// both sides.
std::string text_version(std::string_view bytes) { return resource_version(bytes); }

}  // namespace zenip::book
