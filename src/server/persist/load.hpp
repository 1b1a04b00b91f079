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

#include "server/persist/journal_file.hpp"
#include "server/persist/store.hpp"

namespace zenip::server::persist {

// When the file's hash is taken, for the journal that follows the file.
enum class HashTaken {
  beside_the_reading,  // on a thread of its own while the file is read
  later,               // by whoever needs it, from the bytes kept as read
};

// `file`, when given, gets the file as the load leaves it (StateFile): the hash
// (state_hash) of its bytes as read, or of the bytes written when the load wrote the
// file anew; nothing when there is no file. The journal starts from it, so that a start
// reads the store's file once.
Store load_store(const std::filesystem::path& path, StateFile* file = nullptr,
                 HashTaken when = HashTaken::beside_the_reading);

}  // namespace zenip::server::persist
