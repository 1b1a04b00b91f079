/*
 * Finds words in a book's pages that speech recognition is likely to misspell and adds them to the
 * book's dictionary. All pages are scanned first; words with a cached verdict are settled at once,
 * and the rest go to the agent in batches. The cache is written after each batch but the
 * dictionary only once at the end, so an interrupted run adds no words, yet a later one can reuse
 * its verdicts. build_dictionary_or_fail holds the index lock from reading the cache to that last
 * write, and build_dictionary turns its Errors into a log line.
 */
#include "dictation/dictionary_build.hpp"

#include <chrono>
#include <mutex>
#include <set>
#include <span>

#include "core/cancel.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/json.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "dictation/dictation_agents.hpp"
#include "dictation/word_files.hpp"
#include "settings/home.hpp"
#include "settings/home_files.hpp"

namespace zenip::dictation {
namespace {

namespace stdfs = std::filesystem;

using Known = std::set<std::string>;

// Words in this set are neither asked about nor added. Deleted terms are among them, so a word the
// user removed does not come back.
Known known_terms(const Dictionary& dictionary, const std::vector<std::string>& terms) {
  Known known;
  for (const auto& word : read_term_lines(dictionary_word_file(dictionary))) known.insert(text::unicode_lower(word));
  // Inserted as read, unlike the other two sources: lookups use lower-cased keys, so
  // read_deleted_terms has to deliver lower case.
  for (const auto& word : read_deleted_terms(dictionary)) known.insert(word);
  for (const auto& word : terms) known.insert(text::unicode_lower(word));
  return known;
}

// One unreadable page ends the whole run, and does so before the agent is asked anything, since
// scanning comes first.
std::string read_page(const stdfs::path& file) {
  auto bytes = fs::read_file(file);  // "reading <file>" over the system's error
  if (!text::is_valid_utf8(bytes)) throw Error("reading " + file.string(), Error("the file is not UTF-8 text"));
  return bytes;
}

// Sorts each page's candidates into accepted words and words to ask about.
void sort_candidates(const BookToIndex& book, const IndexCache& cache, Known& known, std::vector<std::string>& accepted,
                     std::vector<IndexCandidate>& ask) {
  for (const auto& file : book.files) {
    cancel::stop_if_cancelled();
    for (auto& candidate : scan_page_words(read_page(file))) {
      std::string key = text::unicode_lower(candidate.word);
      // The insert both tests and marks: "Foo" on one page and "foo" on the next share the key
      // "foo", so only the first is kept, with its spelling and context.
      if (!known.insert(key).second) continue;
      auto cached = cache.find(key);
      if (cached == cache.end()) {
        ask.push_back(std::move(candidate));
      } else if (cached->second) {
        accepted.push_back(std::move(candidate.word));
      }
    }
  }
}

void ask_batch(const AgentChoice& agent, const BookToIndex& book, std::span<const IndexCandidate> batch,
               IndexCache& cache, std::vector<std::string>& accepted) {
  std::vector<IndexCandidate> items(batch.begin(), batch.end());
  auto run = dictation_agent_run(agent, std::chrono::seconds(300), std::string(indexing_prompt()), candidate_text(items), true);
  // Lets a stop reach the agent while it runs; the checks between batches would have to wait for
  // its answer.
  run.cancel = cancel::flag();
  std::string answer = integrations::run_agent_cli(run);
  std::vector<std::string> terms;
  try {
    terms = parse_term_list(answer);
  } catch (const Error& error) {
    // Thrown before any verdict of this batch is stored, so a later run asks about these words
    // again.
    throw Error("reading the list of " + agent.name, error);
  }
  std::set<std::string> candidates;
  for (const auto& item : items) candidates.insert(text::unicode_lower(item.word));
  std::set<std::string> answered;
  for (const auto& term : terms) {
    std::string key = text::unicode_lower(term);
    // Terms that were not in the batch are dropped, so the agent cannot bring in words of its own.
    if (candidates.contains(key)) answered.insert(key);
  }
  for (const auto& item : items) {
    std::string key = text::unicode_lower(item.word);
    bool yes = answered.contains(key);
    // A word the agent left out is stored as a no, not left open; otherwise each run would ask
    // about it again. The accepted word keeps the spelling of the page, not that of the answer.
    cache[key] = yes;
    if (yes) accepted.push_back(item.word);
  }
  write_index_cache(book.root, cache);
}

// Reads the deleted terms and the current words anew instead of using what known_terms saw. Agent
// calls may take minutes, and the user can edit the dictionary meanwhile; stale lists would bring
// back deleted words or lose new ones.
void merge_indexed_terms(const Dictionary& dictionary, std::vector<std::string> accepted) {
  auto deleted = read_deleted_terms(dictionary);
  std::erase_if(accepted, [&](const std::string& word) { return deleted.contains(text::unicode_lower(word)); });
  if (accepted.empty()) return;
  auto words = read_dictionary_words(dictionary);
  words.insert(words.end(), accepted.begin(), accepted.end());
  write_dictionary_words(dictionary, words);
}

}  // namespace

// Without a path, reading gives an empty cache and writing does nothing, so indexing still works
// but keeps no verdicts for the next run.
std::optional<stdfs::path> index_cache_path(const stdfs::path& root) {
  try {
    return settings::home_folder() / settings::home_files::dictionary / (dictionary_key(root) + "-4.json");
  } catch (const Error&) {
    return std::nullopt;
  }
}

IndexCache read_index_cache(const stdfs::path& root) {
  IndexCache cache;
  auto path = index_cache_path(root);
  if (!path) return cache;
  std::optional<std::string> content = fs::read_regular_file(*path);
  if (!content) return cache;
  json::value value;
  try {
    value = json::parse(*content);
  } catch (const Error&) {
    return cache;
  }
  const auto* object = value.if_object();
  if (object == nullptr) return cache;
  for (const auto& [name, verdict] : *object) {
    // One value that is not a boolean discards the whole cache, including entries already taken:
    // {"a": true, "b": 1} gives an empty one. The price is only that the words are asked about
    // again.
    if (!verdict.is_bool()) return {};
    cache[std::string(name)] = verdict.get_bool();
  }
  return cache;
}

void write_index_cache(const stdfs::path& root, const IndexCache& cache) {
  auto path = index_cache_path(root);
  if (!path) return;
  std::error_code ec;
  fs::create_directories(path->parent_path(), ec);
  // Unlike a missing path, a folder that cannot be created is an error and ends the run.
  if (ec) throw Error(ec.message());
  json::object object;
  for (const auto& [name, verdict] : cache) object[name] = verdict;  // the map keeps byte order
  fs::write_file_atomic(*path, json::to_pretty(object));
}

std::string candidate_text(const std::vector<IndexCandidate>& batch) {
  std::string out;
  for (const auto& candidate : batch) {
    out += candidate.word;
    out += '\t';
    // The tab after the word must be the only one in the line, as it separates the two fields for
    // the agent; tabs inside the context become blanks.
    for (char c : candidate.context) out += c == '\t' ? ' ' : c;
    out += '\n';
  }
  return out;
}

// Cutting from the first "[" to the last "]" tolerates prose or a code fence around the list:
// Here: ["a", "b"] done is parsed as ["a", "b"]. A single item that is not a string rejects the
// whole answer.
std::vector<std::string> parse_term_list(std::string_view answer) {
  std::size_t open = answer.find('[');
  if (open == std::string_view::npos) throw Error("no list in the answer");
  std::size_t close = answer.rfind(']');
  if (close == std::string_view::npos || close < open) throw Error("no end of the list in the answer");
  json::value list = json::parse(answer.substr(open, close - open + 1));
  const auto* array = list.if_array();
  if (array == nullptr) throw Error("the answer's list is no array of texts");
  std::vector<std::string> terms;
  for (const auto& item : *array) {
    if (!item.is_string()) throw Error("the answer's list is no array of texts");
    terms.emplace_back(item.get_string());
  }
  return terms;
}

std::string_view indexing_prompt() {
  // Static, because the function returns a view into it. The prompt describes the tab-separated
  // lines of candidate_text and asks for the array that parse_term_list reads, so a change to
  // either format belongs here too.
  static const std::string prompt =
      "Du baust ein W\u00f6rterbuch f\u00fcr die Nachbearbeitung diktierter Texte. Eine Spracherkennung "
      "(SuperWhisper) schreibt deutsche und englische Diktate mit, danach korrigiert ein Modell den Text mit Hilfe "
      "dieses W\u00f6rterbuchs. Ins W\u00f6rterbuch geh\u00f6ren Begriffe, die eine Spracherkennung beim Diktieren "
      "wahrscheinlich falsch schreibt: Namen von Produkten, Werkzeugen, Modellen, Firmen, Personen und Projekten, "
      "Bezeichner aus Code (CamelCase, snake_case), Flags, Abk\u00fcrzungen und Ticketschl\u00fcssel. Nicht hinein "
      "geh\u00f6ren gew\u00f6hnliche deutsche oder englische W\u00f6rter, auch keine zusammengesetzten Substantive "
      "und keine gebeugten Formen. Du bekommst je Zeile einen Kandidaten und, durch Tab getrennt, die Zeile, in der "
      "er steht. Antworte nur mit einem JSON-Array der Begriffe, die ins W\u00f6rterbuch geh\u00f6ren, in der "
      "Schreibweise des Kandidaten.";
  return prompt;
}

void build_dictionary_or_fail(const BookToIndex& book) {
  auto agent = index_agent_choice();
  if (!agent) return;
  // Taken before the cache is read, since each write replaces the whole file: two runs side by
  // side would lose each other's verdicts.
  std::lock_guard hold(index_lock());
  IndexCache cache = read_index_cache(book.root);
  auto dictionary = dictionary_of_book(book.root);
  if (!dictionary) return;
  Known known = known_terms(*dictionary, book.terms);
  std::vector<std::string> accepted;
  std::vector<IndexCandidate> ask;
  sort_candidates(book, cache, known, accepted, ask);
  for (std::size_t at = 0; at < ask.size(); at += index_batch_size) {
    cancel::stop_if_cancelled();
    // The last batch may be smaller: with a size of 100, 250 words would go out as 100, 100 and
    // 50. With nothing to ask, the loop is skipped and only cached words are merged.
    std::size_t count = std::min(index_batch_size, ask.size() - at);
    ask_batch(*agent, book, std::span<const IndexCandidate>(ask).subspan(at, count), cache, accepted);
  }
  if (!accepted.empty()) merge_indexed_terms(*dictionary, std::move(accepted));
}

void build_dictionary(const BookToIndex& book) {
  try {
    build_dictionary_or_fail(book);
  } catch (const Error& error) {
    // Stopped by its caller (the server stopping): the verdicts so far stay in the cache.
    if (cancel::requested()) return;
    log::warn("zenip::server::dictionary", "indexing {} for the dictionary: {}", book.root.string(), error.message());
  }
}

}  // namespace zenip::dictation
