#pragma once
// The files agents wrote lately, as their hooks report them: path, writer, time and a
// 64-bit FNV-1a hash of the bytes, kept 10 minutes. The file watcher uses them to
// tell who changed a watched file. The list has its own lock, never the state lock.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "core/time.hpp"

namespace zenip::server {

struct RecentWrite {
  std::filesystem::path path;
  std::string session_id;
  std::string collaborator;
  time::Timestamp at;
  std::uint64_t hash = 0;
};

// Reads the file (through its canonical path when it resolves) and records the write.
// Only a regular file is read; anything else, or a file that cannot be read, records
// nothing.
void rehash_watched_file(const std::filesystem::path& path, const std::string& session_id,
                         const std::string& collaborator, time::Timestamp now);

// A copy of the writes recorded in the last 10 minutes, oldest first.
std::vector<RecentWrite> recent_writes(time::Timestamp now);

}  // namespace zenip::server
