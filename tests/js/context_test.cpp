// A context used directly on the calling thread (here the test's main thread, whose
// stack is smaller than an engine thread's).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/env.hpp"
#include "js/context.hpp"
#include "support/fake_clock.hpp"

namespace zenip::js {
namespace {

Context make_context() {
  auto created = Context::create();
  if (!created) throw std::runtime_error(created.error().description);
  return std::move(*created);
}

TEST(Context, EvaluatesToTheCompletionValue) {
  Context context = make_context();
  auto sum = context.evaluate("const parts = [1, 2]; parts[0] + parts[1];", "sum.js");
  ASSERT_TRUE(sum) << sum.error().description;
  EXPECT_EQ(sum->kind, ValueKind::number);
  EXPECT_EQ(sum->number, 3);
  // Globals stay for later scripts.
  auto again = context.evaluate("parts.length", "again.js");
  ASSERT_TRUE(again) << again.error().description;
  EXPECT_EQ(again->number, 2);
}

TEST(Context, ACompiledScriptRunsInAnotherContextAsItsSourceDid) {
  // The function bodies are compiled only when first called: from the compiled form
  // too, which must carry what they need.
  const char* source =
      "var calls = 0; function later(n) { calls += 1; return `${n} is ` + (n % 2 ? 'odd' : 'even'); } "
      "Promise.resolve().then(() => { calls += 10; }); later(1);";
  std::string compiled;
  {
    Context first = make_context();
    auto value = first.evaluate(source, "kept.js", compiled);
    ASSERT_TRUE(value) << value.error().description;
    EXPECT_EQ(value->text, "1 is odd");
  }
  ASSERT_FALSE(compiled.empty());
  Context second = make_context();
  auto value = second.evaluate_compiled(compiled, "kept.js");
  ASSERT_TRUE(value.has_value());
  ASSERT_TRUE(*value) << (*value).error().description;
  EXPECT_EQ((*value)->text, "1 is odd");
  auto later = second.evaluate("later(4) + ' after ' + calls", "later.js");
  ASSERT_TRUE(later) << later.error().description;
  EXPECT_EQ(later->text, "4 is even after 12");
}

TEST(Context, BytesThatAreNoCompiledScriptRunNothing) {
  std::string compiled;
  {
    Context first = make_context();
    ASSERT_TRUE(first.evaluate("var ran = 1; ran", "kept.js", compiled));
  }
  ASSERT_FALSE(compiled.empty());
  Context context = make_context();
  for (const std::string& bytes : {std::string(), std::string("var ran = 2;"), compiled.substr(0, compiled.size() / 2)}) {
    EXPECT_FALSE(context.evaluate_compiled(bytes, "other.js").has_value()) << bytes.size() << " bytes";
  }
  auto ran = context.evaluate("typeof ran", "check.js");
  ASSERT_TRUE(ran) << ran.error().description;
  EXPECT_EQ(ran->text, "undefined");
}

TEST(Context, RunsThePromiseJobsAScriptQueues) {
  Context context = make_context();
  ASSERT_TRUE(context.evaluate("var done = false; Promise.resolve().then(() => { done = true; });", "queue.js"));
  auto done = context.evaluate("done", "done.js");
  ASSERT_TRUE(done) << done.error().description;
  EXPECT_TRUE(done->is_true());
  // A job that throws does not keep the others from running.
  ASSERT_TRUE(context.evaluate(
      "var after = 0; Promise.resolve().then(() => { throw new Error('job'); }); "
      "Promise.resolve().then(() => { after = 1; });",
      "jobs.js"));
  EXPECT_EQ(context.evaluate("after", "after.js")->number, 1);
}

TEST(Context, TheStackQuotaFitsTheThreadItRunsOn) {
  Context context = make_context();
  auto deep = context.evaluate("function down(n) { return down(n + 1) + 1; } down(0);", "deep.js");
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().stage, Stage::script);
  EXPECT_EQ(deep.error().description, "InternalError: too much recursion");
  EXPECT_TRUE(context.evaluate("1", "after.js"));
}

TEST(Context, ADeadlineStopsAScriptThatCannotCatchIt) {
  Context context = make_context();
  auto stopped = context.evaluate("for (;;) { try { for (;;) {} } catch (e) {} }", "spin.js",
                                  Clock::now() + std::chrono::milliseconds(200));
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().cause, Cause::interrupted);
  EXPECT_EQ(context.evaluate("'still here'", "after.js")->text, "still here");
}

// The deadline is the Env's: under a clock a test moves, the script runs until the test
// passes it, however long that takes in real time.
TEST(Context, ADeadlineKeepsTheTestClock) {
  Context context = make_context();
  testing::FakeClock time;
  UseEnv in_use(time);
  const auto deadline = clock::steady_now() + std::chrono::seconds(2);
  bool alarm_set = false;
  std::thread mover([&] {
    alarm_set = time.wait_for_wait_due(deadline);
    time.advance(std::chrono::seconds(2));
  });
  auto stopped = context.evaluate("for (;;) {}", "spin.js", deadline);
  mover.join();
  EXPECT_TRUE(alarm_set) << "the deadline set no alarm on the test's clock";
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().cause, Cause::interrupted);
}

}  // namespace
}  // namespace zenip::js
