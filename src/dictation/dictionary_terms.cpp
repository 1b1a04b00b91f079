/*
 * Applies a change to a book's word list by reading the whole list, editing it in memory and
 * writing it back, then brings the two journals into line. Add and edit check the new text before
 * they take the lock, so a failing check touches no file. The word list is written before the
 * journals, and a term just put in ends up recorded in added.txt and struck from deleted.txt.
 */
#include "dictation/dictionary_terms.hpp"

#include <algorithm>
#include <set>

#include "core/text.hpp"
#include "core/unicode_case.hpp"

namespace zenip::dictation {

std::vector<DictionaryTerm> list_dictionary_terms(const Dictionary& dictionary) {
  auto added_list = read_term_lines(dictionary.folder / "added.txt");
  std::set<std::string> added(added_list.begin(), added_list.end());
  std::vector<DictionaryTerm> terms;
  for (auto& word : read_term_lines(dictionary_word_file(dictionary))) {
    // Looked up before the next line moves the word away.
    bool was_added = added.contains(word);
    terms.push_back({std::move(word), was_added});
  }
  return terms;
}

void add_dictionary_term(const Dictionary& dictionary, std::string_view raw) {
  std::string term = check_term(raw);
  std::lock_guard hold(index_lock());
  auto words = read_dictionary_words(dictionary);
  // Folds ASCII letters only: "api" finds "API", but "ärzte" does not find "Ärzte". A known term
  // keeps its spelling and place, and just the journals are updated.
  bool known = std::ranges::any_of(words, [&](const std::string& w) { return text::equals_ascii_caseless(w, term); });
  if (!known) {
    words.insert(words.begin(), term);
    write_dictionary_words(dictionary, words);
  }
  update_term_journal(dictionary, "added.txt", term, true);
  update_term_journal(dictionary, "deleted.txt", term, false);
}

void edit_dictionary_term(const Dictionary& dictionary, std::string_view from, std::string_view raw_to) {
  std::string to = check_term(raw_to);
  std::lock_guard hold(index_lock());
  auto words = read_dictionary_words(dictionary);
  auto found = std::ranges::find(words, from);
  if (found != words.end()) {
    *found = to;
  } else {
    words.insert(words.begin(), to);
  }
  // Has to follow the change, since the new text may repeat another entry: in the list Foo, Bar,
  // editing Bar to foo gives Foo, foo and then Foo alone.
  drop_repeated_terms(words);
  write_dictionary_words(dictionary, words);
  // A change of ASCII case alone, or no change, counts as the same term, so `from` is not recorded
  // as deleted.
  if (text::equals_ascii_caseless(from, to)) {
    update_term_journal(dictionary, "added.txt", to, true);
    update_term_journal(dictionary, "deleted.txt", to, false);
    return;
  }
  update_term_journal(dictionary, "deleted.txt", from, true);
  update_term_journal(dictionary, "added.txt", from, false);
  update_term_journal(dictionary, "added.txt", to, true);
  update_term_journal(dictionary, "deleted.txt", to, false);
}

void delete_dictionary_term(const Dictionary& dictionary, std::string_view term) {
  std::lock_guard hold(index_lock());
  auto words = read_dictionary_words(dictionary);
  // Matches the exact text, so a spelling in other case stays. The journals below are updated even
  // when no entry matched.
  std::erase(words, term);
  write_dictionary_words(dictionary, words);
  update_term_journal(dictionary, "added.txt", term, false);
  update_term_journal(dictionary, "deleted.txt", term, true);
}

void drop_repeated_terms(std::vector<std::string>& terms) {
  std::set<std::string> seen;
  // insert reports false for a lower-cased form already seen, so the first spelling survives and
  // the order is kept.
  std::erase_if(terms, [&](const std::string& term) { return !seen.insert(text::unicode_lower(term)).second; });
}

}  // namespace zenip::dictation
