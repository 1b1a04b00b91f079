// The JavaScript engine binding, driven as its users drive it: a thread of its own
// that loads a script once and serves calls, with deadlines short enough for tests.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "js/engine_thread.hpp"

namespace zenip::js {
namespace {

using std::chrono::milliseconds;

// Calls that must be interrupted run until short_deadline, so it sets how long those tests take;
// ample_deadline is for calls that should end by themselves, where it only bounds a hang.
constexpr milliseconds short_deadline{200};
constexpr milliseconds ample_deadline{20000};

// Each member ends in a different way: a plain return, a promise kept, rejected or left pending, a
// loop, runaway recursion, a throw. `await null` puts the rest of an async function into a later
// job, so what happens after it shows while the promise settles and not in the call itself.
// `twice` stands outside Sample to be reached as a global.
const char* const sample_script = R"js(
  var Sample = {
    greet(name) { return "hello " + name; },
    async later(text) { await null; return { ok: true, echo: text, size: text.length }; },
    async refuse(text) { await null; throw new Error("refused " + text); },
    never(text) { return new Promise(() => {}); },
    spin(text) { for (;;) {} },
    async spinLater(text) { await null; for (;;) {} },
    deep(text) { const down = (n) => down(n + 1) + 1; return down(0); },
    plain(text) { throw "plain " + text; },
    shape(text) { return { list: [1, "two", null], nested: { flag: false }, fn() {} }; },
    notAFunction: 3,
  };
  function twice(text) { return text + text; }
)js";

// A thread that has loaded `script`, or refuses with the failure to load it.
std::shared_ptr<EngineThread> start_with(std::string script) {
  EngineThread::Options options;
  options.name = "js-test";
  // The script is captured by copy because the set-up runs on the engine's thread and may still be
  // running after start_with has returned and its parameter is gone.
  options.setup = [script](Context& context) -> std::optional<std::string> {
    auto loaded = context.evaluate(script, "sample.js");
    // A returned text makes the thread refuse its requests with that text as the reason; nullopt
    // lets it serve. The prefix lets the tests tell a load failure from a failed call.
    if (!loaded) return "loading the sample: " + loaded.error().description;
    return std::nullopt;
  };
  // Starting does not wait for the set-up, so a script that fails to load still yields an engine
  // here and the failure shows in the first answer.
  return EngineThread::start(std::move(options));
}

std::expected<Answer, Failure> ask(EngineThread& engine, std::string function, std::string argument,
                                   milliseconds deadline = ample_deadline) {
  return engine.call({"Sample", std::move(function)}, std::move(argument), deadline);
}

TEST(EngineThread, CallsAFunctionOfTheLoadedScript) {
  auto engine = start_with(sample_script);
  auto greeting = ask(*engine, "greet", "world");
  ASSERT_TRUE(greeting) << greeting.error().description;
  EXPECT_EQ(greeting->value.kind, ValueKind::string);
  EXPECT_EQ(greeting->value.text, "hello world");
  EXPECT_FALSE(greeting->promised);

  // An empty holder name looks the function up among the script's globals.
  auto doubled = engine->call({"", "twice"}, "ab", ample_deadline);
  ASSERT_TRUE(doubled) << doubled.error().description;
  EXPECT_EQ(doubled->value.text, "abab");
}

TEST(EngineThread, TextCrossesAsUtf8BothWays) {
  auto engine = start_with(sample_script);
  // The four bytes are one character beyond U+FFFF, which JavaScript holds as two UTF-16 units, so
  // both directions must treat the pair as one character.
  auto greeting = ask(*engine, "greet", "Grüße \xF0\x9F\x8C\x8D");
  ASSERT_TRUE(greeting) << greeting.error().description;
  EXPECT_EQ(greeting->value.text, "hello Grüße \xF0\x9F\x8C\x8D");

  // The bytes FF and FE never occur in UTF-8: the argument must fail the call, not arrive altered.
  auto invalid = ask(*engine, "greet", "\xFF\xFE");
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().stage, Stage::call);
}

TEST(EngineThread, DrainsThePromiseAFunctionReturns) {
  auto engine = start_with(sample_script);
  // `later` has not finished when it returns its promise, so the fields below exist only if the
  // engine ran the waiting jobs before answering.
  auto answer = ask(*engine, "later", "flowchart");
  ASSERT_TRUE(answer) << answer.error().description;
  EXPECT_TRUE(answer->promised);
  ASSERT_TRUE(answer->value.is_object());
  // Asserted, not expected, since the next lines dereference what member() returns, and it returns
  // nullptr for a name the object lacks.
  ASSERT_NE(answer->value.member("ok"), nullptr);
  EXPECT_TRUE(answer->value.member("ok")->is_true());
  EXPECT_EQ(answer->value.member("echo")->text, "flowchart");
  EXPECT_EQ(answer->value.member("size")->number, 9);
  EXPECT_EQ(answer->value.member("message"), nullptr);
}

TEST(EngineThread, CopiesObjectsArraysAndFunctions) {
  auto engine = start_with(sample_script);
  auto answer = ask(*engine, "shape", "");
  ASSERT_TRUE(answer) << answer.error().description;
  const Value& value = answer->value;
  const Value* list = value.member("list");
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->array);
  ASSERT_EQ(list->members.size(), 3u);
  // An array's elements are copied as members named by their index as text, in order: "0", "1",
  // "2".
  EXPECT_EQ(list->members[0].first, "0");
  EXPECT_EQ(list->members[0].second.number, 1);
  EXPECT_EQ(list->members[1].second.text, "two");
  EXPECT_EQ(list->members[2].second.kind, ValueKind::null);
  // The kind is checked besides the truth, so a `false` that arrived as some other kind would be
  // noticed.
  EXPECT_EQ(value.member("nested")->member("flag")->kind, ValueKind::boolean);
  EXPECT_FALSE(value.member("nested")->member("flag")->is_true());
  // A function is kept among the members and marked callable, where JSON would have dropped it.
  EXPECT_TRUE(value.member("fn")->callable);
}

struct FailureCase {
  const char* function;
  // The step that failed: target is finding the holder, entry finding the function in it, call
  // running it, and settle waiting for its promise.
  Stage stage;
  Cause cause;
  const char* description;  // the start of it
};

TEST(EngineThread, FailuresNameTheirStepAndCause) {
  // `refuse` and `plain` both throw, but `refuse` does so after an await, so its error belongs to
  // settle and not to call. `plain` throws a string instead of an Error, which gives the
  // description its "uncaught exception: " start.
  const FailureCase cases[] = {
      {"refuse", Stage::settle, Cause::thrown, "Error: refused text"},
      {"never", Stage::settle, Cause::unsettled, "the promise is still pending"},
      {"plain", Stage::call, Cause::thrown, "uncaught exception: plain text"},
      {"notAFunction", Stage::entry, Cause::wrong_type, "`Sample.notAFunction` is a number, not a function"},
      {"missing", Stage::entry, Cause::wrong_type, "`Sample.missing` is undefined, not a function"},
  };
  // One engine serves all the cases, so each failure must leave the context usable for the next;
  // the greeting at the end checks this once more.
  auto engine = start_with(sample_script);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    auto answer = ask(*engine, c.function, "text");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().stage, c.stage);
    EXPECT_EQ(answer.error().cause, c.cause);
    EXPECT_TRUE(answer.error().description.starts_with(c.description)) << answer.error().description;
  }
  // The holder is resolved before the function, so the failure names `Nope` and `check` plays no
  // part in it.
  auto no_holder = engine->call({"Nope", "check"}, "x", ample_deadline);
  ASSERT_FALSE(no_holder);
  EXPECT_EQ(no_holder.error().stage, Stage::target);
  EXPECT_EQ(no_holder.error().description, "`Nope` is undefined, not an object");

  auto still = ask(*engine, "greet", "again");
  ASSERT_TRUE(still) << still.error().description;
}

TEST(EngineThread, ASyntaxErrorInTheScriptIsALoadFailure) {
  // A script is parsed whole before any of it runs, so the error inside greet keeps Sample from
  // being defined at all.
  auto engine = start_with("var Sample = { greet(name) { return name + ; } };");
  auto answer = ask(*engine, "greet", "x");
  ASSERT_FALSE(answer);
  // Stage::engine marks an answer that comes from the thread's refusal: the requested function was
  // never looked up.
  EXPECT_EQ(answer.error().stage, Stage::engine);
  EXPECT_TRUE(answer.error().description.starts_with("loading the sample: SyntaxError: ")) << answer.error().description;
  // The refusal stays: the thread is reachable and answers every request with it.
  EXPECT_TRUE(engine->reachable());
  EXPECT_EQ(ask(*engine, "greet", "y").error().description, answer.error().description);
}

TEST(EngineThread, AScriptThatThrowsOrIsEmptyIsALoadFailure) {
  // The temporary handle lives to the end of the full expression, so the engine outlasts the call,
  // and the answer is returned by value.
  auto thrown = ask(*start_with("throw new TypeError('broken bundle');"), "greet", "x");
  ASSERT_FALSE(thrown);
  EXPECT_EQ(thrown.error().description, "loading the sample: TypeError: broken bundle");

  auto damaged = ask(*start_with("var Sample = {\xFF\xFE\x00};"), "greet", "x");
  ASSERT_FALSE(damaged);
  EXPECT_TRUE(damaged.error().description.starts_with("loading the sample: SyntaxError: ")) << damaged.error().description;

  // A missing script defines nothing: calls fail, they never report success.
  auto empty = ask(*start_with(""), "greet", "x");
  ASSERT_FALSE(empty);
  // An empty script evaluates without error, so the set-up succeeds and the thread serves; the
  // failure comes from the call's own lookup of Sample, hence target and not engine.
  EXPECT_EQ(empty.error().stage, Stage::target);
  EXPECT_EQ(empty.error().description, "`Sample` is undefined, not an object");
}

TEST(EngineThread, TheScriptRunsInStrictMode) {
  // Outside strict mode the assignment would create a global and the script would load.
  auto engine = start_with("undeclared = 1; var Sample = {};");
  auto answer = ask(*engine, "greet", "x");
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().description.starts_with("loading the sample: ReferenceError: ")) << answer.error().description;
}

TEST(EngineThread, ARunawayLoopStopsAtTheDeadlineAndTheContextGoesOn) {
  auto engine = start_with(sample_script);
  // `spin` loops inside the call, while `spinLater` first returns its promise and loops in the job
  // after the await, so the deadline has to cover the draining of jobs too.
  for (const char* function : {"spin", "spinLater"}) {
    SCOPED_TRACE(function);
    auto answer = ask(*engine, function, "x", short_deadline);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().cause, Cause::interrupted);
    EXPECT_EQ(answer.error().stage, std::string_view(function) == "spin" ? Stage::call : Stage::settle);
    EXPECT_EQ(answer.error().description, "interrupted at the deadline");

    // `later` needs the job queue as well as the context, so its answer shows that the
    // interruption ended one request and left neither broken.
    auto after = ask(*engine, "later", "after");
    ASSERT_TRUE(after) << after.error().description;
    EXPECT_EQ(after->value.member("echo")->text, "after");
  }
}

TEST(EngineThread, ATaskCanPutTheThreadIntoRefusing) {
  auto engine = start_with(sample_script);
  std::expected<Answer, Failure> answer = std::unexpected(Failure{});
  // The task may capture locals by reference because run() returns only once the task is done.
  auto receipt = engine->run([&](Context& context) -> std::optional<std::string> {
    // Context::call takes a point in time, where EngineThread::call takes a duration.
    answer = context.call({"Sample", "spin"}, "x", Clock::now() + short_deadline);
    // The text returned by a task, like one returned by the set-up, becomes the reason for
    // refusing later requests. This task itself has still run, so its own receipt says done.
    if (!answer) return "the sample was interrupted";
    return std::nullopt;
  });
  EXPECT_EQ(receipt.delivery, EngineThread::Delivery::done);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().cause, Cause::interrupted);

  // Asked twice to show that the refusal persists and is not used up by the first request it
  // meets.
  for (int i = 0; i < 2; ++i) {
    bool ran = false;
    auto later = engine->run([&](Context&) -> std::optional<std::string> {
      ran = true;
      return std::nullopt;
    });
    EXPECT_EQ(later.delivery, EngineThread::Delivery::refused);
    EXPECT_EQ(later.reason, "the sample was interrupted");
    EXPECT_FALSE(ran);
  }
  // Refusing is not the same as stopped: the thread still runs and answers.
  EXPECT_TRUE(engine->reachable());
}

TEST(EngineThread, DeepRecursionIsAnErrorNotACrash) {
  auto engine = start_with(sample_script);
  // The addition after the inner call keeps every frame alive, so the recursion uses up the stack.
  // The engine must turn that into a script exception, which is why the cause is thrown.
  auto answer = ask(*engine, "deep", "x");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().cause, Cause::thrown);
  EXPECT_NE(answer.error().description.find("too much recursion"), std::string::npos) << answer.error().description;
  auto after = ask(*engine, "greet", "after");
  ASSERT_TRUE(after) << after.error().description;
}

TEST(EngineThread, ConcurrentCallersEachGetTheirOwnAnswer) {
  auto engine = start_with(sample_script);
  constexpr int callers = 8;
  constexpr int calls = 25;
  // Each thread writes only its own element, so no lock is needed, and the counts are read after
  // the joins.
  std::vector<int> wrong(callers, 0);
  std::vector<std::thread> threads;
  for (int caller = 0; caller < callers; ++caller) {
    // `caller` is copied because the loop changes it; the rest is captured by reference and
    // outlives the threads, which are joined below.
    threads.emplace_back([&, caller] {
      for (int call = 0; call < calls; ++call) {
        // The text is unique to one call, for example "3:7", so an answer handed to the wrong
        // caller cannot match.
        const std::string text = std::to_string(caller) + ":" + std::to_string(call);
        auto answer = ask(*engine, call % 2 == 0 ? "greet" : "later", text);
        // A failed answer counts as wrong and is not dereferenced.
        const bool right = answer && (call % 2 == 0 ? answer->value.text == "hello " + text
                                                    : answer->value.member("echo")->text == text);
        if (!right) ++wrong[caller];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int caller = 0; caller < callers; ++caller) EXPECT_EQ(wrong[caller], 0) << "caller " << caller;
}

TEST(EngineThread, AStoppedThreadIsUnreachableAndANewOneServes) {
  auto engine = start_with(sample_script);
  // An exception that leaves a task ends the thread for good, unlike a returned text, and the
  // caller learns of it from the receipt.
  auto receipt = engine->run([](Context&) -> std::optional<std::string> { throw std::runtime_error("fault"); });
  EXPECT_EQ(receipt.delivery, EngineThread::Delivery::unreachable);
  EXPECT_FALSE(engine->reachable());
  EXPECT_EQ(engine->run([](Context&) { return std::optional<std::string>(); }).delivery,
            EngineThread::Delivery::unreachable);
  auto stopped = ask(*engine, "greet", "x");
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().description, "the engine thread stopped answering");

  auto replacement = start_with(sample_script);
  auto answer = ask(*replacement, "greet", "again");
  ASSERT_TRUE(answer) << answer.error().description;
  EXPECT_EQ(answer->value.text, "hello again");
  EXPECT_TRUE(replacement->reachable());
}

// Callers that queue behind a task that ends the thread are each told it is gone:
// the one whose request waits in the slot and the ones waiting for the slot alike.
TEST(EngineThread, CallersQueuedBehindAFaultAreToldTheThreadIsGone) {
  auto engine = start_with(sample_script);
  constexpr int queued = 4;
  std::atomic<int> calling{0};
  std::atomic<int> ran{0};
  // Filled on the engine's thread and read here only after `faulty` is joined, so it needs no
  // lock.
  std::vector<std::future<EngineThread::Delivery>> answers;
  std::thread faulty([&] {
    engine->run([&](Context&) -> std::optional<std::string> {
      for (int i = 0; i < queued; ++i) {
        // The async policy matters: a deferred task would not start before get(), and `calling`
        // would stay at zero.
        answers.push_back(std::async(std::launch::async, [&] {
          ++calling;
          return engine->run([&](Context&) -> std::optional<std::string> {
            ++ran;
            return std::nullopt;
          }).delivery;
        }));
      }
      // The bound keeps the task from waiting forever if a caller fails to start.
      const auto give_up = Clock::now() + std::chrono::seconds(30);
      while (calling < queued && Clock::now() < give_up) std::this_thread::yield();
      throw std::runtime_error("fault");
    });
  });
  faulty.join();
  for (auto& answer : answers) {
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(answer.get(), EngineThread::Delivery::unreachable);
  }
  // None of the queued tasks may have run, neither before the fault nor after it.
  EXPECT_EQ(ran, 0);
  EXPECT_FALSE(engine->reachable());
}

TEST(EngineThread, ThreadsLiveSideBySide) {
  auto first = start_with(sample_script);
  auto second = start_with("var Sample = { greet(name) { return 'other ' + name; } };");
  // Both scripts define a global Sample, so the differing answers show that the engines share no
  // globals.
  EXPECT_EQ(ask(*first, "greet", "a")->value.text, "hello a");
  EXPECT_EQ(ask(*second, "greet", "b")->value.text, "other b");
}

}  // namespace
}  // namespace zenip::js

namespace zenip::js {
namespace {

// The limit counts the engine's collected heap (objects, not the buffers behind large
// arrays or strings), and it trips only after repeated collections: a small one keeps
// this test short.
TEST(EngineThread, TheHeapLimitEndsAGreedyScript) {
  EngineThread::Options options;
  options.limits.heap_bytes = 12 * mebibyte;
  options.setup = [](Context& context) -> std::optional<std::string> {
    // Every object is reachable through `kept`, so collections free none of them and the heap
    // grows until the limit trips.
    auto loaded = context.evaluate(
        "var Greedy = { eat() { const kept = []; for (let i = 0; ; ++i) kept.push({ i, next: kept }); } };",
        "greedy.js");
    return loaded ? std::nullopt : std::optional<std::string>(loaded.error().description);
  };
  auto engine = EngineThread::start(std::move(options));
  // The deadline only bounds a hang: the limit trips after collections whose time
  // grows with the machine's load (twenty seconds were not enough on a loaded one), and
  // a deadline that came first would end the script as a timeout.
  auto answer = engine->call({"Greedy", "eat"}, "", std::chrono::minutes(5));
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().cause, Cause::out_of_memory) << answer.error().description;
  // Failing at entry means Greedy was still found: the context kept its globals after running out
  // of memory, and the thread did not turn to refusing, which would give Stage::engine.
  auto again = engine->call({"Greedy", "missing"}, "", std::chrono::seconds(20));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().stage, Stage::entry);
}

}  // namespace
}  // namespace zenip::js
