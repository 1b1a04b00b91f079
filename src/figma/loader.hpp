#pragma once
// Loading a pulled Figma file: its variables, text styles and settings as one shared,
// read-only FigmaFile, with the warnings reading them gave. Loads are cached per file
// key in the loader's FileCache (a server's features keep one for the server's life)
// and reused while none of the three files has a new last-write time, so every render
// of a page with Figma blocks costs three `stat` calls once the file is loaded.
//
// Any thread may load; the cache's lock is held only for a lookup and an insert, never
// while files are read.
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "figma/variables.hpp"

namespace zenip::figma {

// The last-write times of variables.json, text-styles.json and figma.toml, in
// nanoseconds since the epoch; 0 for a file whose metadata cannot be read.
using FileStamps = std::array<std::int64_t, 3>;

// home folder / figma / key, or the home folder's error ("HOME is not set").
std::expected<std::filesystem::path, std::string> figma_file_folder(std::string_view key);
FileStamps figma_file_stamps(const std::filesystem::path& folder);

// The loads kept, by file key, with the stamps they were read at; `mutex` guards
// `entries`. Kept by whoever loads: a server's features, or a command, renderer or
// test of its own where it runs.
struct FileCache {
  struct Entry {
    FileStamps stamps{};
    std::shared_ptr<const FigmaFile> record;
  };
  std::mutex mutex;
  std::map<std::string, Entry, std::less<>> entries;
};

// "the variables of Figma file KEY are not pulled yet: zenip figma pull KEY".
std::string not_pulled_text(std::string_view key);

// The file's record or an error text (not pulled, not JSON, no `meta`, no home
// folder). A figma.toml or text-styles.json that does not read is left out with a
// warning in the record. A failed load changes nothing in the cache.
std::expected<std::shared_ptr<const FigmaFile>, std::string> load_figma_settings(FileCache& cache,
                                                                                 std::string_view key);

}  // namespace zenip::figma
