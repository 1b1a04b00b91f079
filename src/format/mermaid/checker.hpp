#pragma once
// The Mermaid checker: a diagram's verdict comes from the Mermaid library itself,
// running in the embedded JavaScript engine, so that what a check says is what the
// human's page shows. Only parsing is asked of Mermaid; nothing is laid out.
//
// The library lives in a script the program keeps gzip-compressed in its read-only
// data (Mermaid bundled with a small entry of ours that defines the global
// `ZenipMermaid` with an asynchronous `check`). One thread, named "mermaid", owns the
// engine: it is started on the first check, loads the script once, then serves the
// checks of every caller one after another, each under its own deadline.
//
// The thread's life, as callers see it:
//   loading   callers wait in their send until the script is evaluated
//   serving   each check gets a verdict
//   refusing  the engine could not be made, the script did not load, or a check gave
//             no verdict (a runaway stopped at the deadline, say): every later check
//             is unverified with that reason, and the thread is not replaced
//   ended     the thread is gone (it stopped on a fault): the next check starts a
//             new thread and loads the script again
//
// A check never reports a pass when the engine did not run: every failure of the
// engine is an unverified outcome with its reason.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/format.hpp"
#include "js/engine_thread.hpp"

namespace zenip::format::mermaid {

// The stored script: one gzip member holding the bundled library and our entry.
std::string_view stored_mermaid_script();

// Inflates the gzip member `packed` and evaluates it as a global strict script on
// `context`. Nothing on success, else the reason the checker refuses with:
// "unpacking the mermaid parser: …" (a damaged or missing member) or
// "loading the mermaid parser: …" (the script threw).
std::optional<std::string> load_mermaid_parser(js::Context& context, std::string_view packed);

// What the thread makes of one check.
struct MermaidAnswer {
  enum class Kind { accepted, refused, failed };
  Kind kind = Kind::failed;
  std::string text;  // refused: Mermaid's message; failed: why there is no verdict
};

// One call of `ZenipMermaid.check` on `text`, bounded by `deadline`.
MermaidAnswer invoke_mermaid_check(js::Context& context, std::string_view text, js::Clock::time_point deadline);

// The one error diagnostic of a refusal: the message's first non-blank line, joined by
// a space with its second one; the line after " error on line ", shifted by the
// text's front matter, or else the line after "Error at line " as it stands, which
// already counts the front matter; capped at the text's last line (at least 1). `text`
// is the whole diagram text that was checked.
model::Diagnostic mermaid_refusal_diagnostic(std::string_view message, std::string_view text);

// A checker: the process-wide slot of the current "mermaid" thread and how to start
// one. `check_mermaid` uses one with the stored script and a 20-second deadline; tests
// make their own with a script and a deadline of their choosing.
class MermaidChecker {
 public:
  struct Options {
    // Gives the gzip-compressed script; asked once per started thread.
    std::function<std::string_view()> script = stored_mermaid_script;
    std::chrono::milliseconds timeout{20000};
    std::string thread_name = "mermaid";
  };

  explicit MermaidChecker(Options options);
  ~MermaidChecker();
  MermaidChecker(const MermaidChecker&) = delete;
  MermaidChecker& operator=(const MermaidChecker&) = delete;

  // The verdict on `text`, blocking until it is there. Callable from any thread, by
  // any number at once; the checks run one after another. The verdicts on the last 32
  // texts are remembered, as Mermaid remembers its analyses of the texts it parsed, so
  // that a text checked again unchanged is answered without the hand-over to the
  // thread; none is remembered once a check ended unverified. A thread found gone is
  // replaced once; when the new one cannot be reached either the outcome is
  // unverified ("the mermaid parser stopped answering"). Fails (zenip::Error) only
  // when the system refuses to start a thread: "spawning the mermaid thread: …".
  CheckOutcome check(std::string_view text);

  // The current thread, started when there is none or the current one is gone.
  // Fails as `check` does.
  std::shared_ptr<js::EngineThread> thread();

 private:
  // The thread's answer, or none when it could not be reached (the handle is then
  // marked unreachable for good).
  std::optional<MermaidAnswer> ask(js::EngineThread& engine, std::string_view text);

  std::optional<CheckOutcome> remembered(std::uint64_t hash, std::string_view text);
  void remember(std::uint64_t hash, std::string_view text, const CheckOutcome& outcome);

  Options options_;
  std::mutex slot_mutex_;
  std::shared_ptr<js::EngineThread> slot_;

  struct Verdict {
    std::uint64_t hash = 0;
    std::string text;
    CheckOutcome outcome;
  };
  std::mutex verdicts_mutex_;
  std::vector<Verdict> verdicts_;  // at most 32, the oldest replaced first
  std::size_t next_verdict_ = 0;
  bool verdicts_kept_ = true;  // false for good once a check ended unverified
};

// The process's checker: the stored script, 20 seconds per check.
MermaidChecker& process_mermaid_checker();

// The verdict of Mermaid on a diagram's whole text (front matter included), on the
// process's checker.
CheckOutcome check_mermaid(std::string_view text);

}  // namespace zenip::format::mermaid
