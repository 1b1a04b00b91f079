// Queue, setup and progress blocks: the keys they take and what they must name.
#include <gtest/gtest.h>

#include "format/block_checks.hpp"

namespace zenip::format {
namespace {

using model::Diagnostic;
using model::Severity;
using Diagnostics = std::vector<Diagnostic>;

// Builds an expected error. The tests compare whole diagnostics, so severity, wording and line
// must all match. The line is left out for a missing key, which has no line to point at.
Diagnostic at(std::string message, std::optional<std::uint32_t> line = std::nullopt) {
  return {Severity::error, std::move(message), line};
}

TEST(QueueBlock, TakesNameAndMark) {
  EXPECT_EQ(check_queue_block("name: merge\n# a comment\n\nmark: done"), Diagnostics{});
  // The lists are compared in order: the error about a given line comes first, then the missing
  // name, which carries no line.
  EXPECT_EQ(check_queue_block("title: Nightly"),
            (Diagnostics{at("`title: Nightly` is no key of a queue block, it takes `name` and `mark`", 1),
                         at("name the queue, `name: merge`")}));
  for (const char* empty : {"name:", "name: ''", "name: \"\""})
    EXPECT_EQ(check_queue_block(empty), Diagnostics{at("name the queue, `name: merge`")}) << empty;
  EXPECT_EQ(check_queue_block("# c\n\nlost line\nname: q"),
            (Diagnostics{at("`lost line` is no key of a queue block, it takes `name` and `mark`", 3)}));
}

TEST(SetupBlock, NamesOneOfThreeSteps) {
  EXPECT_EQ(check_setup_block("step: guide # the tour"), Diagnostics{});
  EXPECT_EQ(check_setup_block("step: Guide"), Diagnostics{at("`Guide` is no step, one of agents, connect, guide")});
  EXPECT_EQ(check_setup_block("step: # nothing\nkind: x"),
            (Diagnostics{at("`kind: x` is no key of a setup block, it takes `step` only", 2),
                         at("name the step, one of agents, connect, guide")}));
}

TEST(ProgressBlock, RunIds) {
  EXPECT_EQ(progress_run_ids("ids: [e2e, \"list-marks/smoke\"]"), (std::vector<std::string>{"e2e", "list-marks/smoke"}));
  EXPECT_EQ(progress_run_ids("ids: []"), std::vector<std::string>{});
  // `id` wins over `ids`: the list `a, b` is dropped, not joined with `one`.
  EXPECT_EQ(progress_run_ids("ids: [a, b]\nid: one"), std::vector<std::string>{"one"});
  EXPECT_EQ(check_progress_block("ids: []"), Diagnostics{at("name the run, `id: e2e`")});
  EXPECT_EQ(check_progress_block("id: e2e\ntitle: Tests"), Diagnostics{});
  EXPECT_EQ(check_progress_block("id: list-marks/e2e"), Diagnostics{});
  const char* refused = "`{}` is no id; name the run with a word, `e2e`, or with its agent, `list-marks/e2e`";
  // The last literal is split in two because `\xA0b` would be read as one longer hex escape. Its
  // no-break space is refused just as the plain blank in `a b` is.
  for (std::string id : {"a/b/c", "agent/", "a b", "a\xC2\xA0" "b"}) {
    auto expected = Diagnostics{at(fmt::format(fmt::runtime(refused), id))};
    EXPECT_EQ(check_progress_block("ids: [" + id + "]"), expected) << id;
  }
  EXPECT_EQ(check_progress_block("run: x\nid: e2e"),
            (Diagnostics{at("`run: x` is no key of a progress block, it takes `id`, `ids` and `title`", 1)}));
}

}  // namespace
}  // namespace zenip::format
