#pragma once
// `Windows`: the app's link to the server and what it remembers of its windows. One
// lock guards every field; it is held only to read or change them, never while a
// window or web view is touched (the shell copies what it needs and lets go).
//
// The link is Starting (no answer yet, and again after `server_retry`), Failed with
// the message, or Ready with the server's local URL. Window labels are "window-N",
// numbered from 1 and never reused.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "desktop/address.hpp"

namespace zenip::desktop {

struct ServerStarting {};
struct ServerFailed {
  std::string message;
};
struct ServerReady {
  Url local_url;
};
using ServerLink = std::variant<ServerStarting, ServerFailed, ServerReady>;

// The built-in page's scheme: the app serves its own start page under it.
inline constexpr std::string_view builtin_scheme = "zenip-app";
inline constexpr std::string_view builtin_page_url = "zenip-app://app/index.html";
// The update window's fixed label; it is never the current window.
inline constexpr std::string_view update_window_label = "update";

bool is_builtin_page(std::string_view url);

struct LinkSnapshot {
  ServerLink server;
  std::optional<Url> status_url;
};

class Windows {
 public:
  // Takes the next number and gives the new window's label with the link as it is.
  std::pair<std::string, ServerLink> next_window();
  LinkSnapshot link() const;
  // The server's local URL when the link is Ready.
  std::optional<Url> known_server_url() const;

  void set_ready(Url local_url, std::optional<Url> status_url);
  void set_failed(std::string message);
  void set_starting();

  // Remembers the focused window, unless it is the update window.
  void focused(const std::string& label);
  std::optional<std::string> focused_label() const;
  // A window asked to close while showing `url`: a document page (http or https, path
  // under /d/) is remembered as the last document.
  void close_requested(std::string_view url);
  std::optional<Url> closed_document() const;

 private:
  mutable std::mutex lock_;
  std::optional<Url> status_url_;
  std::optional<std::string> focused_label_;
  std::optional<Url> closed_document_;
  ServerLink server_ = ServerStarting{};
  std::uint32_t next_number_ = 0;
};

// The window that actions without a window of their own apply to: the focused one
// while it exists, else the first existing window that is not the update window.
std::optional<std::string> pick_current_window(const std::optional<std::string>& focused,
                                               const std::vector<std::string>& existing);

// Whether this is the app's first start: true only when the home folder is known, has
// no "app-started" yet, and the marker could be written now.
bool claim_first_start(const std::optional<std::filesystem::path>& home);

}  // namespace zenip::desktop
