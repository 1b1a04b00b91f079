// Writing and reading an event log of 100,000 mixed events, as the store keeps it in
// "state.json" (indented text, comment events with their reduced conversation) and as
// the loader reads it back (the file parsed into a value, each event read from it, or
// every event read straight from the text), into the store's own `std::deque<Event>`.
// Items are events: the events per second the store's load and save rest on.
//
// Reading is measured as a server pays it at start: into memory it has never
// touched. Before each timed pass the previous pass's result is freed and the freed
// memory given back to the system (malloc_trim), so every pass takes fresh pages as
// the first read of a new process does, page faults included. `faults` counts them
// per pass (minor faults, from getrusage); `MB_held` is the memory the result keeps.
// Keeping freed memory in the process, or a warm pass before the timed ones, would
// measure a reading no server ever does. (The first pass of a process and the later
// ones measure alike: `--benchmark_min_time=0.0001` runs the first alone.)
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <deque>

#include <boost/json/parse.hpp>
#include <fmt/format.h>

#include "core/json.hpp"
#include "core/record.hpp"
#include "model/events/event.hpp"

// Events are built with designated initializers that leave the other members at their
// defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using namespace zenip;
using namespace zenip::model;

constexpr int event_count = 100'000;

// The log as the store file holds it, under its key `events`.
struct Log {
  std::deque<Event> events;  // as the store keeps its log
};
const record::Struct& describe(record::Tag<Log>) {
  static const record::Struct s = record::structure("Log", {record::field<&Log::events>("events")});
  return s;
}

time::Timestamp moment(int i) { return time::Timestamp::from_unix(1'740'000'000 + i, (i % 1000) * 1'000'000); }

Comment conversation(int i) {
  Comment c;
  c.id = fmt::format("c{}", i % 2000);
  c.document_id = fmt::format("d{}", i % 7);
  c.session_id = fmt::format("s{}", i % 5);
  c.context = {ContextPage{.page = "notes/plan"}};
  c.author = i % 3 == 0 ? Author::agent : Author::user;
  c.body = "Why does the parser refuse exponents? The tests in parse.js say otherwise.";
  c.title = "Parser and exponents";
  c.created_at = moment(i - 500);
  c.updated_at = moment(i);
  c.revision = static_cast<std::uint64_t>(i % 50);
  c.collaborator = "lead";
  c.to = {"lead"};
  c.seen_at = moment(i - 10);
  return c;
}

EventPayload payload(int i) {
  switch (i % 12) {
    case 0: return CommentAdded{conversation(i)};
    case 1: {
      Reply r;
      r.id = fmt::format("r{}", i);
      r.author = Author::agent;
      r.body = "Fixed in 4b825dc: exponents now read as floats.";
      r.created_at = moment(i);
      r.collaborator = "lead";
      return CommentReplied{conversation(i), r};
    }
    case 2: return CommentUpdated{conversation(i)};
    case 3: return PageEdited{.page = "notes/plan", .path = "/home/ada/work/zenip/docs/notes/plan.md"};
    case 4:
      return PageRenamed{.page = "q4/plan", .path = "/home/ada/work/zenip/docs/q4/plan.md", .from = "Plan",
                         .to = "Plan", .previous = "notes/plan", .because = "moved to q4"};
    case 5:
      return QueueFirst{.queue = "merge", .to = "helper-1", .thread = "c412", .behind = {"helper-2", "helper-3"},
                        .after = "lead done"};
    case 6:
      return WatchFired{.watch = "w4", .to = "lead", .document = "d3", .what = "block decisions/2 of page decisions",
                        .by = "the human", .diff = "-old line\n+new line\n"};
    case 7:
      return ConditionMet{.thread = "c412", .to = "lead", .what = "process 4242 ended, set by lead", .at = moment(i)};
    case 8:
      return QuestionsAnswered{.page = "decisions", .block = "decisions/2", .id = "db",
                               .path = "/home/ada/work/zenip/docs/decisions.md", .to = "lead", .reply_in = "c412",
                               .answers = {Answered{.id = "q1", .question = "Which database?",
                                                    .answer = Answer{.choice = {"SQLite"}}, .text = "SQLite"}}};
    case 9:
      return EditConflict{.page = "index", .path = "/home/ada/work/zenip/docs/index.md",
                          .conflicts = {merge::Conflict{"human line\n", "agent line\n"}}, .agent_kept = true};
    case 10: return AgentDoneHere{.name = "helper-1", .thread = "c412"};
    default: {
      ProgressRun run;
      run.id = fmt::format("run{}", i);
      run.title = "the end-to-end suite";
      run.state = RunState::passed;
      run.started_at = moment(i - 60);
      run.updated_at = moment(i);
      run.ended_at = moment(i);
      run.exit = 0;
      run.steps = {ProgressStep{.title = "unit", .state = RunState::passed, .total = 120, .passed = 120}};
      return progress_ended(std::move(run));
    }
  }
}

const Log& log() {
  static const Log all = [] {
    Log l;
    for (int i = 0; i < event_count; ++i) {
      Event e{.seq = static_cast<std::uint64_t>(i + 1), .ts = moment(i), .session_id = fmt::format("s{}", i % 5),
              .document_id = fmt::format("d{}", i % 7), .payload = payload(i)};
      l.events.push_back(logged_copy(std::move(e)));
    }
    return l;
  }();
  return all;
}

const std::string& log_text() {
  static const std::string text = record::to_pretty(log());
  return text;
}

void count(benchmark::State& state, std::size_t bytes) {
  state.SetItemsProcessed(state.iterations() * event_count);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void write_indented(benchmark::State& state) {
  const Log& events = log();  // built once, outside the timing
  std::string out;
  for (auto _ : state) {
    out.clear();
    record::write_pretty(out, events);
    benchmark::DoNotOptimize(out.data());
  }
  count(state, out.size());
}
BENCHMARK(write_indented)->Name("log_write_indented")->Unit(benchmark::kMillisecond);

// Each event into an in-memory value, as the pages and `events.wait` get it.
void write_values(benchmark::State& state) {
  const Log& events = log();
  const std::size_t bytes = log_text().size();
  for (auto _ : state) {
    for (const Event& e : events.events) {
      json::value v = record::to_value(e);
      benchmark::DoNotOptimize(&v);
    }
  }
  count(state, bytes);
}
BENCHMARK(write_values)->Name("events_to_value")->Unit(benchmark::kMillisecond);

long minor_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Times `read` into memory the process has not touched: `result` (the previous
// pass's) is emptied and the freed memory returned to the system outside the timing.
template <class Result, class Read>
void cold_passes(benchmark::State& state, std::size_t bytes, Read read) {
  Result result{};
  long faults = 0;
  std::size_t held = 0;  // bytes the result keeps allocated
  for (auto _ : state) {
    state.PauseTiming();
    result = Result{};
    malloc_trim(0);
    const long before = minor_faults();
    const std::size_t used_before = mallinfo2().uordblks;
    state.ResumeTiming();
    result = read();
    benchmark::DoNotOptimize(&result);
    state.PauseTiming();
    faults += minor_faults() - before;
    held = mallinfo2().uordblks - used_before;
    state.ResumeTiming();
  }
  count(state, bytes);
  state.counters["faults"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
  state.counters["MB_held"] = static_cast<double>(held) / 1e6;
}

// The loader's path: the file into a value, then each event from it.
std::deque<Event> parse_then_value(const std::string& text) {
  json::value file = json::parse(text);
  std::deque<Event> events;
  for (const json::value& v : file.at("events").as_array()) events.push_back(record::from_value<Event>(v));
  return events;
}

void read_through_value(benchmark::State& state) {
  const std::string& text = log_text();
  cold_passes<std::deque<Event>>(state, text.size(), [&] { return parse_then_value(text); });
}
BENCHMARK(read_through_value)->Name("log_read_parse_then_value")->Unit(benchmark::kMillisecond);

// The first half of the loader's path alone, beside Boost.JSON's parser on the same text.
void parse_log(benchmark::State& state) {
  const std::string& text = log_text();
  cold_passes<json::value>(state, text.size(), [&] { return json::parse(text); });
}
BENCHMARK(parse_log)->Name("log_parse")->Unit(benchmark::kMillisecond);

void parse_log_boost(benchmark::State& state) {
  const std::string& text = log_text();
  cold_passes<boost::json::value>(state, text.size(), [&] { return boost::json::parse(text); });
}
BENCHMARK(parse_log_boost)->Name("log_parse_boost")->Unit(benchmark::kMillisecond);

// The whole log straight from the text: the store loader's path for a file in the
// current layout.
void read_text(benchmark::State& state) {
  const std::string& text = log_text();
  cold_passes<Log>(state, text.size(), [&] { return record::from_text<Log>(text); });
}
BENCHMARK(read_text)->Name("log_read_text")->Unit(benchmark::kMillisecond);

}  // namespace
