#pragma once
// Moving a file or folder to a place where nothing is yet. The server moves page
// files into the archive, back out of it, into the Trash and back; a file that
// appeared at the target meanwhile must never be replaced, so the rename itself
// refuses a taken target (RENAME_NOREPLACE), and the copy a move across file systems
// falls back to creates its target exclusively.
#include <filesystem>

namespace zenip::fs {

// Moves `from` to `to`, making the folders `to` needs. Fails with "<to> exists
// already" when anything is at `to` (nothing changes then), "cannot make <folder>",
// "cannot move <from> to <to>" or "cannot remove <from>", each over the system's
// text. When renaming is impossible (another file system) a file is copied and its
// source removed; when the source cannot be removed the copy stays and the failure
// is reported. A folder that cannot be renamed fails with "cannot move ...". A move
// that returns is on the disk: the folders of `from` and `to` are flushed.
void move_path(const std::filesystem::path& from, const std::filesystem::path& to);

// The fallback of move_path for one file: copies its bytes into a new file at `to`
// (created exclusively) and removes `from`. Same failures as move_path.
void move_file_by_copy(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace zenip::fs
