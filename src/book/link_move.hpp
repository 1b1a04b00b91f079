#pragma once
// Moving pages: when the server moves or renames page files, every relative link that
// pointed at a moved file, and every relative link in a page that itself moved, is
// written anew so that it still reaches the same file: inline links and images,
// reference definitions, src and href attributes in double quotes, the "src" lines of
// embed fences and the front matter's `parent`. When a just-made sub page is taken back,
// the links to it are turned back into their label text.
//
// Pure text and path operations: they read and write no file. Lines no rule changes
// come back byte for byte, with their line endings. A rewritten target is written so
// that a reader finds the same file: characters that would end or split it ("#", "%",
// white space, "<", ">", a double quote, parentheses that do not pair up) are
// percent-encoded.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zenip::book {

// The caller's mapping from a moved file's normalized absolute path to its new path.
using MovedFiles = std::function<std::optional<std::filesystem::path>(const std::filesystem::path&)>;

// What a scan (scan_move_targets) hands each target to, in text order.
class MoveTargetSink {
 public:
  virtual ~MoveTargetSink() = default;
  // A target written as a plain name below a plainly spelled folder, needing no
  // decoding: its normalized path is `folder`, "/" and `name`, and `name` is a piece of
  // the scanned text. Most targets come this way, and none of them is made a path here.
  virtual void name_in_folder(std::string_view folder, std::string_view name) = 0;
  // Any other target: its normalized absolute path's text, the callee's to keep.
  virtual void path(std::string&& path) = 0;
};

struct MoveContext {
  std::filesystem::path old_dir;  // the folder of the page's text before the move, normalized
  std::filesystem::path new_dir;  // after it; the same when the page does not move
  MovedFiles moved;
  // When set, a scan: each target goes here instead of to `moved`, and nothing moves.
  MoveTargetSink* seen = nullptr;
  // Whether `old_dir` is lexically plain with no "/" at its end, worked out once for all
  // the targets of a text: plain names then join onto it as text. False takes the path
  // rules, which give the same paths.
  bool old_dir_plain = false;
  // Only links that lead to a moved file are written anew; the others stay as written
  // even when the text's folder changes.
  bool moved_only = false;
};

struct RewrittenLinks {
  std::string text;
  std::size_t changed = 0;  // link targets written anew, or links removed
};

// The path from `folder` to `file` as a page writes it: ".." for each folder step up,
// then names, joined with "/"; the empty text from a folder to itself. Names compare
// byte by byte.
std::string relative_path_between(const std::filesystem::path& folder, const std::filesystem::path& file);

// Where a link to the absolute `path` must lead after the move: the file's new path
// when it moves, the path itself when only the page moves, none when nothing moves.
std::optional<std::filesystem::path> resolve_moved_target(const MoveContext& context,
                                                          const std::filesystem::path& path);

// The new text of one target as written in a page, or none when it stays: targets with
// a scheme, fragments only, targets starting with "/" or "<", and targets whose file and
// page both stay. The fragment is kept as written.
std::optional<std::string> rewrite_link_target(const MoveContext& context, std::string_view target);

// Rewrites the links of one page's text for a move (see above). The text is rebuilt
// even when nothing changed.
RewrittenLinks rewrite_links_for_move(std::string_view text, const std::filesystem::path& old_dir,
                                      const std::filesystem::path& new_dir, const MovedFiles& moved);

// The same for a text whose links to files that did not move were kept as written for
// another folder than the one it was read from (a page that lay in the archive, whose
// links were left as they read at its place before): a link that, seen from `old_dir`,
// leads to a moved file leads to its new path from `new_dir`; every other link stays.
RewrittenLinks rewrite_links_to_moved_files(std::string_view text, const std::filesystem::path& old_dir,
                                            const std::filesystem::path& new_dir, const MovedFiles& moved);

// Hands `seen` every target a move of a page whose text is `text`, in `folder`, would
// ask its mapping about, as rewrite_links_for_move asks (the normalized absolute
// paths, in text order), and writes no text.
void scan_move_targets(std::string_view text, const std::filesystem::path& folder, MoveTargetSink& seen);

// Replaces each inline link "[label](target)" whose target (its part before "#", as
// written, joined onto `folder`) is `file` by its label; images stay. Web addresses
// stay.
RewrittenLinks unlink_links_to(std::string_view text, const std::filesystem::path& folder,
                               const std::filesystem::path& file);

}  // namespace zenip::book
