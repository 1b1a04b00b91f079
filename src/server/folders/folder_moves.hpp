#pragma once
// Moving a folder's directory with its pages. Two ways, both run with page_tree_lock()
// held and the state lock not:
// - relocate_folder (a move or rename inside the book): the links of the whole book
//   follow, zenip.toml's paths follow, the state's keys and the favourites follow;
//   commit_folder_move then announces each page as `page_renamed` and the folder as
//   `folder_moved`.
// - move_folder_with_pages (into the archive, out of it, back): no link is rewritten;
//   the archive's marker file says which key the folder had.
//
// Once the directory moved, the state follows it whatever fails after: such a failure
// comes back in `failure`, for the caller to answer after it committed its events and
// kept its undo step.
#include <cstddef>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "book/book.hpp"
#include "model/documents/document.hpp"
#include "server/pages/page_files.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::folders {

struct Relocated {
  std::vector<pages::PageFileMove> moves;  // the pages, in book order
  std::size_t links = 0;                   // rewritten in pages that stayed
  std::size_t threads = 0;
  std::exception_ptr failure;
};

// Fails, changing nothing, "<old> is no folder", "a folder cannot go into itself",
// "<new key> exists already", or with the move's failure.
Relocated relocate_folder(ServerState& state, const model::Document& document, const book::Book& book,
                          const std::filesystem::path& old_dir, const std::filesystem::path& new_dir);

// `page_renamed` for each moved page ("moved to <new key>"), then `folder_moved`. The
// book is the one from before the move.
void commit_folder_move(ServerState& state, const model::Document& document, const book::Book& book,
                        const std::filesystem::path& old_dir, const std::filesystem::path& new_dir,
                        const std::vector<pages::PageFileMove>& moves);

struct MovedFolder {
  std::vector<pages::PageFileMove> moves;  // the markdown files, in the order found
  std::size_t threads = 0;
  std::exception_ptr failure;
};

// With a marker text (archiving), the stamp folder of `to` gets the marker first, so a
// folder never lies in the archive without it; without one, the marker of `from`'s
// stamp folder goes and the archive folders left empty go. Fails, changing nothing,
// "<to> exists already", "<to> lies outside the book", or with the marker's or the
// move's failure.
MovedFolder move_folder_with_pages(ServerState& state, const model::Document& document, const book::Book& book,
                                   const std::filesystem::path& from, const std::filesystem::path& to,
                                   const std::optional<std::string>& marker);

// The archive's stamp folder that holds the path, none outside the archive.
std::optional<std::filesystem::path> stamp_folder_of(const std::filesystem::path& path,
                                                     const std::filesystem::path& root);

}  // namespace zenip::server::folders
