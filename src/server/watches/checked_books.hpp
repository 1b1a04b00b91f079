#pragma once
// What the last watch check of each book document compared against: the content hash
// and file of each watched page in the book it read, and the watches it compared then. A watch of a page whose content hash is the
// same in the book a check reads now still holds what it recorded (page, block,
// property and the page's diagrams all follow from the page's shown text and the
// diagram files its hash covers), so a check renders only the pages that changed.
// Watches set since the last check are always compared. Its own lock, never held with
// the state lock.
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace zenip::server {

struct CheckedBook {
  std::map<std::string, std::string> pages;  // by page id: its hash, a zero byte, its file
  std::set<std::string> watches;             // their ids
};

class CheckedBooks {
 public:
  // What the last check of the document compared against; empty when none.
  CheckedBook last(const std::string& document_id) const;
  void remember(const std::string& document_id, CheckedBook checked);

 private:
  mutable std::mutex lock_;
  std::map<std::string, CheckedBook> by_document_;
};

}  // namespace zenip::server
