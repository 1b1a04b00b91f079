#pragma once
// The Trash: files and folders the server takes away are never deleted, they go to
// the user's Trash as Linux file managers keep it (the freedesktop.org Trash):
// `$XDG_DATA_HOME/Trash`, else `$HOME/.local/share/Trash`, the item in `files/` and a
// `info/<name>.trashinfo` beside it that says where it came from and when:
//
//   [Trash Info]
//   Path=/home/me/book/archive/plan%20old.md
//   DeletionDate=2026-12-17T16:05:09
//
// The info file is created exclusively before the move, so it claims the name: two
// moves at once never pick the same one. Names follow the file's: plan.md, then
// "plan 2.md", "plan 3.md".
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zenip::fs {

// The Trash folder, with its `files` and `info` folders made when missing. Fails with
// "HOME is not set" (when XDG_DATA_HOME does not name a folder either), or the system's
// text when the folders cannot be made.
std::filesystem::path trash_folder();

// The number after which the next search for a free name in the Trash starts, per
// trashed name: a name trashed again and again (every "untitled" page undone) would
// otherwise try each taken number once more, one look-up each, for ever longer. A name
// given back meanwhile (the Trash emptied) is only skipped: any free name will do.
// Kept by the one who trashes (a server's features), so servers keep none in common.
class TrashNames {
 public:
  int first(const std::string& key);
  void taken(const std::string& key, int n);

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, int> next_;
};

// Moves a file or folder into the Trash and gives its path there (in `files/`). A file
// without an extension is named as a page ("notes" becomes notes.md, ".env" .env.md);
// a folder keeps its name. Fails as trash_folder, or with move_path's failures (then
// the claimed name is given back and nothing moved, unless a copy could not remove its
// source).
std::filesystem::path move_to_trash(TrashNames& names, const std::filesystem::path& path);

// Takes an item out of the Trash to `to` (move_path's failures) and removes its info
// file.
void restore_from_trash(const std::filesystem::path& trashed, const std::filesystem::path& to);

// The info file of an item in the Trash's `files` folder.
std::filesystem::path trash_info_of(const std::filesystem::path& trashed);

// A path as the info file's Path= writes it: bytes other than letters, digits, "/",
// "-", "_", "." and "~" percent-encoded.
std::string trash_path_text(const std::filesystem::path& path);

}  // namespace zenip::fs
