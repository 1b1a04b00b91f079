#pragma once
// The journal on disk: state.journal beside state.json (0600), a header and then one
// framed entry per group of commits, appended in commit order.
//
// A frame is the payload's length (4 bytes, little-endian), its FNV-1a hash (8 bytes,
// little-endian) and the payload: compact JSON of the header or of a JournalEntry. The
// header names the state.json the journal follows by the hash of its bytes (none: no
// state.json yet), so a journal older than the file beside it (a crash between the
// file's rename and the new journal) is never replayed onto it.
//
// Reading stops at the first frame that is not whole: the tail of an append the crash
// cut off, dropped. A whole frame that cannot be read or applied stops the replay too,
// with an error naming the journal and the offset; that journal is kept aside as
// state.journal.bad-N and never overwritten.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/record.hpp"
#include "server/state/store.hpp"

namespace zenip::server::persist {

inline constexpr std::string_view journal_file_name = "state.journal";

std::filesystem::path journal_path(const std::filesystem::path& store);

struct JournalHeader {
  std::uint32_t journal = 1;            // the format
  std::optional<std::uint64_t> follows;  // the hash of state.json's bytes; none: no file
  bool operator==(const JournalHeader&) const = default;
};
const record::Struct& describe(record::Tag<JournalHeader>);

// The hash the header keeps of a state.json's bytes.
std::uint64_t state_hash(std::string_view bytes);

// `payload` framed, ready to append.
std::string frame(std::string_view payload);

// A new journal's bytes: the header frame alone.
std::string journal_start(std::optional<std::uint64_t> follows);

struct Replay {
  std::size_t applied = 0;   // entries applied to the store
  std::uint64_t commit = 0;  // the last applied entry's commit number
  std::optional<std::filesystem::path> kept_aside;  // a journal with an entry that failed
};

// Replays the journal beside `store_file` onto `store` (as loaded from that file):
// nothing when there is none or it follows another file. Logs what it dropped.
Replay replay_journal(const std::filesystem::path& store_file, Store& store);

}  // namespace zenip::server::persist
