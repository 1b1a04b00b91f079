#pragma once
// Code coloured by the server as the pages colour it: the pages' own colouring
// (web/src/highlight.ts with the highlight.js and grammars they ship) bundled into a
// script that the embedded JavaScript engine runs on a thread of its own, "colours".
// The server colours the code of the first page it draws into the HTML, so that the
// page stands coloured from its first frame and the pages' drawing of it changes
// nothing on screen.
//
// Colouring is best effort and never waits for the engine: until the script is loaded
// (the thread is started early, with the server), on a failure, past the time limit,
// or when the answer is not markup of the highlighter's own kind, a block is left as it
// is and the pages colour it as they always did.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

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

  // Starts the thread (and the script's loading) when there is none; never waits.
  void start();

  // The block's code coloured as the pages would colour it, or nothing (see above).
  // `code_class` and `pre_class` are the class attributes of the <code> element and of
  // the <pre> around it as the page's HTML has them, `text` the code's text. Starts
  // the thread when there is none, and answers nothing until its script is loaded, or
  // once `until` has passed (the block's own time is cut to what is left before it).
  // Answers are kept by the hash of the request, so a page drawn again costs no call,
  // and a block that ran out of its time is not tried again with no more time.
  std::optional<ColouredCode> colour(std::string_view code_class, std::string_view pre_class, std::string_view text,
                                     js::Clock::time_point until = js::Clock::time_point::max());

 private:
  struct Slot;
  std::shared_ptr<js::EngineThread> ready_thread();

  Options options_;
  std::mutex mutex_;
  std::shared_ptr<Slot> slot_;
  // Answers by request hash: the colours, or none for good (the pages would leave the
  // block as it is, or the answer was not the highlighter's markup), or none from a call
  // that failed or ran out of the time it was given (`tried`).
  struct Kept {
    std::optional<ColouredCode> coloured;
    std::chrono::milliseconds tried{};
  };
  std::unordered_map<std::uint64_t, Kept> kept_;
};

// The process's colourer: the stored script, a quarter of a second per block.
CodeColourer& process_code_colourer();

}  // namespace zenip::render
