#pragma once
// The tour: zenip's own sample project for a first start, in `tour/` of the home folder.
// Its 23 files (a book of fifteen chapters, the guide's instructions, a small JavaScript
// module with a test script) are built into the program, and a git repository holds
// them on `main` with a branch `tour-change` to review.
//
// `create_tour` leaves a tour that is there (its ticked tasks stay); `reset_tour`
// writes it anew. A failed write leaves no half-written tour: the folder is removed.
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "core/json.hpp"

namespace zenip::tour {

inline constexpr std::string_view tour_branch = "tour-change";

// Where the tour is, and whether this call wrote it.
struct TourResult {
  std::filesystem::path path;  // the tour folder
  std::filesystem::path book;  // its book folder
  std::string branch;          // always tour_branch
  bool created = false;
};

// `path`, `book`, `branch`, `created`, in this order.
json::value tour_result_json(const TourResult& result);

// The home folder's `tour`; fails like the home folder ("HOME is not set").
std::filesystem::path tour_dir();

// Writes the tour unless its folder holds a `.git` folder already.
TourResult create_tour();
// The same for the server, which sets the tour up before it opens or guides it.
inline TourResult prepare_tour() { return create_tour(); }

// Removes the tour folder ("removing <path>: ...") and writes the tour anew.
TourResult reset_tour();

// Writes the files and the repository into `folder`; on failure removes the folder.
void write_tour(const std::filesystem::path& folder);

// The tour's files in the order they are written, paths with "/" separators.
std::span<const std::string_view> tour_file_paths();

// A tour file's contents by its relative path ("\" read as "/"), or nothing.
std::optional<std::string_view> tour_file(std::string_view path);

}  // namespace zenip::tour
