#pragma once
// Where a drawn diagram goes: the file named on the command line, or by default a file
// named after the diagram in a folder "zenip-renders" of the temporary folder. That
// folder is this user's own (mode 0700): in the shared temporary folder another user
// could otherwise plant it, or the picture's name, as a link to a file of ours.
#include <filesystem>
#include <string>
#include <string_view>

namespace zenip::browser {

// The default picture of `diagram`: <temporary folder>/zenip-renders/<stem>-<8 hex>.<png|svg>,
// the stem the file name without its last extension ("diagram" for no name, "..",
// or a stem that is not UTF-8), the digits the low 32 bits of the 64-bit FNV-1a of the
// path's text. The folder is not created here.
std::filesystem::path render_output_path(const std::filesystem::path& diagram, bool png);

// Makes `folder` this user's private folder: created with mode 0700 when missing; an
// existing one must be a real folder (not a link) owned by this user, and is narrowed
// to 0700. Fails with "<folder> is a link, not a folder", "<folder> belongs to another
// user", or the system's failure.
void ensure_private_folder(const std::filesystem::path& folder);

// Writes the picture atomically (a temporary sibling renamed over the target), so a
// link planted at the name is replaced, never followed. Fails with "writing <path>: …".
void write_picture(const std::filesystem::path& path, std::string_view bytes);

}  // namespace zenip::browser
