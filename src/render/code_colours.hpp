#pragma once
// Code coloured by the server as the pages colour it: the pages' own colouring
// (web/src/highlight.ts with the highlight.js and grammars they ship) bundled into a
// script that the embedded JavaScript engine runs on a thread of its own, "colours".
// The server colours the code of the first page it draws into the HTML, so that the
// page stands coloured from its first frame and the pages' drawing of it changes
// nothing on screen.
//
// Colouring is best effort and never holds a page up for long: until the script is
// loaded (the thread is started early, with the server), on a failure, past the time
// the page gives it, or when the answer is not markup of the highlighter's own kind, a
// block is left as it is and the pages colour it as they always did. A block asked for
// is coloured to its end on a worker of the colourer's own even when the page that
// asked stopped waiting, so that the page drawn next has it: on a busy machine the
// first drawing of a grammar can take longer than any page waits.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "js/engine_thread.hpp"

namespace zenip::render {

// The stored script (the bundle, plain).
std::string_view stored_highlight_script();

// A code element once coloured: its class attribute and its inner HTML.
struct ColouredCode {
  std::string class_name;
  std::string html;
};

// Whether `html` is markup the highlighter writes for `text`: only `<span class="…">`
// (classes of letters, digits, `_`, `-`, `:` and spaces) and `</span>`, balanced, around
// text escaped as it escapes it (`&amp;` `&lt;` `&gt;` `&quot;` `&#x27;`) that reads
// back as `text` exactly.
bool is_highlighter_markup(std::string_view html, std::string_view text);

class CodeColourer {
 public:
  struct Options {
    std::string_view (*script)() = stored_highlight_script;
    std::chrono::milliseconds timeout{250};  // per block
    std::string thread_name = "colours";
  };

  explicit CodeColourer(Options options);
  CodeColourer(const CodeColourer&) = delete;
  CodeColourer& operator=(const CodeColourer&) = delete;

  // Starts the thread (and the script's loading) and the worker when there are none;
  // never waits.
  void start();

  // The block's code coloured as the pages would colour it, or nothing (see above).
  // `code_class` and `pre_class` are the class attributes of the <code> element and of
  // the <pre> around it as the page's HTML has them, `text` the code's text. Asks the
  // worker for it and waits for its answer until `until`, but not at all while the
  // script is loading. Answers are kept by the hash of the request, so a page drawn
  // again costs no call; a block whose call failed is asked again by the next page, up
  // to three times.
  std::optional<ColouredCode> colour(std::string_view code_class, std::string_view pre_class, std::string_view text,
                                     js::Clock::time_point until = js::Clock::time_point::max());

 private:
  struct Slot;
  // The engine thread (started when there is none), whether it has loaded its script.
  std::pair<std::shared_ptr<js::EngineThread>, bool> engine();
  void start_worker();  // with mutex_ held
  void work(std::stop_token stop);
  void keep(std::uint64_t key, const std::string& text, std::expected<js::Answer, js::Failure> called);

  Options options_;
  std::mutex mutex_;
  std::condition_variable_any answered_;
  std::shared_ptr<Slot> slot_;
  // Answers by request hash: the colours, or none for good (the pages would leave the
  // block as it is, or the answer was not the highlighter's markup), or none from calls
  // that failed (`failures`, asked again until there are three).
  struct Kept {
    std::optional<ColouredCode> coloured;
    int failures = 0;
  };
  std::unordered_map<std::uint64_t, Kept> kept_;
  struct Asked {
    std::uint64_t key;
    std::string request;
    std::string text;
  };
  std::deque<Asked> asked_;             // waiting for the worker, in the order asked
  std::unordered_set<std::uint64_t> open_;  // asked and not yet answered
  // Last, so that it is stopped and joined (after the call it is in, at most one
  // block's time) before the rest of the colourer goes.
  std::jthread worker_;
};

// The process's colourer: the stored script, a quarter of a second per block.
CodeColourer& process_code_colourer();

}  // namespace zenip::render
