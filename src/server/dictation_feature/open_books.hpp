#pragma once
// The open books as dictation sees them: the books whose words a changed page may
// have changed, and every open book with the files its dictionary is built from.
// Closed documents count for nothing. Nothing here fails: a file-system error means
// "not there".
#include <filesystem>
#include <string>
#include <vector>

namespace zenip::server {
class ServerState;
}

namespace zenip::server::dictation {

// An open book whose dictation words may have changed, with the book's own names.
struct BookTerms {
  std::filesystem::path folder;
  std::vector<std::string> terms;
  bool operator==(const BookTerms&) const = default;
};

// The open books that hold a changed markdown page (extension exactly "md"; ".MD" and
// ".markdown" give nothing), each book folder once in document order, with the names
// the book defines for dictation.
std::vector<BookTerms> books_of_changed_markdown(ServerState& state, const std::filesystem::path& changed);

// An open book as the dictation dictionary is built from it: its folder, the file each
// page shows (a linked page's file, else the page's own), in the book's page order, and
// the names the book defines.
struct BookToIndex {
  std::filesystem::path root;
  std::vector<std::filesystem::path> files;
  std::vector<std::string> terms;
  bool operator==(const BookToIndex&) const = default;
};

// Every open book, each folder once in document order; empty when no book is open.
std::vector<BookToIndex> open_books_for_dictation(ServerState& state);

}  // namespace zenip::server::dictation
