/*
 * Hands out and replaces, under one lock, whole copies of what each document's last check
 * compared.
 */
#include "server/watches/checked_books.hpp"

namespace zenip::server {

CheckedBook CheckedBooks::last(const std::string& document_id) const {
  std::lock_guard guard(lock_);
  auto found = by_document_.find(document_id);
  return found == by_document_.end() ? CheckedBook{} : found->second;
}

void CheckedBooks::remember(const std::string& document_id, CheckedBook checked) {
  CheckedBook replaced;  // freed after the lock is released
  // Declared before the guard, hence destroyed after it.
  std::lock_guard guard(lock_);
  std::swap(by_document_[document_id], checked);
  replaced = std::move(checked);
}

}  // namespace zenip::server
