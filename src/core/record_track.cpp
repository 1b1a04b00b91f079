// Tracked reading: the failure slot, the steps on the reader's stack, and the
// written forms of a path.
#include "core/record_track.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "core/error.hpp"

namespace zenip::record {

PathStep key_step(std::string_view key) { return PathStep{PathStep::Kind::key, std::string(key), 0}; }

PathStep index_step(std::size_t index) { return PathStep{PathStep::Kind::index, {}, index}; }

std::string pointer(const Path &path) {
  std::string out;
  for (const PathStep &step : path) {
    out += '/';
    // Index and field steps come out alike: a 2 after the key collaborators gives
    // "/collaborators/2" for either kind.
    if (step.kind == PathStep::Kind::index || step.kind == PathStep::Kind::field) {
      fmt::format_to(std::back_inserter(out), "{}", step.index);
      continue;
    }
    // Taken one character at a time, so an escape is never escaped again: the key a/b~c gives
    // "/a~1b~0c".
    for (char c : step.key) {
      if (c == '~') {
        out += "~0";
      } else if (c == '/') {
        out += "~1";
      } else {
        out += c;
      }
    }
  }
  return out;
}

std::string dotted(const Path &path) {
  if (path.empty()) return ".";
  std::string out;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const PathStep &step = path[i];
    if (step.kind == PathStep::Kind::index || step.kind == PathStep::Kind::field) {
      fmt::format_to(std::back_inserter(out), "[{}]", step.index);
    } else {
      // No dot goes first or before a bracket: key a, index 0, key b gives "a[0].b". Keys go in
      // unescaped, so the text cannot be split back into steps.
      if (i > 0) out += '.';
      out += step.key;
    }
  }
  return out;
}

std::string failure_text(const TrackedFailure &failure) {
  if (failure.path.empty()) return failure.message;
  return dotted(failure.path) + ": " + failure.message;
}

void Tracker::record() {
  // Every enclosing tracked_step calls this again as the exception passes through; the first call,
  // from the innermost level, must win.
  if (recorded_) return;
  recorded_ = true;
  // The links lead from the innermost level outwards, hence the reversal below. Keys are copied
  // because the links and their views end with the stack frames.
  for (const Link *link = top; link != nullptr; link = link->parent) {
    path_.push_back(PathStep{link->kind, std::string(link->key), link->index});
  }
  std::reverse(path_.begin(), path_.end());
}

namespace detail {

void read_value_tracked(const json::value &v, const Codec &codec, void *out, Tracker &tracker);
void read_text_tracked(std::string_view text, const Codec &codec, void *out, Tracker &tracker);

void tracked_step(Source &src, PathStep::Kind kind, std::string_view key, std::size_t index, FunctionRef<void()> read) {
  Tracker &tracker = *src.tracker;
  std::string owned;
  // Reading the value may overwrite the text the key views, so the key is copied into this frame,
  // which outlives the link.
  if ((kind == PathStep::Kind::key || kind == PathStep::Kind::variant) && !src.keys_outlive_values) {
    owned.assign(key);
    key = owned;
  }
  const Tracker::Link link{tracker.top, kind, key, index};
  tracker.top = &link;
  try {
    read();
  } catch (...) {
    // Must come before top moves back, or the path would lack this step. Moving top back matters
    // too: it would otherwise point at a link that is gone.
    tracker.record();
    tracker.top = link.parent;
    throw;
  }
  tracker.top = link.parent;
}

namespace {

template <class Read>
void run_tracked(Read &&read, TrackedFailure &failure, bool &ok) {
  Tracker tracker;
  try {
    read(tracker);
    ok = true;
    return;
  } catch (const json::ReadError &error) {
    failure.message = error.text();
    failure.syntax = error.syntax;
  } catch (const Error &error) {
    failure.message = error.message();
  }
  // Does nothing when a deeper step has recorded already.
  tracker.record();  // a failure of the value handed in itself: the empty path
  failure.path = tracker.path();
}

}  // namespace

void tracked_read_value(const json::value &v, const Codec &codec, void *out, TrackedFailure &failure, bool &ok) {
  run_tracked([&](Tracker &tracker) { read_value_tracked(v, codec, out, tracker); }, failure, ok);
}

void tracked_read_text(std::string_view text, const Codec &codec, void *out, TrackedFailure &failure, bool &ok) {
  run_tracked([&](Tracker &tracker) { read_text_tracked(text, codec, out, tracker); }, failure, ok);
}

}  // namespace detail
}  // namespace zenip::record
