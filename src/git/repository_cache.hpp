#pragma once
// Where the built-in reader found each path's repository, so opening it again needs no
// search: kept by one owner (a server's features, given to its GitChoiceCache) and
// reached through the git choices that cache gives out (git/choice.hpp). Its own lock,
// held only for a lookup or an insert, never while a repository is opened.
#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

namespace zenip::git {

class RepositoryCache {
 public:
  // The modification time of a repository's config file, when it existed.
  struct ConfigStamp {
    bool existed = false;
    std::filesystem::file_time_type time{};
    bool operator==(const ConfigStamp&) const = default;
  };
  // The folder to open the repository from again without a search (the work folder,
  // or the git folder of a bare repository), its git folder and the config file
  // whose changes make the entry stale.
  struct Entry {
    std::filesystem::path open_path;
    std::filesystem::path git_dir;
    std::filesystem::path config_file;
    ConfigStamp stamp;
  };

  // The entry kept for a canonical path.
  std::optional<Entry> find(const std::filesystem::path& key);
  // Keeps an entry; a full cache is emptied first, a path's repository is cheap to find again.
  void remember(const std::filesystem::path& key, Entry entry);

 private:
  static constexpr std::size_t limit_ = 64;
  std::mutex lock_;  // guards entries_
  std::map<std::filesystem::path, Entry> entries_;
};

}  // namespace zenip::git
