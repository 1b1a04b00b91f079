#include "server/persist/journal_file.hpp"

#include <algorithm>
#include <cstring>
#include <vector>
#include <utility>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "server/persist/journal_entry.hpp"

namespace zenip::server::persist {

namespace {

constexpr std::string_view journal_log_target = "zenip::server::store";
constexpr std::size_t frame_head = 12;

void put_le(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

std::uint64_t get_le(std::string_view bytes, std::size_t at, int count) {
  std::uint64_t value = 0;
  for (int i = count; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// A frame of the journal: where it starts and its payload.
struct Frame {
  std::size_t offset = 0;
  std::string_view payload;
};

// What reading the frames found: the whole ones, where the last ended, and what
// stopped the reading when it was damage rather than the end or a cut tail.
struct Frames {
  std::vector<Frame> whole;
  std::size_t end = 0;
  std::size_t tail = 0;  // the bytes of a cut tail after `end`
  std::optional<std::string> damage;  // at `end`
};

bool only_zeros(std::string_view bytes) {
  return bytes.find_first_not_of('\0') == std::string_view::npos;
}

// Whether a whole frame, checksum and all, starts anywhere after `from`: then a frame
// that seemed to run past the end is no cut tail, its length is damaged.
bool whole_frame_after(std::string_view bytes, std::size_t from) {
  for (std::size_t at = from + 1; at + frame_head < bytes.size(); ++at) {
    const std::uint64_t length = get_le(bytes, at, 4);
    if (length == 0 || length > bytes.size() - at - frame_head) continue;
    std::string_view payload = bytes.substr(at + frame_head, length);
    if (payload.front() != '{' || payload.back() != '}') continue;
    if (text::fnv1a64(payload) == get_le(bytes, at + 4, 8)) return true;
  }
  return false;
}

// Why the frame at `at`, which the file ends inside of, is damage and no cut tail;
// nothing when it is what a kill during an append leaves.
std::optional<std::string> damage_of_short_frame(std::string_view bytes, std::size_t at) {
  std::string_view rest = bytes.substr(at + frame_head);
  if (!rest.empty() && text::fnv1a64(rest) == get_le(bytes, at + 4, 8)) {
    return "its length (" + std::to_string(get_le(bytes, at, 4)) + ") is damaged: the entry after it is whole";
  }
  if (!rest.empty() && rest.front() != '{') return "it holds no entry";
  if (whole_frame_after(bytes, at)) {
    return "its length (" + std::to_string(get_le(bytes, at, 4)) + ") runs past the entries that follow it";
  }
  return std::nullopt;
}

Frames read_frames(std::string_view bytes) {
  Frames frames;
  std::size_t at = 0;
  for (;;) {
    frames.end = at;
    const std::size_t left = bytes.size() - at;
    if (left == 0) return frames;
    // Less than a frame's head: a kill during the append's first bytes. (Zeros from a
    // whole head on are no kill's: a file grown without its data, kept aside as damage.)
    if (left < frame_head) {
      frames.tail = left;
      return frames;
    }
    const std::uint64_t length = get_le(bytes, at, 4);
    if (length == 0) {
      frames.damage = "zeros stand where an entry begins";
      return frames;
    }
    if (length > left - frame_head) {
      frames.damage = damage_of_short_frame(bytes, at);
      if (!frames.damage) frames.tail = left;
      return frames;
    }
    std::string_view payload = bytes.substr(at + frame_head, length);
    if (text::fnv1a64(payload) != get_le(bytes, at + 4, 8)) {
      // A kill leaves a frame cut short, never a whole one that does not match.
      frames.damage = only_zeros(payload.substr(0, std::min<std::size_t>(payload.size(), 64)))
                          ? "zeros stand inside an entry"
                          : "its checksum does not match";
      return frames;
    }
    frames.whole.push_back({at, payload});
    at += frame_head + length;
  }
}

bool is_mark(std::string_view payload) { return payload.starts_with("{\"checkpoint\":"); }

std::filesystem::path keep_aside(const std::filesystem::path& journal) {
  for (int n = 1;; ++n) {
    std::filesystem::path aside = journal;
    aside += ".bad-" + std::to_string(n);
    if (fs::rename_no_replace(journal, aside) == 0) return aside;
    if (errno != EEXIST) throw Error("keeping " + journal.string() + " aside", Error::from_errno(errno));
  }
}

}  // namespace

std::filesystem::path journal_path(const std::filesystem::path& store) {
  return store.parent_path() / journal_file_name;
}

using namespace zenip::record;

const Struct& describe(Tag<JournalHeader>) {
  static const Struct s = structure("JournalHeader", {
      field<&JournalHeader::journal>("journal"),
      field<&JournalHeader::follows>("follows", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<JournalMark>) {
  static const Struct s = structure("JournalMark", {
      field<&JournalMark::checkpoint>("checkpoint"),
      field<&JournalMark::commit>("commit"),
  });
  return s;
}

std::uint64_t state_hash(std::string_view bytes) { return text::fnv1a64(bytes); }

std::optional<std::uint64_t> StateFile::taken_hash() const {
  if (bytes) return state_hash(bytes->bytes());
  return hash;
}

std::string frame(std::string_view payload) {
  std::string out;
  out.reserve(frame_head + payload.size());
  put_le(out, payload.size(), 4);
  put_le(out, text::fnv1a64(payload), 8);
  out.append(payload);
  return out;
}

std::string journal_start(std::optional<std::uint64_t> follows) {
  return frame(to_compact(JournalHeader{journal_format, follows}));
}

std::string mark_frame(std::uint64_t state_hash, std::uint64_t commit) {
  return frame(to_compact(JournalMark{state_hash, commit}));
}

namespace {

// The commit the journal's entries follow on from for this state.json: 0 when its
// header names the file, a mark's commit when a checkpoint's mark names it; none when
// it follows another file (or none).
std::optional<std::uint64_t> follows_from(const JournalHeader& header, const std::vector<Frame>& frames,
                                          const std::optional<std::uint64_t>& hash) {
  if (header.follows == hash) return 0;
  if (!hash) return std::nullopt;
  std::optional<std::uint64_t> from;
  for (std::size_t i = 1; i < frames.size(); ++i) {
    if (!is_mark(frames[i].payload)) continue;
    const JournalMark mark = from_text<JournalMark>(frames[i].payload);
    if (mark.checkpoint == *hash) from = mark.commit;
  }
  return from;
}

void set_aside(const std::filesystem::path& path, Replay& replay, std::size_t offset, std::string damage) {
  replay.kept_aside = keep_aside(path);
  replay.damaged_at = offset;
  replay.damage = std::move(damage);
  replay.append_at.reset();
  log::error(journal_log_target,
             "{}: {} at offset {}; the replay stops there, with {} entries applied, and the journal is kept as {}",
             path.string(), replay.damage, offset, replay.applied, replay.kept_aside->string());
}

// Applies one whole frame's entry unless state.json holds it already (commit up to
// `from`); a mark raises the commit number alone.
void apply_frame(std::string_view payload, std::uint64_t from, Store& store, Replay& replay) {
  // Commits go on from the last number the journal holds, so that appends after
  // the replay never pass for ones a mark says state.json holds.
  if (is_mark(payload)) {
    replay.commit = std::max(replay.commit, from_text<JournalMark>(payload).commit);
    return;
  }
  JournalEntry entry = from_text<JournalEntry>(payload);
  const std::uint64_t commit = entry.commit;
  replay.commit = std::max(replay.commit, commit);
  if (commit <= from) return;
  apply_entry(store, std::move(entry));
  ++replay.applied;
}

// The journal as found, when nothing in it is to be applied whatever file it follows:
// a readable header of a known format and marks alone, without damage.
std::optional<FoundJournal> with_nothing_to_apply(const Frames& frames, Replay& replay) {
  if (frames.whole.empty() || frames.damage) return std::nullopt;
  FoundJournal found;
  std::uint64_t last_commit = 0;
  try {
    const auto header = from_text<JournalHeader>(frames.whole.front().payload);
    if (header.journal < 1 || header.journal > journal_format) return std::nullopt;
    found.follows = header.follows;
    for (std::size_t i = 1; i < frames.whole.size(); ++i) {
      if (!is_mark(frames.whole[i].payload)) return std::nullopt;
      const auto mark = from_text<JournalMark>(frames.whole[i].payload);
      found.checkpoints.push_back(mark.checkpoint);
      last_commit = std::max(last_commit, mark.commit);
    }
  } catch (const Error&) {
    return std::nullopt;
  }
  found.end = frames.end;
  replay.commit = last_commit;
  return found;
}

}  // namespace

bool journal_may_hold_entries(const std::filesystem::path& store_file) {
  // Far more than a header and a few marks; an entry makes a journal longer.
  constexpr std::uintmax_t short_journal = 4096;
  const std::filesystem::path path = journal_path(store_file);
  std::error_code unknown;
  const std::uintmax_t size = fs::file_size(path, unknown);
  if (unknown) return unknown != std::errc::no_such_file_or_directory;
  if (size > short_journal) return true;
  std::optional<std::string> bytes = fs::read_file_if_exists(path);
  if (!bytes) return false;
  Replay unused;
  return !with_nothing_to_apply(read_frames(*bytes), unused);
}

std::optional<KeptAside> keep_aside_unless_followed(const std::filesystem::path& store_file, const FoundJournal& found,
                                                    const std::optional<std::uint64_t>& hash) {
  if (found.follows == hash) return std::nullopt;
  if (hash && std::ranges::find(found.checkpoints, *hash) != found.checkpoints.end()) return std::nullopt;
  Replay replay;
  set_aside(journal_path(store_file), replay, 0,
            hash ? "it follows another state.json than the one beside it" : "it follows a state.json that is not there");
  return KeptAside{*replay.kept_aside, replay.damaged_at, replay.damage};
}

Replay replay_journal(const std::filesystem::path& store_file, Store& store) {
  std::optional<std::uint64_t> hash;
  if (fs::exists(journal_path(store_file))) {
    if (std::optional<std::string> state = fs::read_file_if_exists(store_file)) hash = state_hash(*state);
  }
  Replay replay = replay_journal(store_file, store, StateFile{hash, nullptr});
  return replay;
}

Replay replay_journal(const std::filesystem::path& store_file, Store& store, StateFile file) {
  Replay replay;
  replay.state_known = true;
  const std::filesystem::path path = journal_path(store_file);
  std::optional<std::string> bytes = fs::read_file_if_exists(path);
  if (!bytes) {
    replay.state_file = std::move(file);
    return replay;
  }
  const Frames frames = read_frames(*bytes);
  if (file.bytes) {
    // Nothing to apply: the hash can wait for the journal, which checks then.
    if (std::optional<FoundJournal> found = with_nothing_to_apply(frames, replay)) {
      if (frames.tail > 0) {
        log::info(journal_log_target, "{}: the last {} bytes are an append cut short; they are dropped", path.string(),
                  frames.tail);
      }
      replay.unchecked = std::move(found);
      replay.state_file = std::move(file);
      return replay;
    }
  }
  // A journal to follow the file or not: its hash is needed now.
  replay.state_file.hash = file.taken_hash();
  const std::optional<std::uint64_t>& state = replay.state_file.hash;

  JournalHeader header;
  std::optional<std::uint64_t> from;
  try {
    if (frames.whole.empty()) throw Error(frames.damage.value_or("it has no header"));
    header = from_text<JournalHeader>(frames.whole.front().payload);
    if (header.journal < 1 || header.journal > journal_format) {
      throw Error("it is of format " + std::to_string(header.journal) + ", not 1 to " + std::to_string(journal_format));
    }
    from = follows_from(header, frames.whole, state);
  } catch (const Error& error) {
    set_aside(path, replay, 0, "its header cannot be read (" + error.message() + ")");
    return replay;
  }
  if (!from) {
    set_aside(path, replay, 0,
              state ? "it follows another state.json than the one beside it"
                    : "it follows a state.json that is not there");
    return replay;
  }

  // An entry of edits can fail half applied: the store then goes back to the file's,
  // and the entries before it are applied again.
  std::optional<Store> loaded;
  if (frames.whole.size() > 1) loaded = store;
  for (std::size_t i = 1; i < frames.whole.size(); ++i) {
    try {
      apply_frame(frames.whole[i].payload, *from, store, replay);
    } catch (const Error& error) {
      set_aside(path, replay, frames.whole[i].offset, "the entry cannot be applied (" + error.message() + ")");
      store = std::move(*loaded);
      Replay again;
      for (std::size_t j = 1; j < i; ++j) apply_frame(frames.whole[j].payload, *from, store, again);
      return replay;
    }
  }
  if (frames.damage) {
    set_aside(path, replay, frames.end, *frames.damage);
    return replay;
  }
  if (frames.tail > 0) {
    log::info(journal_log_target, "{}: the last {} bytes are an append cut short; they are dropped", path.string(),
              frames.tail);
  }
  replay.append_at = frames.end;
  return replay;
}

}  // namespace zenip::server::persist
