/*
 * Keeps the answers, cookies and script variables of each book root, in memory and as JSON files
 * in a folder named after that root. Methods that touch this state turn the root into a folder
 * name, take `folders_mutex_` and call `folder()`, which reads the files on first use; changes go
 * to the cached copy first, then the whole JSON file is rewritten. Bodies marked `apart` get files
 * of their own under `bodies`, written before the exchange enters the history. Remembered stream
 * requests and queued notes live in memory alone, each under its own mutex.
 */
#include "requests/runner_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/json.hpp"
#include "core/log.hpp"
#include "core/record.hpp"
#include "core/text.hpp"
#include "requests/transfer.hpp"

namespace zenip::requests {
namespace {

constexpr std::string_view log_target = "zenip::http";
constexpr unsigned folder_mode = 0700;
constexpr unsigned file_mode = 0600;

// `error_number` is a copy taken at the call, so building the message cannot change which error
// gets reported.
[[noreturn]] void fail_errno(std::string_view what, const std::filesystem::path& path, int error_number) {
  throw Error(std::string(what) + path.string(), Error(std::strerror(error_number)));
}

// Creates the folder and its missing parents, each one only its owner may enter; a
// folder that is already there is narrowed to that too.
void make_private_dirs(const std::filesystem::path& folder) {
  std::error_code ec;
  // Ends the recursion: the parent of `/` is `/` itself. A bare relative name such as `books` has
  // no parent path and is not created, so callers need to pass a path with a parent.
  if (!folder.has_parent_path() || folder.parent_path() == folder) return;
  // mkdir makes a single level, so missing parents come first. A parent that exists is not entered
  // and keeps its mode.
  if (!fs::exists(folder.parent_path(), ec)) make_private_dirs(folder.parent_path());
  // EEXIST is fine: the folder may stem from an earlier save or have appeared since the check
  // above.
  if (os::mkdir(folder.c_str(), folder_mode) != 0 && errno != EEXIST) fail_errno("creating ", folder, errno);
  // mkdir leaves the mode of an existing folder alone, and the umask can take bits from a new one,
  // so the mode is set again here.
  os::chmod(folder.c_str(), folder_mode);
}

std::optional<std::string> read_store_file(const std::filesystem::path& path) {
  auto text = fs::read_regular_file(path);
  if (!text || !text::is_valid_utf8(*text)) return std::nullopt;
  return text;
}

// A missing, non-UTF-8 or unparsable file counts as empty, so damage to one file does not stop the
// store from loading. The next save of that kind then replaces the damaged file.
template <class T>
T read_or_empty(const std::filesystem::path& path) {
  auto text = read_store_file(path);
  if (!text) return {};
  try {
    return record::from_text<T>(*text);
  } catch (const Error&) {
    return {};
  }
}

// An `x` and at least one ASCII digit: `x12` passes; `x`, `x1a` and `../x1` do not. The id becomes
// a file name under `bodies`, and this form leaves no room for a slash or a dot.
bool is_exchange_id(std::string_view id) {
  if (id.size() < 2 || id[0] != 'x') return false;
  for (char c : id.substr(1)) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool has_apart_body(const Exchange& exchange) { return exchange.response && exchange.response->apart; }

// The length of an apart body's file written whole: all of the body, or the kept part
// of a longer one. None for answers that carry no body on the wire (to HEAD, 1xx, 204,
// 304): their file is empty whatever length they announced.
std::optional<std::uint64_t> whole_body_length(const Exchange& exchange) {
  // Callers check `has_apart_body` first; without a response this would dereference an empty
  // optional.
  const auto& answer = *exchange.response;
  if (exchange.sent.method == "HEAD" || answer.status < 200 || answer.status == 204 || answer.status == 304) {
    return std::nullopt;
  }
  return answer.truncated ? body_bytes_kept : answer.size;
}

// Long bodies reach the disk unflushed, after their record is on it: a crash can leave
// a body file shorter than its record says. Such a file is no body kept; serving it
// would give a cut body as whole.
void drop_cut_body_files(const std::filesystem::path& bodies, const std::map<std::string, PlaceHistory>& responses) {
  for (const auto& [place, requests] : responses) {
    for (const auto& [request, exchanges] : requests) {
      for (const auto& exchange : exchanges) {
        // These ids were read back from disk, so their form is checked before one becomes part of
        // a path.
        if (!has_apart_body(exchange) || !is_exchange_id(exchange.id)) continue;
        const auto whole = whole_body_length(exchange);
        struct stat info {};
        const auto path = bodies / exchange.id;
        // Only a file that is too short goes: with a size of 1000, one of 600 bytes is removed and
        // one of 1000 stays. The exchange stays in the history either way, and `body_file` then
        // finds nothing for it.
        if (!whole || os::stat(path.c_str(), &info) != 0 || static_cast<std::uint64_t>(info.st_size) >= *whole) continue;
        log::warn(log_target, "the body of {} is shorter than its answer, cut by a crash it seems: dropped", exchange.id);
        os::unlink(path.c_str());
      }
    }
  }
}

// The name goes now; the file itself, held open, is freed by the closer's last close.
void drop_body_file(const std::filesystem::path& path, LateCloser& closer) {
  // Opened before the unlink, since an open descriptor keeps the data alive after the name is
  // gone. `release` hands the descriptor over to `closer`. If the open fails, for instance on a
  // symbolic link, the name is still removed.
  const int fd = fs::open_file(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC).release();
  os::unlink(path.c_str());
  if (fd >= 0) closer.close(fd);
}

}  // namespace

// A readable part plus a hash of the whole path, so two books called `notes` in different places
// get different folders. `/home/a/my book` gives `my-book-` and eight hex digits. The hash covers
// the path as spelled: the same folder written with a trailing slash gets another name.
std::string store_folder_name(const std::filesystem::path& book_root) {
  const std::string own = text::from_utf8_lossy(book_root.filename().string());
  std::string name;
  // Goes by code point, not by byte, so a letter of several bytes is copied whole and a three-byte
  // dash becomes a single `-`.
  for (std::size_t i = 0; i < own.size();) {
    char32_t code = 0;
    const std::size_t length = text::utf8_char(std::string_view(own).substr(i), code);
    if (code == U'_' || text::is_letter_or_digit(code)) name.append(own, i, length);
    else name += '-';
    i += length;
  }
  // The low 32 bits fill exactly eight hex digits; a small value is padded, 0x2a to `0000002a`.
  const std::uint64_t hash = text::fnv1a64(text::from_utf8_lossy(book_root.string()));
  return fmt::format("{}-{:08x}", name, static_cast<std::uint32_t>(hash & 0xffffffffu));
}

void write_http_store_file(const std::filesystem::path& target, std::string_view bytes) {
  fs::write_file_atomic(target, bytes, file_mode);
}

HttpStore::HttpStore(std::filesystem::path base)
    : base_(std::move(base)),
      client_(std::make_unique<HttpClient>(HttpClient::Redirects::none)),
      stream_client_(std::make_unique<HttpClient>(HttpClient::Redirects::follow)) {}

// Call with `folders_mutex_` held, and use the returned reference no longer than the lock. The
// files are read once per name; later edits to them by others go unseen and are overwritten by the
// next save.
HttpStore::Folder& HttpStore::folder(const std::string& name) {
  auto found = folders_.find(name);
  if (found != folders_.end()) return found->second;
  const auto path = folder_path(name);
  Folder loaded;
  loaded.responses = read_or_empty<model::http::StoredResponses>(path / "responses.json").responses;
  loaded.cookies = read_or_empty<model::http::Jar>(path / "cookies.json").cookies;
  loaded.globals = read_or_empty<Globals>(path / "globals.json");
  drop_cut_body_files(path / "bodies", loaded.responses);
  return folders_.emplace(name, std::move(loaded)).first->second;
}

// A failed write is logged and not passed on: the change stays in memory, and as each save writes
// the full state, the next one that succeeds catches up.
void HttpStore::save_file(const std::string& name, std::string_view file, std::string_view what,
                          std::string_view bytes) {
  try {
    make_private_dirs(folder_path(name));
    write_http_store_file(folder_path(name) / file, bytes);
  } catch (const Error& error) {
    log::warn(log_target, "cannot keep the {} of {}: {}", what, name, error.what());
  }
}

void HttpStore::save_responses(const std::string& name, const Folder& folder) {
  std::string bytes;
  bytes.reserve(128);
  record::write_compact(bytes, model::http::StoredResponses{folder.responses});
  save_file(name, "responses.json", "responses", bytes);
}

void HttpStore::save_cookies(const std::string& name, const Folder& folder) {
  std::string bytes;
  bytes.reserve(128);
  record::write_compact(bytes, model::http::Jar{folder.cookies});
  save_file(name, "cookies.json", "cookies", bytes);
}

// The map is written bare, without a wrapping record, because `folder()` reads it back as plain
// `Globals`.
void HttpStore::save_globals(const std::string& name, const Folder& folder) {
  std::string bytes;
  bytes.reserve(128);
  record::write_compact(bytes, folder.globals);
  save_file(name, "globals.json", "variables", bytes);
}

// The body is written first and outside the lock, so a long write does not hold up other callers
// and a history entry does not appear ahead of its file. If the write fails, the exchange is still
// kept, without a body to serve.
Exchange HttpStore::save_exchange(const std::filesystem::path& root, Exchange exchange,
                                  std::optional<std::string> body) {
  const std::string name = store_folder_name(root);
  if (body && has_apart_body(exchange)) {
    try {
      const auto bodies = folder_path(name) / "bodies";
      make_private_dirs(bodies);
      write_http_store_file(bodies / exchange.id, *body);
    } catch (const Error& error) {
      log::warn(log_target, "cannot keep the body of {}: {}", exchange.id, error.what());
    }
  }
  return keep_exchange(name, std::move(exchange));
}

// Does not create the `bodies` folder itself; `open_body_spool` does so before it opens a spool.
Exchange HttpStore::save_exchange(const std::filesystem::path& root, Exchange exchange, BodySpool spool) {
  const std::string name = store_folder_name(root);
  if (has_apart_body(exchange)) {
    try {
      spool.keep_as(folder_path(name) / "bodies" / exchange.id);
    } catch (const Error& error) {
      log::warn(log_target, "cannot keep the body of {}: {}", exchange.id, error.what());
    }
  }
  return keep_exchange(name, std::move(exchange));
}

// Unlike the saves, this lets a failure to create the folder reach the caller.
BodySpool HttpStore::open_body_spool(const std::filesystem::path& root) {
  const auto bodies = folder_path(store_folder_name(root)) / "bodies";
  make_private_dirs(bodies);
  return BodySpool::open(bodies);
}

Exchange HttpStore::keep_exchange(const std::string& name, Exchange exchange) {
  std::lock_guard lock(folders_mutex_);
  Folder& cached = folder(name);
  auto& list = cached.responses[exchange.place][exchange.request];
  // Newest first, so the entries to drop are at the back. The list gets a copy because the
  // exchange is also returned.
  list.insert(list.begin(), exchange);
  // The limit holds for each request of a place on its own. It is a loop because a list loaded
  // from disk may be over the limit by more than one.
  while (list.size() > exchanges_kept) {
    const Exchange& dropped = list.back();
    // Must come before `pop_back`, which ends the life of `dropped`.
    if (has_apart_body(dropped)) drop_body_file(folder_path(name) / "bodies" / dropped.id, closer_);
    list.pop_back();
  }
  save_responses(name, cached);
  return exchange;
}

PlaceHistory HttpStore::history(const std::filesystem::path& root, const std::string& place) {
  std::lock_guard lock(folders_mutex_);
  Folder& cached = folder(store_folder_name(root));
  // `find` rather than `[]`, so asking for an unknown place adds no empty entry that a later save
  // would write out.
  auto found = cached.responses.find(place);
  return found == cached.responses.end() ? PlaceHistory{} : found->second;
}

Globals HttpStore::globals(const std::filesystem::path& root) {
  std::lock_guard lock(folders_mutex_);
  return folder(store_folder_name(root)).globals;
}

void HttpStore::replace_globals(const std::filesystem::path& root, Globals globals) {
  update_globals(root, [&](Globals& current) { current = std::move(globals); });
}

// `change` runs with `folders_mutex_` held, so reading, changing and saving are one step to other
// threads; it should be short and not call back into the store. If it throws, nothing is saved,
// but edits it already made stay in the cache.
Globals HttpStore::update_globals(const std::filesystem::path& root, const std::function<void(Globals&)>& change) {
  const std::string name = store_folder_name(root);
  std::lock_guard lock(folders_mutex_);
  Folder& cached = folder(name);
  change(cached.globals);
  save_globals(name, cached);
  return cached.globals;
}

// Applies only the script's own differences, since others may have changed variables while it ran.
// With `before` {a:1, b:2}, `after` {a:1, b:3} and a current `a` of 5, `a` stays 5 and `b` becomes
// 3. A failed run hands back the globals it was given, so nothing changes.
void HttpStore::apply_script_globals(const std::filesystem::path& root, const Globals& before, const Globals& after) {
  update_globals(root, [&](Globals& current) {
    for (const auto& [key, value] : after) {
      auto was = before.find(key);
      if (was == before.end() || was->second != value) current[key] = value;
    }
    // A key the script had and no longer has was deleted by it; keys added by others meanwhile are
    // not in `before` and stay.
    for (const auto& [key, value] : before) {
      if (!after.contains(key)) current.erase(key);
    }
  });
}

CookieList HttpStore::cookies(const std::filesystem::path& root) {
  std::lock_guard lock(folders_mutex_);
  return live_cookies(folder(store_folder_name(root)).cookies);
}

// Without a key the whole jar is emptied. The file is rewritten even if no cookie matched.
void HttpStore::delete_cookies(const std::filesystem::path& root, const std::optional<std::string>& key) {
  const std::string name = store_folder_name(root);
  std::lock_guard lock(folders_mutex_);
  Folder& cached = folder(name);
  if (key) remove_cookies_with_key(cached.cookies, *key);
  else cached.cookies.clear();
  save_cookies(name, cached);
}

std::optional<std::string> HttpStore::jar_cookie_header(const std::filesystem::path& root, std::string_view url) {
  std::lock_guard lock(folders_mutex_);
  return cookie_header(folder(store_folder_name(root)).cookies, url);
}

std::optional<std::string> HttpStore::jar_store_cookie(const std::filesystem::path& root, std::string_view header,
                                                       std::string_view url) {
  const std::string name = store_folder_name(root);
  std::lock_guard lock(folders_mutex_);
  Folder& cached = folder(name);
  auto stored = store_set_cookie(cached.cookies, header, url);
  save_cookies(name, cached);
  return stored;
}

// Takes no lock, as it looks at the disk and not at the cache. The file may be gone again by the
// time the caller opens it, because `keep_exchange` can drop it.
std::optional<std::filesystem::path> HttpStore::body_file(const std::filesystem::path& root,
                                                          std::string_view id) const {
  if (!is_exchange_id(id)) return std::nullopt;
  const auto path = folder_path(store_folder_name(root)) / "bodies" / std::string(id);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  return path;
}

// The limit is shared by all books: the oldest request goes first, whichever book it belongs to.
void HttpStore::remember_stream_request(const std::filesystem::path& root, std::string id, Outgoing request) {
  std::lock_guard lock(streams_mutex_);
  streams_.push_back({store_folder_name(root), std::move(id), std::move(request)});
  while (streams_.size() > stream_requests_kept) streams_.pop_front();
}

// Ids are matched together with the folder name, so equal ids in two books do not mix. Returns a
// copy, which stays valid when the entry is pushed out.
std::optional<Outgoing> HttpStore::find_stream_request(const std::filesystem::path& root, std::string_view id) {
  const std::string name = store_folder_name(root);
  std::lock_guard lock(streams_mutex_);
  for (const auto& kept : streams_) {
    if (kept.folder == name && kept.id == id) return kept.request;
  }
  return std::nullopt;
}

void HttpStore::queue_note(const std::string& thread, std::string note) {
  std::lock_guard lock(notes_mutex_);
  notes_[thread].push_back(std::move(note));
}

// Hands over the notes in the order they were queued and forgets them, so each is delivered once.
std::vector<std::string> HttpStore::take_notes(const std::string& thread) {
  std::lock_guard lock(notes_mutex_);
  auto found = notes_.find(thread);
  if (found == notes_.end()) return {};
  auto notes = std::move(found->second);
  notes_.erase(found);
  return notes;
}

}  // namespace zenip::requests
