#pragma once
// The store's file, state.json in the home folder: the Store as one pretty JSON object
// whose keys follow the Store's fields (`sessions`, `documents`, `comments`, `events`,
// `cursor`, `counters`), each record written by its own table. A missing file is an
// empty store. The layout marks, the further collections and the upgrades of older
// files join here, in this one reader and this one writer.
#include <filesystem>
#include <string>

#include "server/state/store.hpp"

namespace zenip::server {

// The file's text. Fails only when a record refuses a value.
std::string write_store(const Store& store);
// Reads state.json: a missing file gives the empty store; a file that cannot be read
// or parsed is an error naming the file.
Store load_store(const std::filesystem::path& path);
// Replaces the file atomically: a temporary sibling, flushed to disk, renamed over it.
// The file holds conversations, so only its owner may read it (0600).
void write_store_file(const std::filesystem::path& path, const std::string& text);

}  // namespace zenip::server
