#pragma once
// Building a book's dictionary from its pages: the word scanner picks the words that
// look like terms, the words the dictionary already knows (its entries, the deleted
// ones, the book's own names) and those the index cache has an answer for are passed
// over, and the rest go to the indexing agent in batches of at most 2000. Its answers
// are kept per book in the index cache "dictionary/<key>-4.json" (a word is never
// asked twice), and the accepted words are appended to woerterbuch.txt. One build at a
// time: it holds index_lock() from its first read to its end. Nothing happens while no
// indexing agent is set up.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dictation/word_scanner.hpp"

namespace zenip::dictation {

struct BookToIndex {
  std::filesystem::path root;
  std::vector<std::filesystem::path> files;
  std::vector<std::string> terms;  // the book's own names
};

inline constexpr std::size_t index_batch_size = 2000;

// Builds and logs its failure ("indexing <root> for the dictionary: ..."); never throws.
// Blocks (the agent runs up to 300 s a batch). Once the thread's caller flag is set
// (cancel.hpp) it ends soon and says nothing: the agent is killed, the batches answered
// stay in the cache, and no word is added.
void build_dictionary(const BookToIndex& book);

// The same, failing with the error that stopped the build (cancel::Cancelled or the
// agent's cancelled run once the caller flag is set).
void build_dictionary_or_fail(const BookToIndex& book);

using IndexCache = std::map<std::string, bool>;

// None without a home folder.
std::optional<std::filesystem::path> index_cache_path(const std::filesystem::path& root);
// A missing or unreadable cache, or one that is not an object of true and false, is empty.
IndexCache read_index_cache(const std::filesystem::path& root);
// Two-space indented, names in byte order, no final line feed; replaced whole.
void write_index_cache(const std::filesystem::path& root, const IndexCache& cache);

// One line per candidate: the word, a tab, the context with tabs made blanks.
std::string candidate_text(const std::vector<IndexCandidate>& batch);
// The JSON array of texts from the first "[" to the last "]". Fails with "no list in
// the answer", "no end of the list in the answer" or the JSON reader's error.
std::vector<std::string> parse_term_list(std::string_view answer);

// The agent's instructions.
std::string_view indexing_prompt();

}  // namespace zenip::dictation
