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
// A checkpoint appends a mark before its state.json takes its place: the hash of the
// new file's bytes and the last commit it holds. A journal whose header names the file
// before still leads to the one after: its entries past the mark's commit follow it.
//
// Reading tells the tail of an append a kill cut off (a frame the file ends inside of,
// with nothing after it) from damage: a whole frame whose checksum fails, a length that
// runs past frames that follow or over a frame that is whole, zeros inside, a header
// that cannot be read, a journal that follows no state.json beside it. The cut tail is
// dropped quietly. Damage stops the replay where it starts; the journal is kept aside
// as state.journal.bad-N before anything is written, and the log names it and the
// offset.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/mapped_file.hpp"
#include "core/record.hpp"
#include "server/persist/store.hpp"
#include "settings/home_files.hpp"

namespace zenip::server::persist {

inline constexpr std::string_view journal_file_name = settings::home_files::journal;

std::filesystem::path journal_path(const std::filesystem::path& store);

// The entries' format: 2 writes a record edited as the patch of what changed in it; 1
// wrote it whole. Both are read; a binary that knows 1 alone keeps a journal of 2
// aside rather than applying the records it would take for whole.
inline constexpr std::uint32_t journal_format = 2;

struct JournalHeader {
  std::uint32_t journal = journal_format;
  std::optional<std::uint64_t> follows;  // the hash of state.json's bytes; none: no file
  bool operator==(const JournalHeader&) const = default;
};
const record::Struct& describe(record::Tag<JournalHeader>);

// The hash the header keeps of a state.json's bytes.
std::uint64_t state_hash(std::string_view bytes);

// A state.json as the start read it, for the journal that follows it: the hash of its
// bytes, taken beside the reading, or left to be taken later from the bytes kept as
// read (a start with no journal to replay needs it only once a journal follows the file,
// which can wait until the server answers).
struct StateFile {
  std::optional<std::uint64_t> hash;            // taken; none when there is no file
  std::shared_ptr<const fs::MappedFile> bytes;  // kept while the hash is left for later
  // The hash, taken now from the kept bytes when it was left for later.
  std::optional<std::uint64_t> taken_hash() const;
};

// `payload` framed, ready to append.
std::string frame(std::string_view payload);

// A new journal's bytes: the header frame alone.
std::string journal_start(std::optional<std::uint64_t> follows);

// A checkpoint's mark: a state.json whose bytes hash to `checkpoint` holds every
// commit up to `commit`.
struct JournalMark {
  std::uint64_t checkpoint = 0;
  std::uint64_t commit = 0;
  bool operator==(const JournalMark&) const = default;
};
const record::Struct& describe(record::Tag<JournalMark>);

// The mark's frame, ready to append.
std::string mark_frame(std::uint64_t state_hash, std::uint64_t commit);

// A journal found with nothing to apply (its header, perhaps marks), beside a state.json
// whose hash was left for later: whatever file it follows, the store is the file's.
// Whether it follows this one is checked once the hash is taken, before a new journal
// replaces it (keep_aside_unless_followed).
struct FoundJournal {
  std::optional<std::uint64_t> follows;    // its header's
  std::vector<std::uint64_t> checkpoints;  // its marks'
  std::uint64_t end = 0;                   // after its last whole frame
};

// A journal kept aside: where, where its damage starts and what it is.
struct KeptAside {
  std::filesystem::path kept_as;
  std::uint64_t damaged_at = 0;
  std::string damage;
};

struct Replay {
  std::size_t applied = 0;   // entries applied to the store
  std::uint64_t commit = 0;  // the last applied entry's commit number
  // A damaged journal: where its bytes are kept now, where the damage starts and what it is.
  std::optional<std::filesystem::path> kept_aside;
  std::uint64_t damaged_at = 0;
  std::string damage;
  // The journal holds the replayed store and no damage: appends may go on after its
  // last whole frame, at this offset (a cut tail is cut off first).
  std::optional<std::uint64_t> append_at;
  // state.json as the start read it, when the start says (state_known).
  bool state_known = false;
  StateFile state_file;
  // The journal found, when it held nothing to apply and the file's hash was left for later.
  std::optional<FoundJournal> unchecked;
};

// Whether the journal beside `store_file` may hold entries to apply, for which the
// replay needs the file's hash: not when there is none, nor for a short one holding its
// header and marks alone (as a clean stop leaves it). Reads a few KiB at most.
bool journal_may_hold_entries(const std::filesystem::path& store_file);

// A found journal that turns out to follow another state.json than the one of `hash`:
// kept aside as the replay keeps one, and logged. Nothing when it follows that file.
// Fails when it cannot be kept aside.
std::optional<KeptAside> keep_aside_unless_followed(const std::filesystem::path& store_file, const FoundJournal& found,
                                                    const std::optional<std::uint64_t>& hash);

// Replays the journal beside `store_file` onto `store` (as loaded from that file):
// nothing when there is none. An entry that cannot be applied leaves `store` as the
// entries before it left it. Logs what it dropped and what it kept aside; fails only
// when a damaged journal cannot be kept aside (nothing is written then).
Replay replay_journal(const std::filesystem::path& store_file, Store& store);
// The same for a store loaded with its file kept (load_store's `file`): the file is not
// read again, its hash is taken only when a journal is there to be replayed, and the
// replay hands the file on to the journal.
Replay replay_journal(const std::filesystem::path& store_file, Store& store, StateFile file);

}  // namespace zenip::server::persist
