#pragma once
// A book's dictation dictionary: the folder "dictionary/<key>" of the home folder,
// where the key is FNV-1a 64 over the book path's text as 16 lower-case hexadecimal
// digits (the path as the book document records it, so two spellings of one folder
// give two dictionaries). Three word files share one line format, one entry per
// line, trimmed, empty and "#" lines skipped:
//   woerterbuch.txt  the terms, in their order (the methods and the build write it)
//   added.txt        the terms the human added or wrote through an edit
//   deleted.txt      the terms the human deleted or replaced
// Reading for a listing counts an unreadable file as empty. Reading for a change
// counts only a missing file as empty: any other failure (not UTF-8, unreadable)
// fails with "reading <file>" and nothing is written, so no entry is ever lost to a
// rewrite. Every write replaces the file whole through a temporary sibling and a
// rename.
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zenip::dictation {

struct Dictionary {
  std::filesystem::path folder;
  std::filesystem::path book;
  bool operator==(const Dictionary&) const = default;
};

// The 16 hexadecimal digits naming the book's dictionary and index cache.
std::string dictionary_key(const std::filesystem::path& book);

// The dictionary of the book; none only when there is no home folder. When the
// dictionary has no woerterbuch.txt yet, an older one in the book's folder is copied
// in unchanged (every failure of that ignored).
std::optional<Dictionary> dictionary_of_book(const std::filesystem::path& book);
std::filesystem::path dictionary_word_file(const Dictionary& dictionary);

// The entries of a word file's text.
std::vector<std::string> read_word_list(std::string_view text);
// Removes every entry equal to the term when ASCII letters fold; order stays.
void remove_word(std::vector<std::string>& words, std::string_view term);

// The entries of a word file; missing, unreadable or not UTF-8: none.
std::vector<std::string> read_term_lines(const std::filesystem::path& file);
// The entries of a word file about to be rewritten: missing gives none, any other
// failure fails with "reading <file>".
std::vector<std::string> read_term_lines_for_change(const std::filesystem::path& file);

// The trimmed term; fails with "a term is one line of text that does not start with #"
// when it is empty, holds a line break or starts with "#".
std::string check_term(std::string_view text);

// In added.txt or deleted.txt: drops every entry equal to the term when ASCII letters
// fold, appends the term when asked, and writes the file back (an empty list as an
// empty file). Fails with "reading <file>", the system's error of creating the
// folder, or "writing <file>".
void update_term_journal(const Dictionary& dictionary, std::string_view file_name, std::string_view term,
                         bool append);

// woerterbuch.txt for a change (see read_term_lines_for_change).
std::vector<std::string> read_dictionary_words(const Dictionary& dictionary);
// The entries of deleted.txt, fully lower-cased.
std::set<std::string> read_deleted_terms(const Dictionary& dictionary);
// Writes woerterbuch.txt, each entry followed by "\n" (an empty list: one "\n").
// Fails with "creating <folder>" or "writing <file>", over the cause.
void write_dictionary_words(const Dictionary& dictionary, const std::vector<std::string>& words);

// A ticket key such as JIRA-1234: an ASCII capital, then capitals or digits (two
// characters at least before the first "-"), then one or more ASCII digits only.
bool is_ticket_key(std::string_view word);

// The one lock of the dictionary's writers, for the whole process: a build holds it
// from its first read to its end, and the human's changes hold it around their reads
// and writes, so a build's merge never overwrites a change made meanwhile.
std::mutex& index_lock();

}  // namespace zenip::dictation
