/*
 * Maps a book to its dictionary folder and reads and rewrites the word files in it. Looking up a
 * dictionary may already write, because that is when an older word file is copied in. Changes
 * follow one path: read the entries strictly, edit the list in memory, create the folder, replace
 * the file whole. The functions do not lock, so whoever makes a change holds index_lock() from the
 * read to the write.
 */
#include "dictation/word_files.hpp"

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "dictation/readable_text.hpp"
#include "settings/home.hpp"
#include "settings/home_files.hpp"

namespace zenip::dictation {
namespace {

namespace stdfs = std::filesystem;

bool is_ascii_capital(char c) { return c >= 'A' && c <= 'Z'; }

// Where an older installation kept the book's word file.
stdfs::path older_word_file(const stdfs::path& book) {
  // An error while looking counts as "not a folder", so the file is then sought beside the book:
  // "/a/book.md" gives "/a/woerterbuch.txt", while a folder "/a/book" gives
  // "/a/book/woerterbuch.txt".
  std::error_code ec;
  if (fs::is_directory(book, ec)) return book / "woerterbuch.txt";
  stdfs::path parent = book.parent_path();
  return (parent.empty() ? book : parent) / "woerterbuch.txt";
}

void bring_in_older_word_file(const Dictionary& dictionary) {
  // The status is that of the entry itself, without following a link, so even a dangling link
  // counts as the dictionary's own file and is not replaced.
  std::error_code ec;
  (void)fs::symlink_status(dictionary_word_file(dictionary), ec);
  if (!ec) return;  // the dictionary has its own file already
  auto older = readable_text(older_word_file(dictionary.book));
  if (!older) return;
  try {
    fs::create_dirs(dictionary.folder);
    fs::write_file_atomic(dictionary_word_file(dictionary), *older);
  } catch (const Error&) {
    // the dictionary then starts empty
  }
}

// Puts line feeds between the words but none after the last; the callers add that one, each with
// its own rule for an empty list.
std::string joined_lines(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& word : words) {
    if (!out.empty()) out += '\n';
    out += word;
  }
  return out;
}

}  // namespace

// The lossy conversion gives a path that is not valid UTF-8 a key too.
std::string dictionary_key(const stdfs::path& book) { return text::fnv1a64_hex(text::from_utf8_lossy(book.string())); }

std::optional<Dictionary> dictionary_of_book(const stdfs::path& book) {
  stdfs::path home;
  try {
    home = settings::home_folder();
  } catch (const Error&) {
    return std::nullopt;
  }
  Dictionary dictionary{home / settings::home_files::dictionary / dictionary_key(book), book};
  bring_in_older_word_file(dictionary);
  return dictionary;
}

stdfs::path dictionary_word_file(const Dictionary& dictionary) { return dictionary.folder / "woerterbuch.txt"; }

std::vector<std::string> read_word_list(std::string_view content) {
  std::vector<std::string> words;
  for (std::string_view line : text::split_lines(content)) {
    std::string_view entry = text::trim(line);
    if (entry.empty() || entry.starts_with('#')) continue;
    words.emplace_back(entry);
  }
  return words;
}

// Only ASCII letters fold: "jira" removes "JIRA", but "ärger" leaves "Ärger" in place.
void remove_word(std::vector<std::string>& words, std::string_view term) {
  std::erase_if(words, [&](const std::string& word) { return text::equals_ascii_caseless(word, term); });
}

std::vector<std::string> read_term_lines(const stdfs::path& file) {
  auto content = readable_text(file);
  return content ? read_word_list(*content) : std::vector<std::string>{};
}

std::vector<std::string> read_term_lines_for_change(const stdfs::path& file) {
  auto bytes = fs::read_file_if_exists(file);  // "reading <file>" over the system's error
  if (!bytes) return {};
  if (!text::is_valid_utf8(*bytes)) throw Error("reading " + file.string(), Error("the file is not UTF-8 text"));
  return read_word_list(*bytes);
}

std::string check_term(std::string_view raw) {
  std::string_view term = text::trim(raw);
  // Such a term would not survive the file format: read_word_list would skip a "#" line as a
  // comment and read a term with a line break as two entries.
  if (term.empty() || text::holds_line_break(term) || term.starts_with('#')) {
    throw Error("a term is one line of text that does not start with #");
  }
  return std::string(term);
}

void update_term_journal(const Dictionary& dictionary, std::string_view file_name, std::string_view term,
                         bool append) {
  const stdfs::path file = dictionary.folder / file_name;
  auto words = read_term_lines_for_change(file);
  // Removing before appending moves a known term to the end in its new spelling: "jira", "Kafka"
  // with "Jira" appended becomes "Kafka", "Jira".
  remove_word(words, term);
  if (append) words.emplace_back(term);
  std::error_code ec;
  fs::create_directories(dictionary.folder, ec);
  if (ec) throw Error(ec.message());
  std::string content = joined_lines(words);
  if (!content.empty()) content += '\n';
  fs::write_file_atomic(file, content);
}

std::vector<std::string> read_dictionary_words(const Dictionary& dictionary) {
  return read_term_lines_for_change(dictionary_word_file(dictionary));
}

std::set<std::string> read_deleted_terms(const Dictionary& dictionary) {
  std::set<std::string> deleted;
  // The whole of Unicode is folded here, unlike in remove_word, so a lookup in this set has to
  // lower-case its word with text::unicode_lower as well.
  for (const auto& word : read_term_lines(dictionary.folder / "deleted.txt")) deleted.insert(text::unicode_lower(word));
  return deleted;
}

void write_dictionary_words(const Dictionary& dictionary, const std::vector<std::string>& words) {
  std::error_code ec;
  fs::create_directories(dictionary.folder, ec);
  if (ec) throw Error("creating " + dictionary.folder.string(), Error(ec.message()));
  fs::write_file_atomic(dictionary_word_file(dictionary), joined_lines(words) + "\n");
}

bool is_ticket_key(std::string_view word) {
  std::size_t dash = word.find('-');
  // The test for two characters before the dash also makes word[0] valid. "AB-12" passes, "A-1"
  // fails here, and "AB-1-2" fails below because the second dash is no digit.
  if (dash == std::string_view::npos || dash < 2 || !is_ascii_capital(word[0])) return false;
  for (char c : word.substr(0, dash)) {
    if (!is_ascii_capital(c) && !text::is_ascii_digit(c)) return false;
  }
  std::string_view digits = word.substr(dash + 1);
  if (digits.empty()) return false;
  for (char c : digits) {
    if (!text::is_ascii_digit(c)) return false;
  }
  return true;
}

std::mutex& index_lock() {
  // The mutex is not recursive, so code that runs under it must not call anything that locks it
  // again.
  static std::mutex lock;
  return lock;
}

}  // namespace zenip::dictation
