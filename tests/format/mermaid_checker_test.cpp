// The Mermaid checker: Mermaid's own verdict through the stored script, the turning of
// its message into a diagnostic, and the life of the checker's thread (runaway checks,
// concurrent callers, a thread that goes away, a damaged script) driven by small
// scripts of our own with short deadlines.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/fs.hpp"
#include "format/mermaid/checker.hpp"
#include "format/mermaid/compiled_script.hpp"
#include "format/mermaid/mermaid.hpp"

namespace zenip::format::mermaid {
namespace {

using std::chrono::milliseconds;

// Packs the test scripts the way the checker expects to receive them, in a single `deflate` call.
// A failed EXPECT is recorded but does not leave the function, so the stream is ended and a string
// comes back in that case too. Empty input still gives a complete gzip member, which is not the
// same as an empty string.
std::string gzip(std::string_view plain) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
  // Without it the packed script would lack the two leading bytes that the stored script is tested
  // for below.
  EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // `deflateBound` has to come after the init, because the bound depends on the settings made
  // there. The buffer must hold the whole output: the single call with `Z_FINISH` returns
  // `Z_STREAM_END` only when nothing is left to write.
  std::string out(deflateBound(&stream, plain.size()) + 64, '\0');
  // The cast only satisfies zlib's non-const input pointer; `deflate` reads these bytes and does
  // not write them.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  stream.avail_in = static_cast<uInt>(plain.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  // Cuts off the unused zero bytes, which would otherwise trail the gzip member. `total_out` is a
  // field of our own struct, taken here before the stream is ended.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Stands in for the bundle: answers by the text it is given.
const char* const stand_in_script = R"js(
  globalThis.ZenipMermaid = {
    async check(text) {
      await null;
      if (text === 'spin') for (;;) {}
      if (text === 'no ok') return { message: 'said no' };
      if (text === 'silent') return { ok: 'yes' };
      if (text === 'number') return 7;
      if (text === 'reject') throw new Error('broken entry');
      if (text.startsWith('bad')) return { ok: false, message: 'Parse error on line 1:\n' + text };
      return { ok: true, diagramType: 'stand-in' };
    },
  };
)js";

// Builds the options for a checker that runs a script of the test's own instead of the stored one.
// The counter is held as a bare pointer, so it must outlive the checker; the tests that pass one
// declare it before the checker. With null, calls are not counted.
MermaidChecker::Options options_for(std::string packed, milliseconds timeout = milliseconds{20000},
                                    std::atomic<int>* unpacked = nullptr) {
  MermaidChecker::Options options;
  // The callback hands out a view, so the bytes behind it need an owner. The shared pointer in the
  // capture keeps them alive as long as a copy of the callback exists, and copies share one
  // string.
  auto held = std::make_shared<std::string>(std::move(packed));
  options.script = [held, unpacked]() -> std::string_view {
    // Counts how often the script is asked for, not how many checks are made. Being atomic, the
    // count is right whichever thread makes the call.
    if (unpacked != nullptr) ++*unpacked;
    return *held;
  };
  // The default of 20 seconds is meant not to be reached by an ordinary check. Tests that loop on
  // purpose pass 300 milliseconds, so that they end soon.
  options.timeout = timeout;
  options.thread_name = "mermaid-test";
  return options;
}

// Accepts every outcome, so it can stand in an expectation or in a failure message without asking
// first which kind it holds. The bracketed text is returned for a pass or a refusal and differs
// from the reasons expected here, so such an outcome fails the comparison readably instead of
// throwing.
std::string unverified_reason(const CheckOutcome& outcome) {
  if (const auto* unverified = std::get_if<CheckUnverified>(&outcome)) return unverified->reason;
  return "(not unverified)";
}

// Calls the conversion directly, with no checker involved. Two things are pinned down: which part
// of Mermaid's message is kept, and how the number in it becomes a line of the whole source.
TEST(MermaidRefusal, MessageAndLineFollowMermaidsText) {
  // Only the first two lines of this report survive, joined by a space. The caret line and the
  // list of expected tokens are dropped.
  const std::string report =
      "Parse error on line 2:\nflowchart TD A-->\n-----------------^\nExpecting 'AMP', got 'EOF'";
  struct Case {
    std::string message;
    std::string text;
    std::string expected_message;
    // No value means the diagnostic carries no line at all, which differs from a number that had
    // to be capped.
    std::optional<std::uint32_t> line;
  };
  // The older form, `Parse error on line N`, counts from after the front matter. In the second row
  // three lines of front matter are added to 2, giving 5. The newer form, `Error at line N`,
  // already counts the whole text, so its 5 stays 5. Both are then held between 1 and the last
  // line: 9 in a text of three lines becomes 3, and 0 becomes 1. The closing newline of
  // "a\nb\nc\n" does not open a fourth line.
  const std::vector<Case> cases = {
      {report, "flowchart TD\nA-->\n", "Parse error on line 2: flowchart TD A-->", 2},
      {report, "---\ntitle: x\n---\nflowchart TD\nA-->\nB\n", "Parse error on line 2: flowchart TD A-->", 5},
      // Capped at the last line; a text without lines caps at 1.
      {"Parse error on line 9:\nx", "a\nb\nc\n", "Parse error on line 9: x", 3},
      {"Parse error on line 9:", "", "Parse error on line 9:", 1},
      {"Parse error on line 0:", "a\nb", "Parse error on line 0:", 1},
      {"Lexical error on line 3. Unrecognized text.", "a\r\nb\r\nc\r\nd", "Lexical error on line 3. Unrecognized text.", 3},
      // No digits right after the phrase, too many for 32 bits, no phrase: no line.
      {"Parse error on line x", "a", "Parse error on line x", std::nullopt},
      {"Parse error on line 99999999999:", "a", "Parse error on line 99999999999:", std::nullopt},
      {"Parse error online 2", "a\nb", "Parse error online 2", std::nullopt},
      {"error on line 2", "a\nb", "error on line 2", std::nullopt},
      // Mermaid's own parsers count over the whole text, front matter included.
      {"Error at line 5, column 15: Expected a node id, got `;`.\n5 |   A --> B --> ;;\n  |      ^\nExpected: a node id",
       "---\ntitle: x\n---\nflowchart TD\n  A --> B --> ;;\n",
       "Error at line 5, column 15: Expected a node id, got `;`. 5 |   A --> B --> ;;", 5},
      {"Error at line 9, column 1: x", "a\nb\nc\n", "Error at line 9, column 1: x", 3},
      {"Error at line 0, column 1: x", "a", "Error at line 0, column 1: x", 1},
      {"Error at line x", "a", "Error at line x", std::nullopt},
      {"Error at line 99999999999, column 1:", "a", "Error at line 99999999999, column 1:", std::nullopt},
      // The older form is read first, wherever it stands.
      {"Error at line 3, column 1: Parse error on line 1:", "---\nt: x\n---\na\nb\n",
       "Error at line 3, column 1: Parse error on line 1:", 4},
      // Blank lines before the first text are skipped; only two lines are kept.
      {"\n  \n first \n\n second \nthird", "a", "first second", std::nullopt},
      {" \n\t\n", "a", "", std::nullopt},
  };
  for (const auto& c : cases) {
    auto diagnostic = mermaid_refusal_diagnostic(c.message, c.text);
    // The severity does not depend on the message: rows without a line, and the one whose message
    // ends up empty, are errors too.
    EXPECT_EQ(diagnostic.severity, model::Severity::error);
    EXPECT_EQ(diagnostic.message, c.expected_message) << c.message;
    EXPECT_EQ(diagnostic.line, c.line) << c.message;
  }
}

TEST(MermaidChecker, MermaidAcceptsTheThreeKindsItDraws) {
  for (const char* text : {"flowchart TD\n  A[Start] --> B{Ready?}\n  B -->|yes| C\n",
                           "sequenceDiagram\n  Alice->>Bob: Hello\n  Bob-->>Alice: Hi\n",
                           "classDiagram\n  class Animal {\n    +String name\n    +eat() void\n  }\n  Animal <|-- Dog\n"}) {
    // The second `check_mermaid` call belongs to the failure message and is evaluated only when
    // the comparison fails.
    EXPECT_EQ(check_mermaid(text), CheckOutcome(CheckPassed{})) << text << unverified_reason(check_mermaid(text));
  }
  // The format object must reach the same verdict as the free function, here with the `graph`
  // spelling of a flowchart.
  MermaidFormat format;
  EXPECT_EQ(format.check("graph LR\nA-->B"), CheckOutcome(CheckPassed{}));
  EXPECT_EQ(format.checker().name, "mermaid");
}

// Each verdict below is the one the page's Mermaid gives when it draws the diagram in a
// browser: the checker asks Mermaid to parse, and what parses here, draws there.
TEST(MermaidChecker, DiagramsThePagesDrawPassAndOnesTheyRefuseDoNot) {
  struct Case {
    const char* name;
    const char* text;
    const char* refusal;  // the start of Mermaid's message; none: it draws
  };
  // Columns count from 1 and include the indentation. In `  A --> B --> ;;` the first semicolon is
  // character 15. In `  Alice->>Bob Hello` the text ends at character 19, so 20 is the place just
  // after it. In `  class A {` the brace that stays open is character 11.
  const Case cases[] = {
      {"a step left blank and sized to nothing, with labelled arrows to and from it",
       "flowchart TD\n  start[Begin] -->|go| gap[ ]:::empty\n  gap -->|then| next[Build]\n  gap -.->|or| other[Skip]\n"
       "  classDef empty width:0px,height:0px;\n",
       nullptr},
      {"the same sized by its own style, bottom up", "graph BT\n  a -- A --> s( )\n  style s height:0\n", nullptr},
      {"the blank node left to right", "graph LR\n  a -->|A| s[ ]:::e\n  classDef e width:0px\n", nullptr},
      {"a subgraph holding itself", "flowchart TD\n  subgraph A\n    A --> B\n  end\n", nullptr},
      {"two subgraphs holding each other",
       "flowchart LR\n  subgraph S1\n    a --> b\n  end\n  subgraph S2\n    S1\n  end\n  subgraph S1\n    S2\n  end\n",
       nullptr},
      {"a subgraph beside its nodes", "flowchart TD\n  subgraph X\n    a\n  end\n  X --> X\n", nullptr},
      {"an arrow to nowhere", "flowchart TD\n  A --> B --> ;;\n", "Error at line 2, column 15: Expected a node id"},
      {"a message without its text", "sequenceDiagram\n  Alice->>Bob Hello\n", "Error at line 2, column 20: Expected a message text"},
      {"a class left open", "classDiagram\n  class A {\n", "Error at line 2, column 11: Unclosed class body"},
      {"no diagram at all", "hello world\n", "No diagram type detected"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CheckOutcome outcome = check_mermaid(c.text);
    // A row that should draw is finished here. The code below takes diagnostics out of the
    // outcome, which a pass does not hold.
    if (c.refusal == nullptr) {
      EXPECT_EQ(outcome, CheckOutcome(CheckPassed{})) << unverified_reason(outcome);
      continue;
    }
    // These two assertions guard what follows: `std::get` throws on another kind of outcome, and
    // index 0 of an empty list would be out of bounds. A failure ends the whole test, so later
    // rows are not tried.
    ASSERT_TRUE(std::holds_alternative<CheckDiagnostics>(outcome)) << unverified_reason(outcome);
    const auto& diagnostics = std::get<CheckDiagnostics>(outcome).diagnostics;
    ASSERT_EQ(diagnostics.size(), 1U);
    EXPECT_EQ(diagnostics[0].severity, model::Severity::error);
    // Only the start is compared, which leaves the rest of Mermaid's wording, such as its excerpt
    // of the source, free to differ.
    EXPECT_TRUE(diagnostics[0].message.starts_with(c.refusal)) << diagnostics[0].message;
  }
}

TEST(MermaidChecker, ARefusalNamesItsLineShiftedByFrontMatter) {
  const std::string broken = "flowchart TD\n  A --> B --> ;;\n";
  auto outcome = check_mermaid(broken);
  ASSERT_TRUE(std::holds_alternative<CheckDiagnostics>(outcome)) << unverified_reason(outcome);
  // A reference into `outcome`, not a copy. The later checks therefore go into variables of their
  // own.
  const auto& plain = std::get<CheckDiagnostics>(outcome).diagnostics;
  ASSERT_EQ(plain.size(), 1U);
  EXPECT_EQ(plain[0].severity, model::Severity::error);
  EXPECT_TRUE(plain[0].message.starts_with("Error at line 2, column 15:")) << plain[0].message;
  EXPECT_EQ(plain[0].line, 2U);

  auto shifted = check_mermaid("---\ntitle: Broken\n---\n" + broken);
  ASSERT_TRUE(std::holds_alternative<CheckDiagnostics>(shifted));
  EXPECT_EQ(std::get<CheckDiagnostics>(shifted).diagnostics[0].line, 5U);

  // The unfinished last line is the line named.
  auto capped = check_mermaid("flowchart TD\n A-->");
  ASSERT_TRUE(std::holds_alternative<CheckDiagnostics>(capped));
  EXPECT_EQ(std::get<CheckDiagnostics>(capped).diagnostics[0].line, 2U);
}

// The engine compiles the bundle's hot functions with its optimising compiler (and
// inlines large ones into their callers) only after many calls: the verdicts of a warm
// checker must stay those of its first checks.
TEST(MermaidChecker, VerdictsStayTheSameOnceTheHotCodeIsCompiled) {
  // The texts mix diagrams that pass with ones that are refused, so a change in either direction
  // would show.
  const std::vector<std::string> texts = {
      "flowchart TD\n  A[Start] -->|go| B{Ready?}\n  B -->|yes| C\n  B -->|no| A\n",
      "flowchart TD\n  A --> B --> ;;\n",
      "sequenceDiagram\n  Alice->>Bob: Hello\n  Bob-->>Alice: Hi\n",
      "sequenceDiagram\n  Alice->>Bob Hello\n",
      "classDiagram\n  class Animal {\n    +String name\n    +eat() void\n  }\n  Animal <|-- Dog\n",
      "flowchart TD\n  subgraph A\n    A --> B\n  end\n",
  };
  MermaidChecker checker(MermaidChecker::Options{});
  std::vector<CheckOutcome> first;
  for (const auto& text : texts) first.push_back(checker.check(text));
  // Unverified outcomes are ruled out first. Two of them with the same reason would compare equal,
  // and the rounds below would then agree without any verdict having been reached.
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_FALSE(std::holds_alternative<CheckUnverified>(first[i])) << texts[i] << unverified_reason(first[i]);
  }
  constexpr int rounds = 40;
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // Compares the whole outcome, message and line included, and stops at the first difference,
      // naming the round and the text.
      ASSERT_EQ(checker.check(texts[i]), first[i]) << "round " << round << ": " << texts[i];
    }
  }
}

TEST(MermaidChecker, AnswersOfTheEntryBecomeVerdicts) {
  MermaidChecker checker(options_for(gzip(stand_in_script)));
  EXPECT_EQ(checker.check("fine"), CheckOutcome(CheckPassed{}));
  EXPECT_EQ(checker.check("bad arrow"),
            CheckOutcome(CheckDiagnostics{{{model::Severity::error, "Parse error on line 1: bad arrow", 1}}}));
  // Without `ok` true it is a refusal; without a message it says so.
  EXPECT_EQ(checker.check("no ok"), CheckOutcome(CheckDiagnostics{{{model::Severity::error, "said no", {}}}}));
  // The entry answers `ok: 'yes'` here. That is truthy in JavaScript but not `true`, so it counts
  // as a refusal, and the missing message is replaced by a fixed sentence.
  EXPECT_EQ(checker.check("silent"),
            CheckOutcome(CheckDiagnostics{
                {{model::Severity::error, "mermaid refused the source without saying why", {}}}}));
  // Refusals do not spoil the checker. Had one of the checks above ended unverified, this text
  // would be turned away too, although it passed before.
  EXPECT_EQ(checker.check("fine"), CheckOutcome(CheckPassed{}));
}

// Goes through the stages at which an entry can fail: registering, being found, being called,
// settling its promise and giving a readable answer. Unlike a refusal, each of these leaves the
// checker without verdicts for good.
TEST(MermaidChecker, AnEntryThatGoesWrongLeavesTheCheckerRefusing) {
  struct Case {
    std::string script;
    std::string text;
    std::string reason_start;
  };
  // Only the beginning of each reason is fixed, since several end in wording that comes from the
  // engine. An entry that returns a plain object fails even with `ok: true`, because a promise is
  // expected from the call.
  const std::vector<Case> cases = {
      {stand_in_script, "number", "the mermaid parser answered with something unreadable"},
      {stand_in_script, "reject", "the mermaid parser failed: Error: broken entry"},
      {"var Other = 1;", "x", "the mermaid parser did not register itself: "},
      {"globalThis.ZenipMermaid = {};", "x", "the mermaid parser has no entry point: "},
      {"globalThis.ZenipMermaid = { check() { return { ok: true }; } };", "x", "calling the mermaid parser: "},
      {"globalThis.ZenipMermaid = { check() { throw new TypeError('no'); } };", "x",
       "calling the mermaid parser: TypeError: no"},
      {"globalThis.ZenipMermaid = { check() { return new Promise(() => {}); } };", "x",
       "the mermaid parser failed: "},
  };
  for (const auto& c : cases) {
    // Each row needs a checker of its own, as one that has failed refuses whatever it is asked
    // next.
    MermaidChecker checker(options_for(gzip(c.script)));
    auto first = checker.check(c.text);
    EXPECT_TRUE(unverified_reason(first).starts_with(c.reason_start)) << unverified_reason(first);
    // Taken after the failure and compared after the next check, to show that a failed check does
    // not cause the thread to be replaced. Only a thread that has ended is.
    auto engine = checker.thread();
    EXPECT_EQ(unverified_reason(checker.check("fine")), "the mermaid parser was interrupted") << c.script;
    EXPECT_EQ(checker.thread(), engine) << "a refusing thread is kept";
  }
}

TEST(MermaidChecker, ARunawayCheckStopsAtTheDeadlineAndTheThreadRefusesAfter) {
  MermaidChecker checker(options_for(gzip(stand_in_script), milliseconds{300}));
  EXPECT_EQ(checker.check("fine"), CheckOutcome(CheckPassed{}));
  auto engine = checker.thread();
  auto stopped = checker.check("spin");
  EXPECT_EQ(unverified_reason(stopped), "the mermaid parser failed: interrupted at the deadline");
  EXPECT_EQ(unverified_reason(checker.check("fine")), "the mermaid parser was interrupted");
  // This text would normally be refused with a diagnostic. It comes back unverified, so the caller
  // is not told that the diagram is wrong.
  EXPECT_EQ(unverified_reason(checker.check("bad")), "the mermaid parser was interrupted");
  EXPECT_EQ(checker.thread(), engine) << "no new thread is started";
}

TEST(MermaidChecker, ARunawayInTheCallItselfStopsToo) {
  // This `check` is not async and loops before it returns anything. The deadline has to cover the
  // call itself as well as the wait for its promise, and the reason names the call.
  const char* script = "globalThis.ZenipMermaid = { check(text) { for (;;) {} } };";
  MermaidChecker checker(options_for(gzip(script), milliseconds{300}));
  EXPECT_EQ(unverified_reason(checker.check("x")), "calling the mermaid parser: interrupted at the deadline");
  EXPECT_EQ(unverified_reason(checker.check("x")), "the mermaid parser was interrupted");
}

// How many times the stand-in's check ran on the checker's thread.
int checks_run(MermaidChecker& checker) {
  // Stays at -1 if the task does not run or the evaluation yields nothing, so a failure cannot be
  // taken for a count of zero. The task writes to this local through a reference, which relies on
  // `run` returning only when the task is over.
  int count = -1;
  checker.thread()->run([&](js::Context& context) -> std::optional<std::string> {
    if (auto value = context.evaluate("String(globalThis.checksRun ?? 0)", "count")) count = std::stoi(value->text);
    return std::nullopt;
  });
  return count;
}

TEST(MermaidChecker, TheLast32VerdictsAnswerATextCheckedAgainUntilACheckEndsUnverified) {
  const std::string counting = std::string("globalThis.checksRun = 0; ") + stand_in_script +
                               " const inner = ZenipMermaid.check; ZenipMermaid.check = (t) => { checksRun += 1; return inner(t); };";
  MermaidChecker checker(options_for(gzip(counting), milliseconds{300}));
  const CheckOutcome refused = CheckDiagnostics{{{model::Severity::error, "Parse error on line 1: bad one", 1}}};
  EXPECT_EQ(checker.check("fine"), CheckOutcome(CheckPassed{}));
  EXPECT_EQ(checker.check("bad one"), refused);
  EXPECT_EQ(checker.check("fine"), CheckOutcome(CheckPassed{}));
  EXPECT_EQ(checker.check("bad one"), refused);
  // Four checks were made but two reached the script. Passes and refusals are both remembered.
  EXPECT_EQ(checks_run(checker), 2);
  // A text told apart only by its last byte is checked on its own.
  EXPECT_EQ(checker.check("bad onf"), CheckOutcome(CheckDiagnostics{{{model::Severity::error, "Parse error on line 1: bad onf", 1}}}));
  EXPECT_EQ(checks_run(checker), 3);
  // 32 other texts later, the first is checked again.
  for (int i = 0; i < 32; ++i) EXPECT_EQ(checker.check("fine " + std::to_string(i)), CheckOutcome(CheckPassed{}));
  EXPECT_EQ(checker.check("fine"), CheckOutcome(CheckPassed{}));
  // Three runs before the loop, 32 within it and one more for `fine` make 36. The 32 new texts
  // have pushed out everything remembered earlier; had `fine` still been held, the count would be
  // 35.
  EXPECT_EQ(checks_run(checker), 36);
  // Once a check ended unverified, every later one is, also a text answered before.
  EXPECT_EQ(unverified_reason(checker.check("spin")), "the mermaid parser failed: interrupted at the deadline");
  // `fine` was checked again just before the runaway, so its verdict was among those remembered.
  // The unverified state takes precedence over it.
  EXPECT_EQ(unverified_reason(checker.check("fine")), "the mermaid parser was interrupted");
  EXPECT_EQ(unverified_reason(checker.check("bad one")), "the mermaid parser was interrupted");
}

// Eight threads share one checker. Each puts its own number and round into its text, as in `bad
// 3/17`, so a verdict handed to the wrong caller shows up in the message.
TEST(MermaidChecker, ConcurrentCallersEachGetTheirOwnVerdict) {
  MermaidChecker checker(options_for(gzip(stand_in_script)));
  constexpr int callers = 8;
  constexpr int rounds = 20;
  std::vector<std::thread> threads;
  // One slot for each caller: the threads write to different elements and need no lock. The vector
  // has its full size from the start, so no element moves while they run.
  std::vector<int> wrong(callers, 0);
  for (int caller = 0; caller < callers; ++caller) {
    // `caller` is captured by value because the loop goes on changing it while the threads are
    // running.
    threads.emplace_back([&, caller] {
      for (int round = 0; round < rounds; ++round) {
        const std::string text = "bad " + std::to_string(caller) + "/" + std::to_string(round);
        const CheckOutcome expected =
            CheckDiagnostics{{{model::Severity::error, "Parse error on line 1: " + text, 1}}};
        // Mismatches are counted, not asserted on the spot, and reported below with the number of
        // the caller they belong to.
        if (checker.check(text) != expected) ++wrong[caller];
        if (checker.check("fine") != CheckOutcome(CheckPassed{})) ++wrong[caller];
      }
    });
  }
  // All threads are joined before the counts are read, so the reads below cannot race with a
  // writer.
  for (auto& thread : threads) thread.join();
  for (int caller = 0; caller < callers; ++caller) EXPECT_EQ(wrong[caller], 0) << "caller " << caller;
}

TEST(MermaidChecker, AThreadThatEndedIsReplacedAndLoadsTheScriptAgain) {
  // Declared before the checker, whose script callback points at it, so that it is destroyed after
  // the checker.
  std::atomic<int> unpacked = 0;
  MermaidChecker checker(options_for(gzip(stand_in_script), milliseconds{20000}, &unpacked));
  EXPECT_EQ(checker.check("fine"), CheckOutcome(CheckPassed{}));
  auto first = checker.thread();
  // A task that fails with a C++ exception ends the thread.
  auto receipt = first->run([](js::Context&) -> std::optional<std::string> { throw std::runtime_error("gone"); });
  // The exception does not come out of `run`. The caller learns of it through the receipt alone,
  // and the thread counts as unreachable from then on.
  EXPECT_EQ(receipt.delivery, js::EngineThread::Delivery::unreachable);
  EXPECT_FALSE(first->reachable());
  // Losing the thread does not make the checker refuse, unlike a check that ended unverified, and
  // the remembered verdicts survive it.
  EXPECT_EQ(checker.check("fine"), CheckOutcome(CheckPassed{}));
  // Another text reaches the thread ("fine" is answered from the verdicts remembered).
  EXPECT_EQ(checker.check("fine too"), CheckOutcome(CheckPassed{}));
  EXPECT_NE(checker.thread(), first);
  // One unpacking for the first thread and one for its replacement. The new thread starts with an
  // empty engine and has to load the script itself.
  EXPECT_EQ(unpacked.load(), 2);
}

TEST(MermaidChecker, AThreadFoundGoneInTheMiddleOfACheckIsReplacedForThatCheck) {
  MermaidChecker checker(options_for(gzip(stand_in_script)));
  auto first = checker.thread();
  // The next task ends the thread; the check then finds it gone and retries on a new one.
  std::thread ender([&] { first->run([](js::Context&) -> std::optional<std::string> { throw std::runtime_error("x"); }); });
  // Joined before the check starts, so the throwing task has already been handed to the thread and
  // `run` has returned.
  ender.join();
  // The caller gets an ordinary refusal with its line; nothing in the verdict tells of the lost
  // thread.
  EXPECT_EQ(checker.check("bad again"),
            CheckOutcome(CheckDiagnostics{{{model::Severity::error, "Parse error on line 1: bad again", 1}}}));
}

TEST(MermaidChecker, TheCompiledParserIsKeptForTheNextStartAndADamagedOneIsReplaced) {
  const std::string packed = gzip(stand_in_script);
  // The path depends on the packed bytes: another script gives another path, as `other` below
  // shows. Without a path there is nowhere to keep the compiled form, and the test stops.
  const auto kept_at = compiled_script_path(packed);
  ASSERT_TRUE(kept_at.has_value());
  // Clears what an earlier run may have left, so the file found later must come from the first
  // checker here. Removing a file that does not exist is no error.
  std::filesystem::remove(*kept_at);
  // The form of another bundle, which the new one's replaces.
  const auto other = compiled_script_path(gzip("globalThis.ZenipMermaid = {};"));
  ASSERT_TRUE(other.has_value());
  std::filesystem::create_directories(other->parent_path());
  fs::write_file_atomic(*other, "an older bundle's form");
  const CheckOutcome refused = CheckDiagnostics{{{model::Severity::error, "Parse error on line 1: bad one", 1}}};
  {
    // Each block ends its checker before the files are looked at, and the next block starts a new
    // one from what is on disk.
    MermaidChecker checker(options_for(packed));
    EXPECT_EQ(checker.check("bad one"), refused);
  }
  const auto kept = read_compiled_script(*kept_at);
  ASSERT_TRUE(kept.has_value()) << "the first start keeps the compiled parser";
  // Keeping the new form also removed the one stored for the other script, so old forms do not
  // pile up.
  EXPECT_FALSE(std::filesystem::exists(*other));
  {
    // This start finds a kept form that can be read. Its verdicts must match those of the start
    // that had none.
    MermaidChecker checker(options_for(packed));
    EXPECT_EQ(checker.check("bad one"), refused);
    EXPECT_EQ(checker.check("fine"), CheckOutcome(CheckPassed{}));
  }
  // A byte changed: the file is refused, the source compiled again and kept anew.
  std::string damaged = fs::read_file(*kept_at);
  // XOR with a value other than zero changes the byte whatever it was, so the damage is certain.
  // The length stays the same, so the changed content has to be noticed.
  damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x5a);
  fs::write_file_atomic(*kept_at, damaged);
  // Damage reads as no compiled form at all, so the bad bytes are not passed on.
  EXPECT_FALSE(read_compiled_script(*kept_at).has_value());
  {
    // The damaged file costs a new compilation but does not show in the verdict.
    MermaidChecker checker(options_for(packed));
    EXPECT_EQ(checker.check("bad one"), refused);
  }
  // Equal only if the file can be read again and holds what the first start wrote, so compiling
  // the same source twice must give the same form.
  EXPECT_EQ(read_compiled_script(*kept_at), kept);
}

TEST(MermaidChecker, ADamagedScriptMakesEveryCheckUnverified) {
  const std::string packed = gzip(stand_in_script);
  struct Case {
    std::string script;
    std::string reason_start;
  };
  // The first three rows fail while unpacking: half a gzip member, bytes in another format and an
  // empty script, which has a message of its own. The last two unpack well and fail in the engine,
  // one on parsing and one on running.
  const std::vector<Case> cases = {
      {packed.substr(0, packed.size() / 2), "unpacking the mermaid parser: "},
      {"not gzip at all", "unpacking the mermaid parser: "},
      {"", "unpacking the mermaid parser: the script is missing from this build"},
      {gzip("globalThis.ZenipMermaid = ;"), "loading the mermaid parser: SyntaxError"},
      {gzip("throw new Error('boom');"), "loading the mermaid parser: Error: boom"},
  };
  for (const auto& c : cases) {
    std::atomic<int> unpacked = 0;
    MermaidChecker checker(options_for(c.script, milliseconds{20000}, &unpacked));
    const std::string reason = unverified_reason(checker.check("fine"));
    EXPECT_TRUE(reason.starts_with(c.reason_start)) << reason;
    // Here the first reason is repeated in full for another text. A checker whose entry went wrong
    // answers instead that the parser was interrupted.
    EXPECT_EQ(unverified_reason(checker.check("flowchart TD\nA-->B")), reason);
    // One request for the script across two checks: a failed load is remembered and not tried
    // again.
    EXPECT_EQ(unpacked.load(), 1) << "the script is not unpacked again";
  }
}

TEST(MermaidChecker, TheStoredScriptIsOneGzipMember) {
  std::string_view stored = stored_mermaid_script();
  // Has to come before the bytes are indexed, and the lower bound also catches a build that stored
  // an empty or token script.
  ASSERT_GT(stored.size(), 100000U);
  // These two bytes open every gzip member. Where `char` is signed, 0x8b would read as -117 and
  // not equal 139, hence the casts.
  EXPECT_EQ(static_cast<unsigned char>(stored[0]), 0x1f);
  EXPECT_EQ(static_cast<unsigned char>(stored[1]), 0x8b);
}

}  // namespace
}  // namespace zenip::format::mermaid
