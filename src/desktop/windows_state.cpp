/*
 * Keeps the server link and the window memory behind one lock: the set_ methods replace the link,
 * and the readers return copies that stay valid after the lock is released. pick_current_window
 * and claim_first_start stand apart from that state and work on their arguments, the latter also
 * on a marker file.
 */
#include "desktop/windows_state.hpp"

#include <algorithm>

#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "settings/home_files.hpp"

namespace zenip::desktop {

bool is_builtin_page(std::string_view url) { return scheme_of(url) == builtin_scheme; }

// The number is raised and the link copied under one lock, so windows opened at the same time get
// different labels, "window-1" and then "window-2".
std::pair<std::string, ServerLink> Windows::next_window() {
  std::lock_guard guard(lock_);
  ++next_number_;
  return {"window-" + std::to_string(next_number_), server_};
}

LinkSnapshot Windows::link() const {
  std::lock_guard guard(lock_);
  return {server_, status_url_};
}

std::optional<Url> Windows::known_server_url() const {
  std::lock_guard guard(lock_);
  if (const auto* ready = std::get_if<ServerReady>(&server_)) return ready->local_url;
  return std::nullopt;
}

void Windows::set_ready(Url local_url, std::optional<Url> status_url) {
  std::lock_guard guard(lock_);
  server_ = ServerReady{std::move(local_url)};
  status_url_ = std::move(status_url);
}

void Windows::set_failed(std::string message) {
  std::lock_guard guard(lock_);
  server_ = ServerFailed{std::move(message)};
  status_url_.reset();
}

// Unlike set_failed, this keeps the status URL, so link() can still return it while the server
// starts.
void Windows::set_starting() {
  std::lock_guard guard(lock_);
  server_ = ServerStarting{};
}

void Windows::focused(const std::string& label) {
  if (label == update_window_label) return;
  std::lock_guard guard(lock_);
  focused_label_ = label;
}

std::optional<std::string> Windows::focused_label() const {
  std::lock_guard guard(lock_);
  return focused_label_;
}

// Any other address, such as the built-in page, leaves the document remembered earlier in place.
void Windows::close_requested(std::string_view url) {
  auto parsed = parse_absolute(url);
  if (!parsed) return;
  std::string scheme = scheme_of(url);
  if (scheme != "http" && scheme != "https") return;
  if (!parsed->encoded_path().starts_with("/d/")) return;
  std::lock_guard guard(lock_);
  closed_document_ = std::move(*parsed);
}

std::optional<Url> Windows::closed_document() const {
  std::lock_guard guard(lock_);
  return closed_document_;
}

std::optional<std::string> pick_current_window(const std::optional<std::string>& focused,
                                               const std::vector<std::string>& existing) {
  // The focused label is not cleared when its window closes, so it must be looked up first: with
  // "window-2" focused and "update" and "window-3" existing, the result is "window-3".
  if (focused && std::find(existing.begin(), existing.end(), *focused) != existing.end()) return focused;
  for (const auto& label : existing) {
    if (label != update_window_label) return label;
  }
  return std::nullopt;
}

bool claim_first_start(const std::optional<std::filesystem::path>& home) {
  if (!home) return false;
  std::error_code error;
  std::filesystem::path marker = *home / settings::home_files::app_started;
  // When the marker cannot be looked up, the answer is also false, so an unreadable home folder
  // does not look like a first start every time.
  if (fs::exists(marker, error) || error) return false;
  try {
    fs::create_dirs(*home);
    return fs::create_new_file(marker, "");
  } catch (...) {
    return false;
  }
}

}  // namespace zenip::desktop
