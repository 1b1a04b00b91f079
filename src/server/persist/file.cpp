#include "server/persist/file.hpp"

#include <cerrno>
#include <cstdint>
#include <string>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "settings/home.hpp"

namespace zenip::server::persist {

namespace {

// Every file of the store holds the human's conversations: readable by its owner only,
// whatever rights an older file had, and flushed to disk with its folder.
constexpr fs::ReplaceOptions private_flushed{.mode = 0600, .exact_mode = true, .flush = true};

[[noreturn]] void fail_with(const std::string& context, int error_number) {
  throw Error(context, Error::from_errno(error_number));
}

}  // namespace

std::filesystem::path store_path() { return settings::home_folder() / store_file_name; }

std::filesystem::path backup_path(const std::filesystem::path& store, std::string_view suffix) {
  std::filesystem::path backup = store;
  backup += suffix;
  return backup;
}

void write_file_atomically(const std::filesystem::path& target, std::string_view bytes) {
  // state.json is the large one: its flush must not hold up the journal's appends.
  fs::ReplaceOptions options = private_flushed;
  options.trickle = true;
  auto failure = fs::replace_file(target, bytes, options);
  if (!failure) return;
  if (failure->step == fs::ReplaceFailure::Step::replacing) {
    fail_with("replacing " + target.string(), failure->error_number);
  }
  fail_with("writing " + failure->temporary.string(), failure->error_number);
}

void write_backup(const std::filesystem::path& backup, std::string_view bytes) {
  if (auto failure = fs::replace_file(backup, bytes, private_flushed)) {
    fail_with("writing " + backup.string(), failure->error_number);
  }
}

std::filesystem::path write_new_backup(const std::filesystem::path& store, std::string_view suffix,
                                       std::string_view bytes) {
  fs::ReplaceOptions kept = private_flushed;
  kept.keep_existing = true;
  std::filesystem::path backup = backup_path(store, suffix);
  for (std::uint64_t number = 2;; ++number) {
    auto failure = fs::replace_file(backup, bytes, kept);
    if (!failure) return backup;
    if (failure->step != fs::ReplaceFailure::Step::replacing || failure->error_number != EEXIST) {
      fail_with("writing " + backup.string(), failure->error_number);
    }
    backup = backup_path(store, std::string(suffix) + "-" + std::to_string(number));
  }
}

}  // namespace zenip::server::persist
