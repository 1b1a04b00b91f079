#pragma once
// File operations with the contexts their failures name, beyond the reading,
// writing, creating and removing of core/fs: copying, JSON files that must parse,
// paths without a folder, and the fetch of a pull request's branch.
#include <cstdint>
#include <filesystem>

#include "core/error.hpp"
#include "core/json.hpp"

namespace zenip::settings {

// Copies a file over `to`. Fails with "copying <from> to <to>: <system text>".
void copy_file_over(const std::filesystem::path& from, const std::filesystem::path& to);

// The JSON value of a file's text. Fails with "<path> is no JSON, left alone" over
// the reader's error, so that the caller leaves a file it cannot read untouched.
json::value parse_json_file(const std::filesystem::path& path, std::string_view text);

// "<path> has no parent directory"
Error no_parent_directory(const std::filesystem::path& path);

// "git fetch of pull request #<n> failed: <message>"; an error that says git is
// missing (code "git_missing") passes through unchanged so its caller still knows it.
Error pull_request_fetch_error(std::uint64_t number, const Error& failure);

}  // namespace zenip::settings
