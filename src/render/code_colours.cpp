#include "render/code_colours.hpp"

#include <algorithm>
#include <atomic>
#include <utility>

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
    if (c == '>' || c == '"' || c == '\'' || !reads(c)) return false;
    ++at;
  }
  return depth == 0 && read == text.size();
}

struct CodeColourer::Slot {
  std::shared_ptr<js::EngineThread> thread;
  std::shared_ptr<std::atomic<bool>> loaded = std::make_shared<std::atomic<bool>>(false);
};

CodeColourer::CodeColourer(Options options) : options_(std::move(options)) {}

void CodeColourer::start() { (void)ready_thread(); }

std::shared_ptr<js::EngineThread> CodeColourer::ready_thread() {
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
    try {
      slot->thread = js::EngineThread::start(std::move(thread_options));
    } catch (const Error& error) {
      log::warn("zenip::colours", "{}", error.what());
      return nullptr;
    }
    slot_ = std::move(slot);
  }
  return slot_->loaded->load() ? slot_->thread : nullptr;
}

std::optional<ColouredCode> CodeColourer::colour(std::string_view code_class, std::string_view pre_class,
                                                 std::string_view text, js::Clock::time_point until) {
  json::object fields;
  fields["codeClass"] = code_class;
  fields["preClass"] = pre_class;
  fields["text"] = text;
  const std::string request = json::to_compact(fields);
  const std::uint64_t key = text::fnv1a64_continue(text::fnv1a64_basis, request);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - js::Clock::now());
  const auto given = std::min(left, options_.timeout);
  {
    std::lock_guard lock(mutex_);
    if (const auto found = kept_.find(key); found != kept_.end()) {
      // A block that took all the time it had once is not tried again with no more.
      if (found->second.coloured || found->second.tried >= given) return found->second.coloured;
    }
  }
  if (given <= std::chrono::milliseconds::zero()) return std::nullopt;
  const std::shared_ptr<js::EngineThread> thread = ready_thread();
  if (!thread) return std::nullopt;
  const auto keep = [&](std::optional<ColouredCode> answer, std::chrono::milliseconds tried) {
    std::lock_guard lock(mutex_);
    if (kept_.size() >= kept_answers) kept_.clear();
    kept_.insert_or_assign(key, Kept{answer, tried});
    return answer;
  };
  constexpr auto for_good = std::chrono::milliseconds::max();
  auto called = thread->call({"ZenipHighlight", "colour"}, request, given);
  if (!called || called->value.kind != js::ValueKind::string) return keep(std::nullopt, given);
  if (called->value.text.empty()) return keep(std::nullopt, for_good);
  try {
    const json::value answer = json::parse(called->value.text);
    const json::object* fields = answer.if_object();
    const json::value* class_name = fields == nullptr ? nullptr : fields->if_contains("className");
    const json::value* html = fields == nullptr ? nullptr : fields->if_contains("html");
    if (class_name == nullptr || html == nullptr || !class_name->is_string() || !html->is_string()) {
      return keep(std::nullopt, for_good);
    }
    ColouredCode coloured{std::string(class_name->as_string()), std::string(html->as_string())};
    if (!is_highlighter_markup(coloured.html, text)) return keep(std::nullopt, for_good);
    return keep(std::move(coloured), for_good);
  } catch (const Error&) {
    return keep(std::nullopt, for_good);
  }
}

CodeColourer& process_code_colourer() {
  static CodeColourer colourer{CodeColourer::Options{}};
  return colourer;
}

}  // namespace zenip::render
