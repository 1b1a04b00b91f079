// The Mermaid checker: the "mermaid" thread, loading the stored script, one check,
// and the turning of Mermaid's message into a diagnostic.
#include "format/mermaid/checker.hpp"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <filesystem>
#include <utility>
#include <vector>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/text.hpp"
#include "format/mermaid/compiled_script.hpp"
#include "format/outline.hpp"

namespace zenip::format::mermaid {
namespace {

// Output is collected in pieces of this size. It limits one round of inflating, not the length of
// the script.
constexpr std::size_t inflate_buffer_bytes = 32 * 1024;
const char* const interrupted_reason = "the mermaid parser was interrupted";
const char* const unanswered_reason = "the mermaid parser stopped answering";
const char* const unexplained_refusal = "mermaid refused the source without saying why";

// The whole gzip member, or why it does not inflate.
std::expected<std::string, std::string> inflate_member(std::string_view packed) {
  // Tells a missing script from a broken one: with no input at all, zlib would only report that it
  // made no progress.
  if (packed.empty()) return std::unexpected(std::string("the script is missing from this build"));
  z_stream stream{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer; plain MAX_WBITS
  // would expect a zlib header and turn a gzip member away.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return std::unexpected(std::string("out of memory"));
  // The cast only satisfies zlib's field type; inflate reads its input and does not write to it.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(std::min<std::size_t>(packed.size(), UINT_MAX));
  std::string out;
  std::vector<char> buffer(inflate_buffer_bytes);
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = static_cast<uInt>(buffer.size());
    status = inflate(&stream, Z_NO_FLUSH);
    // Z_BUF_ERROR means no progress was possible. With the input used up, the member was cut
    // short, and without this test the loop would spin forever, since the next test lets that
    // status pass.
    if (status == Z_BUF_ERROR && stream.avail_in == 0) {
      inflateEnd(&stream);
      return std::unexpected(std::string("the compressed script ends too early"));
    }
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
      std::string reason = stream.msg != nullptr ? stream.msg : "the compressed script is damaged";
      inflateEnd(&stream);
      return std::unexpected(reason);
    }
    // Only the filled part of the buffer counts: with 12768 of 32768 bytes left over, 20000 are
    // appended. The round that ends the stream passes here too, so its last bytes are kept.
    out.append(buffer.data(), buffer.size() - stream.avail_out);
  }
  inflateEnd(&stream);
  return out;
}

MermaidAnswer failed_answer(std::string reason) { return {MermaidAnswer::Kind::failed, std::move(reason)}; }

// The check's answer from what `ZenipMermaid.check` resolved to.
MermaidAnswer read_check_result(const js::Value& value) {
  if (!value.is_object()) return failed_answer("the mermaid parser answered with something unreadable");
  const js::Value* ok = value.member("ok");
  if (ok != nullptr && ok->is_true()) return {MermaidAnswer::Kind::accepted, {}};
  const js::Value* message = value.member("message");
  if (message != nullptr && message->kind == js::ValueKind::string)
    return {MermaidAnswer::Kind::refused, message->text};
  return {MermaidAnswer::Kind::refused, unexplained_refusal};
}

// The lines of a message, split at line feeds, each trimmed.
std::vector<std::string_view> trimmed_message_lines(std::string_view message) {
  // An empty message gives one empty line, and a final line feed gives an empty last line, so
  // callers have to skip blanks themselves. "a\nb" gives "a", then the search from offset 2 finds
  // no line feed and "b" ends the loop.
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (true) {
    std::size_t end = message.find('\n', start);
    lines.push_back(text::trim(message.substr(start, end == std::string_view::npos ? message.npos : end - start)));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

std::string refusal_message(std::string_view message) {
  std::string joined;
  int taken = 0;
  for (std::string_view line : trimmed_message_lines(message)) {
    if (line.empty()) continue;
    if (taken++ > 0) joined += ' ';
    joined += line;
    if (taken == 2) break;
  }
  return joined;
}

// The number of ASCII digits that starts `rest`, when there are some and they fit in 32 bits.
std::optional<std::uint32_t> leading_number(std::string_view rest) {
  // Counting the digits first rules out signs and leading spaces. "12:" has two digits and gives
  // 12.
  std::size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  if (digits == 0) return std::nullopt;
  std::uint32_t number = 0;
  auto [end, error] = std::from_chars(rest.data(), rest.data() + digits, number);
  // A number too large for 32 bits, such as 4294967296, gives none instead of a wrapped value.
  if (error != std::errc() || end != rest.data() + digits) return std::nullopt;
  return number;
}

// The line a refusal names, in one of two forms: " error on line N", counted after the
// front matter (the form of Mermaid's older, generated parsers), or "Error at line N,
// column M", counted over the whole text (the form of the parsers Mermaid has now).
struct ReportedLine {
  std::uint32_t number = 0;
  bool after_front_matter = false;
};

std::optional<ReportedLine> reported_line(std::string_view message) {
  constexpr std::string_view body_phrase = " error on line ";
  if (std::size_t at = message.find(body_phrase); at != std::string_view::npos) {
    auto number = leading_number(message.substr(at + body_phrase.size()));
    if (!number) return std::nullopt;
    return ReportedLine{*number, true};
  }
  constexpr std::string_view whole_phrase = "Error at line ";
  if (std::size_t at = message.find(whole_phrase); at != std::string_view::npos) {
    auto number = leading_number(message.substr(at + whole_phrase.size()));
    if (!number) return std::nullopt;
    return ReportedLine{*number, false};
  }
  return std::nullopt;
}

}  // namespace

// Tries the compiled form kept on disk first and unpacks the script only when that form is absent
// or not taken. The path depends on the packed bytes, so a changed script does not pick up the old
// form.
std::optional<std::string> load_mermaid_parser(js::Context& context, std::string_view packed) {
  constexpr std::string_view name = "mermaid.js";
  const std::optional<std::filesystem::path> kept_at = compiled_script_path(packed);
  if (kept_at) {
    if (std::optional<std::string> kept = read_compiled_script(*kept_at)) {
      // Two levels of result: an empty outer one means the compiled form was not used, and the
      // source is evaluated below. An inner error means evaluation itself failed, which is final,
      // so the source is not tried after it.
      if (auto evaluated = context.evaluate_compiled(*kept, name)) {
        if (!*evaluated) return "loading the mermaid parser: " + evaluated->error().description;
        return std::nullopt;
      }
    }
  }
  std::expected<std::string, std::string> script = inflate_member(packed);
  if (!script) return "unpacking the mermaid parser: " + script.error();
  std::string compiled;
  auto evaluated = context.evaluate(*script, name, compiled);
  if (!evaluated) return "loading the mermaid parser: " + evaluated.error().description;
  // The form is kept only after the script has loaded and the engine has handed one over. Failing
  // to store it does not change the result, because the parser is already in the context.
  if (kept_at && !compiled.empty()) keep_compiled_script(*kept_at, compiled);
  return std::nullopt;
}

MermaidAnswer invoke_mermaid_check(js::Context& context, std::string_view text, js::Clock::time_point deadline) {
  auto called = context.call({"ZenipMermaid", "check"}, text, deadline);
  if (!called) {
    const js::Failure& failure = called.error();
    // The stage at which the call broke off chooses the wording. The last three share the general
    // message after the switch; they are listed by name, with no default, so that a compiler can
    // warn when a stage is added.
    switch (failure.stage) {
      case js::Stage::target:
        return failed_answer("the mermaid parser did not register itself: " + failure.description);
      case js::Stage::entry:
        return failed_answer("the mermaid parser has no entry point: " + failure.description);
      case js::Stage::settle:
        return failed_answer("the mermaid parser failed: " + failure.description);
      case js::Stage::convert:
        return failed_answer("the mermaid parser answered with something unreadable");
      case js::Stage::engine:
      case js::Stage::script:
      case js::Stage::call:
        break;
    }
    return failed_answer("calling the mermaid parser: " + failure.description);
  }
  // The entry is expected to be asynchronous, so a plain value is a failure even if it looks like
  // a verdict.
  if (!called->promised) return failed_answer("calling the mermaid parser: the entry point returned no promise");
  return read_check_result(called->value);
}

model::Diagnostic mermaid_refusal_diagnostic(std::string_view message, std::string_view text) {
  model::Diagnostic diagnostic{model::Severity::error, refusal_message(message), std::nullopt};
  if (auto reported = reported_line(message)) {
    // Added in 64 bits, since a reported number near the 32-bit limit would wrap round when
    // shifted.
    const std::uint64_t shifted =
        std::uint64_t{reported->number} + (reported->after_front_matter ? front_matter_lines(text) : 0);
    // At least 1, because clamp needs an upper bound that is not below its lower one.
    const std::uint64_t last = std::max<std::uint64_t>(split_lines(text).size(), 1);
    // Lines count from 1: a reported line 0 names the first line.
    diagnostic.line = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(shifted, 1, last));
  }
  return diagnostic;
}

MermaidChecker::MermaidChecker(Options options) : options_(std::move(options)) {}

MermaidChecker::~MermaidChecker() = default;

// The lock covers both the test and the start, so callers arriving together share one new thread.
// The returned pointer keeps the handle alive for its caller even if the slot is given another
// thread meanwhile.
std::shared_ptr<js::EngineThread> MermaidChecker::thread() {
  std::lock_guard lock(slot_mutex_);
  if (slot_ && slot_->reachable()) return slot_;
  // The bundle is this program's own code and reads only diagram text: its engine
  // compiles without the Spectre defences, which cost about 5% of a check.
  js::compile_without_spectre_defences();
  js::EngineThread::Options thread_options;
  thread_options.name = options_.thread_name;
  // Copied so that the setup closure holds its own function and does not refer back to this
  // checker.
  auto script = options_.script;
  thread_options.setup = [script](js::Context& context) { return load_mermaid_parser(context, script()); };
  // Throws before the slot changes, so the next check tries again.
  slot_ = js::EngineThread::start(std::move(thread_options));
  return slot_;
}

// The closure borrows `answer` and `text` from this call, so it depends on `run` not executing it
// after returning. None means only that the thread was not reached; a refusing thread gives a
// failed answer with its reason.
std::optional<MermaidAnswer> MermaidChecker::ask(js::EngineThread& engine, std::string_view text) {
  MermaidAnswer answer;
  const auto timeout = options_.timeout;
  js::EngineThread::Receipt receipt = engine.run([&](js::Context& context) -> std::optional<std::string> {
    // The deadline is set when the check's turn comes, so time spent waiting behind other checks
    // does not use it up.
    answer = invoke_mermaid_check(context, text, clock::steady_now() + timeout);
    // Returning a reason is what makes the thread refuse later checks. A refusal by Mermaid is a
    // proper verdict, so it returns nothing and the thread goes on serving.
    if (answer.kind == MermaidAnswer::Kind::failed) return std::string(interrupted_reason);
    return std::nullopt;
  });
  switch (receipt.delivery) {
    case js::EngineThread::Delivery::done:
      return answer;
    case js::EngineThread::Delivery::refused:
      return failed_answer(std::move(receipt.reason));
    case js::EngineThread::Delivery::unreachable:
      break;
  }
  return std::nullopt;
}

namespace {

// Small enough for the lookup to walk through all entries.
constexpr std::size_t verdicts_kept = 32;

}  // namespace

// The hash rules out most entries cheaply and the full comparison settles collisions. The outcome
// is copied while the lock is held, so a later overwrite cannot touch it.
std::optional<CheckOutcome> MermaidChecker::remembered(std::uint64_t hash, std::string_view text) {
  std::lock_guard lock(verdicts_mutex_);
  if (!verdicts_kept_) return std::nullopt;
  for (const Verdict& verdict : verdicts_) {
    if (verdict.hash == hash && verdict.text == text) return verdict.outcome;
  }
  return std::nullopt;
}

void MermaidChecker::remember(std::uint64_t hash, std::string_view text, const CheckOutcome& outcome) {
  std::lock_guard lock(verdicts_mutex_);
  if (std::holds_alternative<CheckUnverified>(outcome)) {
    // The thread refuses every later check: a verdict given before must not answer for it.
    verdicts_kept_ = false;
    verdicts_.clear();
    return;
  }
  // A check that was still under way when another ended unverified must not start filling the
  // store again.
  if (!verdicts_kept_) return;
  Verdict verdict{hash, std::string(text), outcome};
  // Grows to 32 entries, then works as a ring: the 33rd verdict overwrites slot 0, the 34th slot
  // 1, and after slot 31 the index returns to 0. Being found again does not renew an entry's
  // place.
  if (verdicts_.size() < verdicts_kept) {
    verdicts_.push_back(std::move(verdict));
  } else {
    verdicts_[next_verdict_] = std::move(verdict);
    next_verdict_ = (next_verdict_ + 1) % verdicts_kept;
  }
}

// Neither mutex is held while the engine works, so a remembered text is answered even during a
// long check. Two callers that miss on the same text at once may both ask and both store it.
CheckOutcome MermaidChecker::check(std::string_view text) {
  const std::uint64_t hash = text::fnv1a64(text);
  if (auto known = remembered(hash, text)) return *std::move(known);
  const CheckOutcome outcome = [&]() -> CheckOutcome {
    // The temporary pointer from `thread()` lives until the whole expression ends, which keeps the
    // engine handle valid throughout `ask`.
    std::optional<MermaidAnswer> answer = ask(*thread(), text);
    // The handle that failed is now unreachable, so this call to `thread()` starts a replacement.
    // There is no third try.
    if (!answer) answer = ask(*thread(), text);
    if (!answer) return CheckUnverified{unanswered_reason};
    switch (answer->kind) {
      case MermaidAnswer::Kind::accepted:
        return CheckPassed{};
      case MermaidAnswer::Kind::refused:
        return CheckDiagnostics{{mermaid_refusal_diagnostic(answer->text, text)}};
      case MermaidAnswer::Kind::failed:
        break;
    }
    return CheckUnverified{std::move(answer->text)};
  }();
  remember(hash, text, outcome);
  return outcome;
}

MermaidChecker& process_mermaid_checker() {
  // Allocated and never deleted, so no destructor runs at exit while another thread may still be
  // checking. The language makes the first initialization happen once even with concurrent
  // callers.
  static auto* checker = new MermaidChecker(MermaidChecker::Options{});  // lives to the process's end
  return *checker;
}

CheckOutcome check_mermaid(std::string_view text) { return process_mermaid_checker().check(text); }

}  // namespace zenip::format::mermaid
