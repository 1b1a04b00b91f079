#pragma once
// Loading state.json once at server start, before anything else uses the state:
// read and parse the file; convert a file of the old conversation layout after
// keeping it as state.json.pre-m16; read the Store (around values a newer version
// wrote, keeping the file as state.json.newer); apply the load-time upgrades; compact
// a file that predates the slim event log (kept once as state.json.pre-compact); and
// write the store back when a conversion or the compaction changed its layout.
//
// A missing file is a fresh start and writes nothing. Every other problem stops the
// start with an error naming the file: "reading <path>", "parsing <path>" (with the
// parser's line and column), "converting the threads of <path>", "writing <backup>".
#include <cstdint>
#include <filesystem>
#include <optional>

#include "server/persist/store.hpp"

namespace zenip::server::persist {

// `file_hash`, when given, gets the hash (state_hash) of the file's bytes as read, or as
// written when the load wrote the file anew; none when there is no file. The journal
// starts from it, so that a start reads the store's file once.
Store load_store(const std::filesystem::path& path, std::optional<std::uint64_t>* file_hash = nullptr);

}  // namespace zenip::server::persist
