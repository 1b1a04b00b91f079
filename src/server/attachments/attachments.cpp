#include "server/attachments/attachments.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "format/chars.hpp"
#include "core/content_type.hpp"
#include "server/state/commit.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

namespace {

constexpr std::size_t attachment_name_limit = 96;

std::u32string_view trim_name_ends(std::u32string_view chars) {
  auto trimmed = [](char32_t c) { return c == U'-' || c == U'.'; };
  while (!chars.empty() && trimmed(chars.front())) chars.remove_prefix(1);
  while (!chars.empty() && trimmed(chars.back())) chars.remove_suffix(1);
  return chars;
}

// Creates `path` with the bytes unless something is there already (then false, and it
// stays untouched): the one atomic replace, keeping an existing file, so the name
// appears only once the file is whole and never replaces another.
bool create_attachment_file(const std::filesystem::path& path, std::string_view bytes) {
  // The same bytes under the same name are there already: not written again.
  struct stat there {};
  if (os::lstat(path.c_str(), &there) == 0) return false;
  auto failure = fs::replace_file(path, bytes, {.mode = 0644, .exact_mode = false, .flush = true, .keep_existing = true});
  if (!failure) return true;
  if (failure->step == fs::ReplaceFailure::Step::replacing && failure->error_number == EEXIST) return false;
  throw Error("writing " + path.string(), Error::from_errno(failure->error_number));
}

// Reads a regular file whole, refusing anything else (a device, a FIFO, a socket, a
// folder) and a file above the size limit before the first byte is read. The open
// does not wait for a FIFO's writer.
std::string read_regular_file(const std::filesystem::path& path) {
  const std::string context = "reading " + path.string();
  // Looked at before it is opened, so a device or a FIFO is never opened at all; the
  // open descriptor is checked again below.
  struct stat seen {};
  if (os::stat(path.c_str(), &seen) != 0) throw Error(context, Error::from_errno(errno));
  if (S_ISDIR(seen.st_mode)) throw Error(context, Error::from_errno(EISDIR));
  if (!S_ISREG(seen.st_mode)) throw Error(context, Error("it is no regular file"));
  fs::OwnedFd fd(fs::open_file(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd) throw Error(context, Error::from_errno(errno));
  struct stat info {};
  if (os::fstat(fd.get(), &info) != 0) throw Error(context, Error::from_errno(errno));
  if (S_ISDIR(info.st_mode)) throw Error(context, Error::from_errno(EISDIR));
  if (!S_ISREG(info.st_mode)) throw Error(context, Error("it is no regular file"));
  const auto size = static_cast<std::uint64_t>(info.st_size);
  auto too_large = [&](std::uint64_t bytes) {
    return Error(context, Error("the file has " + std::to_string(bytes) + " bytes, an attachment at most " +
                                std::to_string(attachment_size_limit)));
  };
  if (size > attachment_size_limit) throw too_large(size);
  // Read to the end, not to the size seen: a file that grew meanwhile is caught at
  // one byte past the limit.
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(size));
  char chunk[65536];
  for (;;) {
    ssize_t n = fs::read_some(fd.get(), chunk, sizeof chunk);
    if (n < 0) throw Error(context, Error::from_errno(errno));
    if (n == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
    if (bytes.size() > attachment_size_limit) throw too_large(bytes.size());
  }
  return bytes;
}

}  // namespace

std::string attachment_name_chars(std::string_view text) {
  std::u32string chars = format::decode_chars(text);
  for (auto& c : chars) {
    if (!format::is_alphanumeric(c) && c != U'-' && c != U'.' && c != U'_') c = U'-';
  }
  return format::encode_chars(chars);
}

std::string clean_attachment_name(std::string_view name) {
  if (auto cut = name.find_last_of("/\\"); cut != std::string_view::npos) name.remove_prefix(cut + 1);
  std::u32string chars = format::decode_chars(attachment_name_chars(name));
  std::u32string_view kept = trim_name_ends(chars);
  if (kept.empty()) return "file";
  return format::encode_chars(kept.substr(0, attachment_name_limit));
}

std::string attachment_file_name(std::string_view bytes, std::string_view cleaned_name) {
  return text::fnv1a64_hex(bytes) + "-" + std::string(cleaned_name);
}

std::string attachment_media_type(std::string_view cleaned_name, const std::optional<std::string>& given) {
  if (given && !given->empty() && *given != content_type::octet_stream_type) return *given;
  auto dot = cleaned_name.rfind('.');
  if (dot == std::string_view::npos) return std::string(content_type::octet_stream_type);
  return std::string(content_type::guess_content_type(cleaned_name));
}

model::Attachment add_attachment(ServerState& state, std::string_view name, const std::optional<std::string>& mime,
                                 std::string_view bytes) {
  std::string cleaned = clean_attachment_name(name);
  const std::filesystem::path& folder = state.attachments_dir;
  std::error_code error;
  if (!fs::is_directory(folder, error)) fs::create_dirs(folder);
  const std::filesystem::path path = folder / attachment_file_name(bytes, cleaned);
  create_attachment_file(path, bytes);
  std::string media_type = attachment_media_type(cleaned, mime);
  return commit_state_events(state, [&](Store& store, ChangeList&) {
    for (const auto& attachment : store.attachments) {
      if (attachment.path == path) return attachment;
    }
    model::Attachment attachment;
    attachment.id = "a" + std::to_string(++store.counters.attachment);
    attachment.name = std::move(cleaned);
    attachment.path = path;
    attachment.mime = std::move(media_type);
    attachment.size = bytes.size();
    store.attachments.push_back(attachment);
    return attachment;
  });
}

model::Attachment attach_file(ServerState& state, std::string_view path) {
  const std::filesystem::path given(path);
  if (!given.is_absolute()) {
    throw Error(std::string(path) +
                " is relative. The server needs an absolute path; the zenip CLI resolves relative paths against the "
                "directory it runs in");
  }
  const std::filesystem::path normal = given.lexically_normal();
  std::string bytes = read_regular_file(normal);
  const std::filesystem::path last = normal.filename();
  std::string name = last.empty() ? std::string("file") : text::from_utf8_lossy(last.string());
  return add_attachment(state, name, std::nullopt, bytes);
}

std::optional<model::Attachment> attachment_by_id(ServerState& state, std::string_view id) {
  auto store = state.lock_store();
  for (const auto& attachment : store->attachments) {
    if (attachment.id == id) return attachment;
  }
  return std::nullopt;
}

std::string attachment_export_lines(const std::vector<model::Attachment>& attachments) {
  std::string lines;
  for (const auto& attachment : attachments) lines += "\n- attached `" + attachment.path.string() + "`";
  return lines;
}

}  // namespace zenip::server
