#pragma once
// The human's changes to a book's dictionary: listing, adding, editing and deleting
// terms, each recorded in added.txt or deleted.txt so the build neither brings a
// deleted term back nor loses an added one. Each change holds index_lock() around its
// reads and writes. Steps done before a failure keep their effect.
#include <string>
#include <string_view>
#include <vector>

#include "dictation/word_files.hpp"

namespace zenip::dictation {

struct DictionaryTerm {
  std::string term;
  bool added = false;  // added.txt holds exactly this text
  bool operator==(const DictionaryTerm&) const = default;
};

// The entries of woerterbuch.txt in order; unreadable files count as empty.
std::vector<DictionaryTerm> list_dictionary_terms(const Dictionary& dictionary);

// The checked term first in the list unless an entry equals it when ASCII letters
// fold; then recorded as added and no longer deleted.
void add_dictionary_term(const Dictionary& dictionary, std::string_view term);
// The first entry exactly `from` becomes the checked `to` (or `to` goes first), later
// entries equal to an earlier one when fully lower-cased are dropped, and the
// journals follow.
void edit_dictionary_term(const Dictionary& dictionary, std::string_view from, std::string_view to);
// Every entry exactly the term goes; the term is recorded as deleted.
void delete_dictionary_term(const Dictionary& dictionary, std::string_view term);

// Drops every entry whose full lower-casing equals an earlier one's.
void drop_repeated_terms(std::vector<std::string>& terms);

}  // namespace zenip::dictation
