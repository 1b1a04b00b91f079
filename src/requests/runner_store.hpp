#pragma once
// What the request runner remembers between sends and across restarts, per book: the
// last five exchanges of each request ("responses.json"), the cookie jar
// ("cookies.json"), the script globals ("globals.json") and the response bodies kept
// apart ("bodies/<exchange id>"), all in one store folder per book under the home
// folder's "http" folder. Besides, in memory only: notes about sent requests waiting
// for a conversation's agent, and the last 32 requests whose answers the pages play
// through the stream route. And the runner's two HTTP clients.
//
// Folders are made 0700 and files 0600: the jar, the globals and the bodies hold
// sessions and tokens. Each file is written whole through "<name>.partial", flushed
// and renamed; a failed write is logged as a warning and the cached state goes on.
// Long bodies are the exception: written as they arrive and not flushed (body_spool.hpp).
// A dropped exchange's body file loses its name at once; freeing its pages is left to
// a thread of the store's own (late_closer.hpp).
// Each store folder is read once per server run and then served from the cache; a body
// file found shorter than its exchange's answer then (cut by a crash) is removed.
//
// Locks: the folders lock (the cache and every file of it), the notes lock and the
// streams lock; no operation holds two.
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/requests/http_exchange.hpp"
#include "requests/body_spool.hpp"
#include "requests/cookie_jar.hpp"
#include "requests/http_client.hpp"
#include "requests/late_closer.hpp"

namespace zenip::requests {

using model::http::Exchange;
using model::http::Outgoing;
using Globals = std::map<std::string, std::string>;
// Request key -> its exchanges, newest first.
using PlaceHistory = std::map<std::string, std::vector<Exchange>>;

inline constexpr std::size_t exchanges_kept = 5;
inline constexpr std::size_t stream_requests_kept = 32;

// "<folder name with every character but letters, digits and _ made ->-<8 hex digits of
// the FNV-1a hash of the whole path>": api-8e343e8a.
std::string store_folder_name(const std::filesystem::path& book_root);

// Replaces the target whole (fs::write_file_atomic), 0600 whatever the umask. Fails
// with the writing context.
void write_http_store_file(const std::filesystem::path& target, std::string_view bytes);

class HttpStore {
 public:
  explicit HttpStore(std::filesystem::path base);
  HttpStore(const HttpStore&) = delete;
  HttpStore& operator=(const HttpStore&) = delete;

  const std::filesystem::path& base() const { return base_; }
  HttpClient& client() { return *client_; }
  HttpClient& stream_client() { return *stream_client_; }

  // Keeps the exchange at the head of its request's list (five at most; a dropped
  // one's body file goes too). `body` are the bytes kept apart, written first to
  // "bodies/<id>".
  Exchange save_exchange(const std::filesystem::path& root, Exchange exchange, std::optional<std::string> body);
  // The same with the body already on disk in `spool`, named "bodies/<id>" first.
  Exchange save_exchange(const std::filesystem::path& root, Exchange exchange, BodySpool spool);
  // A new spool in the book's bodies folder (made when missing). Fails as
  // BodySpool::open, or "creating <folder>: …".
  BodySpool open_body_spool(const std::filesystem::path& root);
  PlaceHistory history(const std::filesystem::path& root, const std::string& place);

  Globals globals(const std::filesystem::path& root);
  void replace_globals(const std::filesystem::path& root, Globals globals);
  // Reads, changes and saves the globals under one hold of the lock, so concurrent
  // changes of different names all survive. Answers the globals after the change.
  Globals update_globals(const std::filesystem::path& root, const std::function<void(Globals&)>& change);
  // Applies only what the scripts changed between `before` and `after`.
  void apply_script_globals(const std::filesystem::path& root, const Globals& before, const Globals& after);

  CookieList cookies(const std::filesystem::path& root);
  void delete_cookies(const std::filesystem::path& root, const std::optional<std::string>& key);
  std::optional<std::string> jar_cookie_header(const std::filesystem::path& root, std::string_view url);
  std::optional<std::string> jar_store_cookie(const std::filesystem::path& root, std::string_view header,
                                              std::string_view url);

  // The stored body of the exchange id ("x" and digits), when its file is there.
  std::optional<std::filesystem::path> body_file(const std::filesystem::path& root, std::string_view id) const;

  void remember_stream_request(const std::filesystem::path& root, std::string id, Outgoing request);
  std::optional<Outgoing> find_stream_request(const std::filesystem::path& root, std::string_view id);

  void queue_note(const std::string& thread, std::string note);
  std::vector<std::string> take_notes(const std::string& thread);

  struct Folder {
    CookieList cookies;
    std::map<std::string, PlaceHistory> responses;
    Globals globals;
  };

 private:
  Folder& folder(const std::string& name);  // under folders_mutex_
  std::filesystem::path folder_path(const std::string& name) const { return base_ / name; }
  void save_responses(const std::string& name, const Folder& folder);
  void save_cookies(const std::string& name, const Folder& folder);
  void save_globals(const std::string& name, const Folder& folder);
  void save_file(const std::string& name, std::string_view file, std::string_view what, std::string_view bytes);
  Exchange keep_exchange(const std::string& name, Exchange exchange);

  struct StreamRequest {
    std::string folder;
    std::string id;
    Outgoing request;
  };

  const std::filesystem::path base_;
  std::unique_ptr<HttpClient> client_;
  std::unique_ptr<HttpClient> stream_client_;
  std::mutex folders_mutex_;
  std::map<std::string, Folder> folders_;
  std::mutex notes_mutex_;
  std::map<std::string, std::vector<std::string>> notes_;
  std::mutex streams_mutex_;
  std::deque<StreamRequest> streams_;
  LateCloser closer_;  // frees the files of dropped bodies
};

}  // namespace zenip::requests
