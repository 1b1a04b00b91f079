#pragma once
// The files written lately and by whom, to tell who made a change of a watched file:
// an agent's hook reports the files it wrote, the server notes the pages it changed
// for an agent, and the human's edits through the pages are noted as they are saved.
// Each record holds the file's path (absolute, normalized), the writer (an agent, or
// none for the human), the time on the monotonic clock and the 64-bit FNV-1a hash of
// the file after the write. A file whose present bytes hash to a record's hash was
// written by that record's writer; the newest matching record wins.
//
// Records answer for 600 seconds; older ones are dropped whenever a write is noted.
// The list lives in memory only, under its own lock, never held with the state lock.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zenip::server {

class ServerState;

// An agent as a writer: its session and its collaborator name there.
struct AgentWriter {
  std::string session_id;
  std::string name;
  bool operator==(const AgentWriter&) const = default;
};

// Who wrote a file's present content.
struct FileWriter {
  enum class Kind { unknown, human, agent };
  Kind kind = Kind::unknown;
  AgentWriter agent;  // for Kind::agent
  bool operator==(const FileWriter&) const = default;
};

struct RecentWrite {
  std::filesystem::path path;
  std::optional<AgentWriter> writer;  // none: the human
  std::chrono::steady_clock::time_point at;
  std::uint64_t hash = 0;
};

inline constexpr std::chrono::seconds recent_write_lifetime{600};

class RecentWrites {
 public:
  void add(RecentWrite write);
  // The writer of the newest record with that path and hash; unknown without one.
  FileWriter writer_of(const std::filesystem::path& path, std::uint64_t hash) const;
  std::vector<RecentWrite> copy() const;
  // For tests: every record becomes older by `by`, as if that much time had passed.
  void age(std::chrono::seconds by);

 private:
  mutable std::mutex lock_;
  std::vector<RecentWrite> writes_;
};

// Keeps, in order, the records younger than 600 seconds and those whose time lies after
// `now`; drops the rest.
void forget_old_file_writes(std::vector<RecentWrite>& writes, std::chrono::steady_clock::time_point now);

// The path as the list keeps it: absolute, normalized and with links resolved where
// they resolve; the path unchanged when that fails.
std::filesystem::path recent_write_path(const std::filesystem::path& path);

// Notes a write of the file as it is now (no writer: the human). A file that is no
// regular file or cannot be read notes nothing. The file is hashed in pieces.
void rehash_watched_file(ServerState& state, const std::filesystem::path& path,
                         const std::optional<AgentWriter>& writer);

// Who wrote the file's present content; unknown when the file cannot be read.
FileWriter file_content_writer(ServerState& state, const std::filesystem::path& path);

}  // namespace zenip::server
