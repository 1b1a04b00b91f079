#pragma once
// Every file and folder the system makes in its home folder (settings::home_folder()),
// by name: a newcomer looking at a home folder finds here what each entry is and who
// writes it, and no name is spelled twice in the code.
#include <string_view>

namespace zenip::settings::home_files {

// The user's settings (settings/settings.hpp).
inline constexpr std::string_view config = "config.toml";

// The server's store (server/persist/): the store itself, the journal of the commits
// since its last whole save (server/state/journal.hpp), and the record of a move of a
// book's files under way, written before its first rename and removed once the store
// follows it, so a start after a power cut makes the store follow what the disk kept
// (server/documents/recorded_move.hpp). The store's backups add a suffix to its name
// (server/persist/file.hpp).
inline constexpr std::string_view store = "state.json";
inline constexpr std::string_view journal = "state.journal";
inline constexpr std::string_view moving = "moving.json";
// Files attached to messages, and the HTTP request runner's files, beside the store.
inline constexpr std::string_view attachments = "attachments";
inline constexpr std::string_view http = "http";

// The running server (server/life/, server/socket/): its address for clients, its
// lock held for its life, its log when a client started it.
inline constexpr std::string_view runtime = "runtime.json";
inline constexpr std::string_view server_lock = "server.lock";
inline constexpr std::string_view socket = "zenip.sock";
inline constexpr std::string_view server_log = "zenip-server.log";
// The marker that the server requires the desktop app's key (server/app_key.cpp).
inline constexpr std::string_view app_key_required = "app-key-required";
// The hash of the key the browser extension was paired with
// (server/links_feature/extension_pairing.cpp).
inline constexpr std::string_view github_extension_key = "github-extension-key";

// The desktop app (app_shell/, desktop/, app_client/): its lock, its log, what its
// updates left and the marker of its first start.
inline constexpr std::string_view app_lock = "app.lock";
// The app's channel, its socket file (client/socket_path.hpp).
inline constexpr std::string_view app_socket = "app.sock";
inline constexpr std::string_view desktop_log = "desktop.log";
inline constexpr std::string_view app_update = "app-update.json";
inline constexpr std::string_view app_version = "app-version";
inline constexpr std::string_view app_started = "app-started";

// Folders of the features: the built-in tour, pulled Figma files, dictation's rules and
// dictionaries, progress runs' logs, caches (compiled scripts, link previews), editor
// icons, plugins and their logs.
inline constexpr std::string_view tour = "tour";
inline constexpr std::string_view figma = "figma";
inline constexpr std::string_view dictation = "dictation";
inline constexpr std::string_view dictionary = "dictionary";
inline constexpr std::string_view progress = "progress";
inline constexpr std::string_view cache = "cache";
inline constexpr std::string_view icons = "icons";
inline constexpr std::string_view plugins = "plugins";
inline constexpr std::string_view logs = "logs";

}  // namespace zenip::settings::home_files
