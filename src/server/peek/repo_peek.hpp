#pragma once
// Peeking at a commit: folders and files of a project as a commit holds them, read by
// the git program or the built-in reader (the git choice), never from the disk.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "git/choice.hpp"
#include "model/documents/peek.hpp"
#include "project/project.hpp"

namespace zenip::server::peek {

struct RepoCommit {
  std::filesystem::path top;  // the repository's top folder
  std::string commit;         // the full id
  std::shared_ptr<const git::GitChoice> git;  // the choice that found it and reads it
};

// The repository of the project root and the commit `at` names. Fails with "{} is no
// commit" for a text beginning with "-", "git does not know {}" for an unknown one.
RepoCommit resolve_peek_commit(std::shared_ptr<const git::GitChoice> git, const std::filesystem::path& root,
                               std::string_view at);

// The path relative to the top folder, "/"-separated ("" for the top). Fails with "{}
// lies outside the repository" or "{} is no path inside the repository".
std::string repo_relative_path(const std::filesystem::path& top, const std::filesystem::path& path);

// Fails with "{} has no folder {}" (7 characters of the commit, the relative path).
model::FolderListing list_repo_folder(const RepoCommit& commit, const std::filesystem::path& dir);

// A file at the commit: its text, "large" or "binary"; the project root gives
// "folder"; anything else "{} has no file {}".
model::FilePeek read_repo_file(const RepoCommit& commit, const project::Project& project,
                               const std::filesystem::path& path);

}  // namespace zenip::server::peek
