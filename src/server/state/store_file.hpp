#pragma once
// The store's file, state.json in the home folder: the Store written as one pretty JSON
// object by its own table (store.hpp), each record inside by its own. A missing file is
// the empty store with its layout marks set. The upgrades of older files join here.
#include <filesystem>
#include <string>

#include "server/state/store.hpp"

namespace zenip::server {

// The file's text. Fails only when a record refuses a value.
std::string write_store(const Store& store);
// Reads state.json: a missing file gives empty_store(); a file that cannot be parsed
// fails with "parsing <path>", one whose records cannot be read with "reading <path>".
Store load_store(const std::filesystem::path& path);
// Replaces the file atomically: a temporary sibling, flushed to disk, renamed over it.
// The file holds conversations, so only its owner may read it (0600).
void write_store_file(const std::filesystem::path& path, const std::string& text);

}  // namespace zenip::server
