#pragma once
// File operations with the contexts every failure names: "reading ", "writing ",
// "creating ", "removing " + path, then the system's text.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zenip::fs {

// The whole file. Fails with "reading <path>: <system text>".
std::string read_file(const std::filesystem::path& path);

// The whole file, or nothing when it does not exist. Other failures as read_file.
std::optional<std::string> read_file_if_exists(const std::filesystem::path& path);

// Writes `bytes` to a temporary sibling named after the process id, flushes it to
// disk and renames it over `path`, so readers see the old or the new file, never
// a part. `mode` sets the new file's permission bits (0600 for files with secrets).
// Fails with "writing <path>: <system text>".
void write_file_atomic(const std::filesystem::path& path, std::string_view bytes, unsigned mode = 0644);

// Creates `path` only when nothing is there yet and writes `bytes` into it. False
// when an entry already has that name (nothing is written then). A file it created
// and could not fill is removed again. Fails with "creating <path>: <system text>".
bool create_new_file(const std::filesystem::path& path, std::string_view bytes, unsigned mode = 0644);

// Creates a folder and its missing parents. Fails with "creating <path>: ...".
void create_dirs(const std::filesystem::path& path);

// Removes a file; a missing file is no failure. Fails with "removing <path>: ...".
void remove_file(const std::filesystem::path& path);

// Makes `path` the working directory. Fails with "changing into <path>: ...".
void change_dir(const std::filesystem::path& path);

}  // namespace zenip::fs
