/*
 * Turns a code block into a JSON request, has the script colour it on an engine thread, and checks
 * the answer before it may stand in a page. `colour` looks in `kept_` under the request's hash,
 * and otherwise puts the request in `asked_` and its hash in `open_`. The worker in `work` takes
 * requests one by one, calls the engine without holding the lock, and hands the result to `keep`,
 * which stores it and wakes the waiting pages. One mutex guards these containers and the slot.
 * `engine` takes that mutex itself, so it must be called without it held.
 */
#include "render/code_colours.hpp"

#include <algorithm>
#include <atomic>
#include <utility>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fnv.hpp"
#include "core/json.hpp"
#include "core/log.hpp"

namespace zenip::render {

namespace {

// Answers kept at most; all are let go when there are more.
constexpr std::size_t kept_answers = 4096;

bool is_class_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == ':' || c == ' ';
}

}  // namespace

// Walks the markup once, matching each character it stands for against `text`. For `a &lt; b` with
// the text `a < b`, the entity advances `at` by four bytes but `read` by one.
bool is_highlighter_markup(std::string_view html, std::string_view text) {
  constexpr std::string_view open = "<span class=\"";
  constexpr std::string_view close = "</span>";
  constexpr std::pair<std::string_view, char> entities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#x27;", '\''}};
  std::size_t depth = 0;
  std::size_t read = 0;  // how much of `text` the markup's text has matched
  std::size_t at = 0;
  const auto reads = [&](char c) {
    if (read >= text.size() || text[read] != c) return false;
    ++read;
    return true;
  };
  while (at < html.size()) {
    const char c = html[at];
    if (c == '<') {
      const std::string_view rest = html.substr(at);
      if (rest.starts_with(close)) {
        if (depth == 0) return false;
        --depth;
        at += close.size();
        continue;
      }
      if (!rest.starts_with(open)) return false;
      std::size_t end = open.size();
      while (end < rest.size() && is_class_character(rest[end])) ++end;
      // The quote and `>` must follow the class directly, so a span with a second attribute or an
      // empty class is refused.
      if (end == open.size() || !rest.substr(end).starts_with("\">")) return false;
      ++depth;
      at += end + 2;
      continue;
    }
    if (c == '&') {
      const std::string_view rest = html.substr(at);
      bool known = false;
      for (const auto& [entity, character] : entities) {
        if (!rest.starts_with(entity)) continue;
        if (!reads(character)) return false;
        at += entity.size();
        known = true;
        break;
      }
      if (!known) return false;
      continue;
    }
    // These three must come as entities; bare, they are refused even where `text` has the same
    // character.
    if (c == '>' || c == '"' || c == '\'' || !reads(c)) return false;
    ++at;
  }
  // Both tests are needed: a span may still be open, or the markup may have ended before the text
  // did.
  return depth == 0 && read == text.size();
}

// The flag is shared with the setup function on the engine thread. Each new thread gets its own,
// so a replaced thread that loads late can't mark its successor as loaded.
struct CodeColourer::Slot {
  std::shared_ptr<js::EngineThread> thread;
  std::shared_ptr<std::atomic<bool>> loaded = std::make_shared<std::atomic<bool>>(false);
};

namespace {

// How many times a block's call may fail before it is left plain for good.
constexpr int calls_tried = 3;
// Blocks waiting for the worker at most: past them a block is not asked for.
constexpr std::size_t asked_at_most = 512;

}  // namespace

CodeColourer::CodeColourer(Options options) : options_(std::move(options)) {}

void CodeColourer::start() {
  (void)engine();
  std::lock_guard lock(mutex_);
  start_worker();
}

void CodeColourer::start_worker() {
  if (!worker_.joinable()) worker_ = std::jthread([this](std::stop_token stop) { work(std::move(stop)); });
}

std::pair<std::shared_ptr<js::EngineThread>, bool> CodeColourer::engine() {
  std::lock_guard lock(mutex_);
  if (!slot_ || !slot_->thread->reachable()) {
    auto slot = std::make_shared<Slot>();
    js::compile_without_spectre_defences();
    js::EngineThread::Options thread_options;
    thread_options.name = options_.thread_name;
    thread_options.setup = [script = options_.script, loaded = slot->loaded](js::Context& context) {
      auto evaluated = context.evaluate(script(), "highlight.js");
      if (!evaluated) return std::optional<std::string>("loading the code colourer: " + evaluated.error().description);
      loaded->store(true);
      return std::optional<std::string>();
    };
    // When the thread can't be started, `slot_` keeps its old value, so the next call tries again.
    try {
      slot->thread = js::EngineThread::start(std::move(thread_options));
    } catch (const Error& error) {
      log::warn("zenip::colours", "{}", error.what());
      return {nullptr, false};
    }
    slot_ = std::move(slot);
  }
  return {slot_->thread, slot_->loaded->load()};
}

std::optional<ColouredCode> CodeColourer::colour(std::string_view code_class, std::string_view pre_class,
                                                 std::string_view text, js::Clock::time_point until) {
  json::object fields;
  fields["codeClass"] = code_class;
  fields["preClass"] = pre_class;
  fields["text"] = text;
  std::string request = json::to_compact(fields);
  const std::uint64_t key = text::fnv1a64_continue(text::fnv1a64_basis, request);
  const bool loaded = engine().second;
  std::unique_lock lock(mutex_);
  // A block asked again after a failure still has its old entry here, so an open key is not
  // answered from `kept_`.
  if (const auto found = kept_.find(key); found != kept_.end() && !open_.contains(key)) {
    if (found->second.coloured || found->second.failures >= calls_tried) return found->second.coloured;
  }
  if (!open_.contains(key)) {
    // The key is not put in `open_` here, so a later page can ask for the block once the queue is
    // shorter.
    if (asked_.size() >= asked_at_most) return std::nullopt;
    start_worker();
    open_.insert(key);
    asked_.push_back({key, std::move(request), std::string(text)});
    // Pages and the worker wait on the same condition variable; waking just one could wake a page
    // and leave the worker asleep.
    answered_.notify_all();
  }
  // While the script loads, the page does not wait: its first drawing after a start
  // stays as quick as before the server coloured any code.
  if (!loaded) return std::nullopt;
  if (until == js::Clock::time_point::max()) {
    answered_.wait(lock, [&] { return !open_.contains(key); });
  } else if (!clock::wait_until(answered_, lock, until, [&] { return !open_.contains(key); })) {
    return std::nullopt;
  }
  const auto found = kept_.find(key);
  return found == kept_.end() ? std::nullopt : found->second.coloured;
}

void CodeColourer::work(std::stop_token stop) {
  while (true) {
    Asked asked;
    {
      std::unique_lock lock(mutex_);
      if (!answered_.wait(lock, stop, [&] { return !asked_.empty(); })) return;
      asked = std::move(asked_.front());
      asked_.pop_front();
    }
    // Fetched anew for each block, so a thread that is no longer reachable is replaced. Having no
    // thread counts as a failed call.
    const std::shared_ptr<js::EngineThread> thread = engine().first;
    auto called = thread ? thread->call({"ZenipHighlight", "colour"}, asked.request, options_.timeout)
                         : std::unexpected(js::Failure{});
    keep(asked.key, asked.text, std::move(called));
  }
}

void CodeColourer::keep(std::uint64_t key, const std::string& text, std::expected<js::Answer, js::Failure> called) {
  // The answer: the colours, none for good, or none from a failed call.
  const auto read = [&]() -> std::pair<std::optional<ColouredCode>, bool> {
    // Only this case may be tried again; an answer that arrived but can't be used would come out
    // the same, so the cases below are final.
    if (!called || called->value.kind != js::ValueKind::string) return {std::nullopt, false};
    if (called->value.text.empty()) return {std::nullopt, true};
    try {
      const json::value answer = json::parse(called->value.text);
      const json::object* fields = answer.if_object();
      const json::value* class_name = fields == nullptr ? nullptr : fields->if_contains("className");
      const json::value* html = fields == nullptr ? nullptr : fields->if_contains("html");
      if (class_name == nullptr || html == nullptr || !class_name->is_string() || !html->is_string()) return {std::nullopt, true};
      ColouredCode coloured{std::string(class_name->as_string()), std::string(html->as_string())};
      if (!is_highlighter_markup(coloured.html, text)) return {std::nullopt, true};
      return {std::move(coloured), true};
    } catch (const Error&) {
      return {std::nullopt, true};
    }
  };
  auto [coloured, for_good] = read();
  {
    std::lock_guard lock(mutex_);
    // This may also drop an answer that a waiting page has not read yet; `colour` then finds no
    // entry and returns nothing.
    if (kept_.size() >= kept_answers) kept_.clear();
    Kept& kept = kept_[key];
    kept.coloured = std::move(coloured);
    // A final answer gets the full count even without colours, which makes `colour` return it at
    // once instead of asking again.
    kept.failures = for_good ? calls_tried : kept.failures + 1;
    open_.erase(key);
  }
  answered_.notify_all();
}

CodeColourer& process_code_colourer() {
  static CodeColourer colourer{CodeColourer::Options{}};
  return colourer;
}

}  // namespace zenip::render
