#pragma once
// The store's files: state.json in the home folder and the siblings persistence makes
// beside it. Every one of them holds the human's conversations, so each is created
// readable by its owner only (0600), and each is written whole through a temporary
// sibling that is flushed to disk before it is renamed over the target, the folder
// flushed after: neither a crash nor a power loss leaves a half-written or empty file.
#include <filesystem>
#include <string_view>

#include "settings/home_files.hpp"

namespace zenip::server::persist {

inline constexpr std::string_view store_file_name = settings::home_files::store;

// The home folder joined with "state.json"; fails like settings::home_folder.
std::filesystem::path store_path();

// The backups: the store file's name with ".pre-m16", ".newer" or ".pre-compact"
// appended, in the same folder.
std::filesystem::path backup_path(const std::filesystem::path& store, std::string_view suffix);

// Replaces `target` with `bytes` through a temporary sibling only this writer uses
// (fs::replace_file): written whole, flushed, renamed, then the folder flushed. Fails
// with "writing <temporary>" or "replacing <target>" around the system's error; a
// failed save removes its temporary file.
void write_file_atomically(const std::filesystem::path& target, std::string_view bytes);

// Writes a backup as durably, through its own temporary sibling, replacing an older
// one. Fails with "writing <backup>" around the system's error.
void write_backup(const std::filesystem::path& backup, std::string_view bytes);

// Writes a backup that never replaces another: at backup_path(store, suffix) when no
// file is there, else at the first free name with "-2", "-3", ... appended
// (state.json.newer-2). Gives the name written. Fails with "writing <name>" around
// the system's error.
std::filesystem::path write_new_backup(const std::filesystem::path& store, std::string_view suffix,
                                       std::string_view bytes);

}  // namespace zenip::server::persist
