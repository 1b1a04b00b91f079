#include "server/persist/journal_file.hpp"

#include <cstring>
#include <utility>

#include "core/error.hpp"
#include "core/fs.hpp"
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

// The next whole frame's payload at `at`, advancing it; nothing at the end or at a
// frame the file does not hold whole.
std::optional<std::string_view> next_frame(std::string_view bytes, std::size_t& at, bool& damaged) {
  damaged = false;
  if (bytes.size() - at < frame_head) return std::nullopt;
  const std::uint64_t length = get_le(bytes, at, 4);
  const std::uint64_t hash = get_le(bytes, at + 4, 8);
  if (length == 0 || length > bytes.size() - at - frame_head) return std::nullopt;
  std::string_view payload = bytes.substr(at + frame_head, length);
  if (text::fnv1a64(payload) != hash) {
    // A frame that ends the file is an append cut short; one that more frames follow is damage.
    damaged = at + frame_head + length < bytes.size();
    return std::nullopt;
  }
  at += frame_head + length;
  return payload;
}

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

std::uint64_t state_hash(std::string_view bytes) { return text::fnv1a64(bytes); }

std::string frame(std::string_view payload) {
  std::string out;
  out.reserve(frame_head + payload.size());
  put_le(out, payload.size(), 4);
  put_le(out, text::fnv1a64(payload), 8);
  out.append(payload);
  return out;
}

std::string journal_start(std::optional<std::uint64_t> follows) {
  return frame(to_compact(JournalHeader{1, follows}));
}

Replay replay_journal(const std::filesystem::path& store_file, Store& store) {
  Replay replay;
  const std::filesystem::path path = journal_path(store_file);
  std::optional<std::string> bytes = fs::read_file_if_exists(path);
  if (!bytes) return replay;
  std::optional<std::string> state = fs::read_file_if_exists(store_file);

  std::size_t at = 0;
  bool damaged = false;
  std::optional<std::string_view> head = next_frame(*bytes, at, damaged);
  JournalHeader header;
  try {
    if (!head) throw Error("no header");
    header = from_text<JournalHeader>(*head);
  } catch (const Error& error) {
    log::warn(journal_log_target, "{} is no journal zenip reads ({}); it is left out", path.string(), error.message());
    return replay;
  }
  // A journal that follows another store file is older than this one: all it holds is there.
  const bool follows_this = header.follows.has_value() == state.has_value() &&
                            (!state || header.follows.value_or(0) == state_hash(*state));
  if (header.journal != 1 || !follows_this) return replay;

  for (;;) {
    const std::size_t offset = at;
    std::optional<std::string_view> payload = next_frame(*bytes, at, damaged);
    std::optional<std::string> failure;
    if (payload) {
      try {
        JournalEntry entry = from_text<JournalEntry>(*payload);
        const std::uint64_t commit = entry.commit;
        apply_entry(store, std::move(entry));
        ++replay.applied;
        replay.commit = commit;
        continue;
      } catch (const Error& error) {
        failure = error.message();
      }
    } else if (damaged) {
      failure = "its checksum does not match";
    } else {
      if (offset < bytes->size()) {
        log::warn(journal_log_target, "{}: the last {} bytes are an entry cut short; they are dropped", path.string(),
                  bytes->size() - offset);
      }
      break;
    }
    replay.kept_aside = keep_aside(path);
    log::error(journal_log_target,
               "{}: the entry at offset {} cannot be applied: {}; the replay stops there, with {} entries applied, "
               "and the journal is kept as {}",
               path.string(), offset, *failure, replay.applied, replay.kept_aside->string());
    break;
  }
  return replay;
}

}  // namespace zenip::server::persist
