#pragma once
// What a checkout, a switch of branch, a reset or a commit changes about one file of
// a git work tree: the commit HEAD names and the object the index holds for the file.
// The server takes it at each of its own writes of a book file, so that it does not
// put its earlier writes back into a file that came from another branch. Read from the
// repository's own files, without the git program or its library (it is taken under
// the lock of the server's writes, for every page a move rewrites); the index is read
// again only when its file changed. A failure reads as what could be read.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zenip::git {

struct WorkTreeStamp {
  // The commit HEAD names (hex); for a branch without commits, "ref: " and its name.
  std::string head;
  // The object the index holds for the file (hex); empty when it holds none, "?" when
  // the index could not be read.
  std::string staged;
  bool operator==(const WorkTreeStamp&) const = default;
};

// Reads the stamps, keeping the last index read of each repository.
class WorkTreeStamps {
 public:
  // The stamp of the file (an absolute, canonical path); none when no repository holds
  // it. Any thread; the index is read under the reader's own lock.
  std::optional<WorkTreeStamp> of(const std::filesystem::path& file);

 private:
  using Table = std::unordered_map<std::string, std::string>;  // a name, and the object it names
  // A file of the repository read into a table, kept while its size, time and inode hold.
  struct KeptTable {
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::uint64_t inode = 0;
    bool read = false;
    std::optional<Table> table;  // none when it did not read
  };
  // Under lock_.
  const Table* table_of(const std::filesystem::path& file, std::optional<Table> (*read)(std::string_view),
                        bool& missing);
  std::string head_commit(const std::filesystem::path& gitdir, const std::filesystem::path& common);
  std::string staged_object(const std::filesystem::path& gitdir, const std::string& relative);

  std::mutex lock_;
  std::map<std::filesystem::path, KeptTable> kept_;  // the indexes and packed refs read, by path
};

}  // namespace zenip::git
