/*
 * Reads, trims and summarises parsed JSON answers: some functions collect text from an answer,
 * some cut or rewrite its members in place, and some build new short objects and arrays. Lookups
 * go through small helpers that turn a missing or wrongly typed member into an empty string, a
 * null pointer or a JSON null, so callers go on without an error path for odd input. The log
 * output differs: it streams a run's log file and throws when opening or reading fails. No state
 * is kept between calls.
 */
#include "cli/compact_answers.hpp"

#include <fcntl.h>

#include <cstdio>
#include <deque>

#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "progress/dropped_front.hpp"
#include "core/record.hpp"

namespace zenip::cli {
namespace {

// An absent member, one of another type and an empty string all come back as "", so a caller
// cannot tell them apart.
std::string text_member(const json::object& object, std::string_view key) {
  const json::value* value = object.if_contains(key);
  return value != nullptr && value->is_string() ? std::string(value->get_string()) : std::string();
}

// Null stands for every failed step: not an object, no such member, not an array. This overload
// only reads; the one below hands out a mutable array so that elements can be edited in place.
const json::array* array_member(const json::value& value, std::string_view key) {
  const json::object* object = value.if_object();
  const json::value* member = object != nullptr ? object->if_contains(key) : nullptr;
  return member != nullptr ? member->if_array() : nullptr;
}

json::array* array_member(json::value& value, std::string_view key) {
  json::object* object = value.if_object();
  json::value* member = object != nullptr ? object->if_contains(key) : nullptr;
  return member != nullptr ? member->if_array() : nullptr;
}

// stable_erase keeps the remaining members in their order, so the slimmed answer prints in the
// same order as the full one.
void remove_member(json::value& value, std::string_view key) {
  if (json::object* object = value.if_object()) object->stable_erase(key);
}

// A missing member and one that holds null give the same result, which keeps the key present in
// the output either way.
json::value copy_or_null(const json::object& object, std::string_view key) {
  const json::value* value = object.if_contains(key);
  return value != nullptr ? *value : json::value(nullptr);
}

// Lines end at a line feed, a carriage return before it dropped; a final line feed
// starts no empty line.
struct LogTail {
  std::uint64_t total = 0;  // lines in the file
  std::deque<std::string> lines;  // the last ones
};

// The last `keep` lines of a log, read in one streaming pass: the file is never held
// whole. A carriage return before a line feed goes; a final line feed starts no line.
LogTail read_log_tail(const std::string& path, std::uint64_t keep) {
  fs::OwnedFd fd = fs::open_file(path, O_RDONLY | O_CLOEXEC);
  if (!fd) throw Error("reading " + path, Error::from_errno(errno));
  LogTail tail;
  std::string partial;
  bool first = true;
  auto take = [&](std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A note of dropped output stands as the last dropped line: numbers go on from it.
    if (first) {
      if (auto dropped = ::zenip::progress::read_dropped_front(line); dropped && dropped->lines > 0) {
        tail.total = dropped->lines - 1;
      }
      first = false;
    }
    // Lines that are not kept are counted too, since the number of the first shown line is worked
    // out from the total.
    ++tail.total;
    if (keep == 0) return;
    tail.lines.push_back(std::move(line));
    // Dropping the oldest line at once bounds the memory by `keep` lines, whatever the size of the
    // file.
    if (tail.lines.size() > keep) tail.lines.pop_front();
  };
  std::vector<char> buffer(1 << 16);
  while (true) {
    ssize_t got = fs::read_some(fd.get(), buffer.data(), buffer.size());
    if (got < 0) throw Error("reading " + path, Error::from_errno(errno));
    if (got == 0) break;
    std::string_view chunk(buffer.data(), static_cast<std::size_t>(got));
    std::size_t start = 0;
    for (std::size_t feed; (feed = chunk.find('\n', start)) != std::string_view::npos; start = feed + 1) {
      partial.append(chunk.substr(start, feed - start));
      take(std::move(partial));
      // The string was moved from, so its content is unspecified until it is cleared for the next
      // line.
      partial.clear();
    }
    // What follows the last line feed of a chunk waits here for the next one, so a line, or a
    // carriage return and its line feed, may be split between two reads.
    partial.append(chunk.substr(start));
  }
  // Takes a last line that has no line feed: "a\nb" and "a\nb\n" both count two lines, an empty
  // file none.
  if (!partial.empty()) take(std::move(partial));
  return tail;
}

}  // namespace

std::string answer_warnings(const json::value& answer) {
  std::string out;
  if (const json::array* links = array_member(answer, "broken_links")) {
    for (const json::value& link : *links) {
      const json::object* object = link.if_object();
      // An element that is not an object still gives a warning line, with link and problem empty,
      // so no broken link is passed over in silence.
      std::string target = object != nullptr ? text_member(*object, "link") : "";
      std::string problem = object != nullptr ? text_member(*object, "problem") : "";
      out += "warning: the link `" + target + "` leads nowhere: " + problem +
             ". Links in messages count from the book's folder.\n";
    }
  }
  if (const json::array* warnings = array_member(answer, "questions_warnings")) {
    for (const json::value& warning : *warnings) {
      if (warning.is_string()) out += "warning: " + std::string(warning.get_string()) + "\n";
    }
  }
  return out;
}

void warn_from_answer(const json::value& answer) {
  std::string text = answer_warnings(answer);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void slim_page_answer(json::value& answer) {
  const json::object* object = answer.if_object();
  if (object == nullptr) return;
  const json::value* missing = object->if_contains("missing");
  // Only a boolean true counts; a `missing` of another type does not stop the slimming.
  if (missing != nullptr && missing->is_bool() && missing->get_bool()) return;
  if (json::array* blocks = array_member(answer, "blocks")) {
    for (json::value& block : *blocks) {
      if (!block.is_object()) continue;
      remove_member(block, "html");
      if (json::value* plugin = block.get_object().if_contains("plugin")) {
        remove_member(*plugin, "html");
        remove_member(*plugin, "data");
      }
    }
  }
  if (json::array* diagrams = array_member(answer, "diagrams")) {
    for (json::value& diagram : *diagrams) {
      remove_member(diagram, "source");
      remove_member(diagram, "render");
    }
  }
  remove_member(answer, "source");
}

// The parts are put together without a separator, so spaces must be in the texts: "a " followed by
// a hit "cat" gives "a **cat**". Elements that are not objects are skipped.
std::string join_snippet(const json::value& parts) {
  std::string out;
  const json::array* array = parts.if_array();
  if (array == nullptr) return out;
  for (const json::value& part : *array) {
    const json::object* object = part.if_object();
    if (object == nullptr) continue;
    std::string text = text_member(*object, "text");
    const json::value* hit = object->if_contains("hit");
    bool marked = hit != nullptr && hit->is_bool() && hit->get_bool();
    out += marked ? "**" + text + "**" : text;
  }
  return out;
}

void join_search_snippets(json::value& answer) {
  json::array* hits = array_member(answer, "hits");
  if (hits == nullptr) return;
  for (json::value& hit : *hits) {
    json::object* object = hit.if_object();
    json::value* snippet = object != nullptr ? object->if_contains("snippet") : nullptr;
    // The joined string is complete before it replaces the array it was read from. A snippet that
    // is already a string is left alone, so a second call changes nothing.
    if (snippet != nullptr && snippet->is_array()) *snippet = join_snippet(*snippet);
  }
}

json::array task_progress(const json::value& pages) {
  json::array out;
  const json::array* array = pages.if_array();
  if (array == nullptr) return out;
  for (const json::value& page : *array) {
    const json::object* object = page.if_object();
    // Presence decides, not the value: a page whose `progress` is null is listed as well.
    if (object == nullptr || !object->contains("progress")) continue;
    out.emplace_back(json::object{{"page", copy_or_null(*object, "id")},
                                  {"title", copy_or_null(*object, "title")},
                                  {"progress", copy_or_null(*object, "progress")}});
  }
  return out;
}

json::object progress_log_output(const model::ProgressRun& run, bool failed, std::optional<std::uint64_t> tail) {
  json::value written = record::to_value(run);
  // A reference into `written`, which must stay alive as long as `record` is used.
  const json::object& record = written.as_object();
  json::object out;
  out["id"] = run.id;
  out["state"] = copy_or_null(record, "state");
  std::string log = run.log.value_or("");
  out["log"] = log;
  // `failed` wins when both are given, and then the log file is not opened.
  if (tail && !failed) {
    LogTail kept = read_log_tail(log, *tail);
    // The number of the first shown line, counted from 1: with 503 lines in total and 2 kept, 502.
    // With none kept it is one past the total.
    out["from"] = kept.total - kept.lines.size() + 1;
    json::array shown;
    for (auto& line : kept.lines) shown.emplace_back(std::move(line));
    out["lines"] = std::move(shown);
  } else {
    const json::value* failures = record.if_contains("failures");  // left out of the record when empty
    out["failures"] = failures != nullptr ? *failures : json::value(json::array());
  }
  return out;
}

}  // namespace zenip::cli
