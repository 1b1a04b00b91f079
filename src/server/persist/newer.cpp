#include "server/persist/newer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "model/shared/attachment.hpp"
#include "model/conversations/comment.hpp"
#include "model/documents/document.hpp"
#include "model/events/event.hpp"
#include "model/questions/question.hpp"
#include "model/sessions/session.hpp"
#include "server/persist/layout.hpp"

namespace zenip::server::persist {

namespace {

using record::Path;
using record::PathStep;
using record::TrackedFailure;

// Reads a value with tracking: nothing when it reads, else the failure.
using TrackedRead = std::function<std::optional<TrackedFailure>(const json::value&)>;

template <class T>
std::optional<TrackedFailure> element_failure(const json::value& element) {
  auto read = record::tracked_from_value<T>(element);
  if (read) return std::nullopt;
  return std::move(read.error());
}

TrackedRead element_reader(std::string_view collection) {
  if (collection == "sessions") return element_failure<model::Session>;
  if (collection == "documents") return element_failure<model::Document>;
  if (collection == "comments") return element_failure<model::Comment>;
  if (collection == "attachments") return element_failure<model::Attachment>;
  if (collection == "drafts") return element_failure<model::QuestionsDraft>;
  if (collection == "questions_seen") return element_failure<model::QuestionsSeen>;
  if (collection == "github_drafts") return element_failure<model::GithubDraft>;
  return element_failure<model::Event>;
}

bool is_key(const PathStep& step) {
  return step.kind == PathStep::Kind::key || step.kind == PathStep::Kind::variant;
}

// The value a step leads to, or null.
json::value* enter(json::value& value, const PathStep& step) {
  if (is_key(step)) {
    auto* object = value.if_object();
    if (object == nullptr) return nullptr;
    auto it = object->find(step.key);
    return it == object->end() ? nullptr : &it->value();
  }
  auto* array = value.if_array();
  if (array == nullptr || step.index >= array->size()) return nullptr;
  return &(*array)[step.index];
}

bool can_follow(json::value& value, const Path& path) {
  json::value* at = &value;
  for (const PathStep& step : path) {
    at = enter(*at, step);
    if (at == nullptr) return false;
  }
  return true;
}

// Which value to remove for a failure: the smallest that does not read. That is the
// failing member itself; a record that then lacks a member it requires goes next, as
// the member that holds it when it is one (an optional notifier whose transport is
// unknown goes alone, its session stays), else as the nearest enclosing list element;
// a failure of the element itself leaves nothing smaller to remove. A value of a
// record given in its array form is never removed alone (the later values would move
// into other fields): the record goes as a whole, as the list element that holds it.
std::optional<Path> removal_path(const Path& tracked, json::value& element) {
  // The place is the keys and positions before the first step of another kind: an
  // enumeration given as an object goes as the value it is, not its inner key.
  const Path failure(tracked.begin(), std::find_if(tracked.begin(), tracked.end(), [](const PathStep& step) {
                       return step.kind == PathStep::Kind::variant;
                     }));
  if (!failure.empty() && is_key(failure.back()) && can_follow(element, failure)) return failure;
  for (std::size_t i = failure.size(); i > 0; --i) {
    if (failure[i - 1].kind == PathStep::Kind::index) {
      return Path(failure.begin(), failure.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  return std::nullopt;
}

struct Cleaning {
  std::vector<Dropped> dropped;  // this element's own removals
  std::string message;           // the last reading's failure
};

// Reads, removes and reads again until the element reads (true) or cannot be made to.
bool clean_element(json::value& element, const TrackedRead& read, std::string_view label, Cleaning& out) {
  for (std::size_t removals = 0;;) {
    std::optional<TrackedFailure> failure = read(element);
    if (!failure) return true;
    out.message = std::move(failure->message);
    std::optional<Path> removal = removal_path(failure->path, element);
    if (!removal) return false;
    std::string place = std::string(label) + record::pointer(*removal);
    if (!remove_value_at_path(element, *removal)) return false;
    out.dropped.push_back({std::move(place), out.message});
    if (++removals >= removal_limit) return false;
  }
}

}  // namespace

bool remove_value_at_path(json::value& value, const Path& path) {
  if (path.empty()) return false;
  json::value* parent = &value;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    parent = enter(*parent, path[i]);
    if (parent == nullptr) return false;
  }
  const PathStep& last = path.back();
  if (is_key(last)) {
    auto* object = parent->if_object();
    if (object == nullptr) return false;
    auto it = object->find(last.key);
    if (it == object->end()) return false;
    object->stable_erase(it);
    return true;
  }
  auto* array = parent->if_array();
  if (array == nullptr || last.index >= array->size()) return false;
  array->erase(array->begin() + static_cast<std::ptrdiff_t>(last.index));
  return true;
}

void read_collection_dropping_unknown(json::value& store, std::string_view key, std::vector<Dropped>& dropped) {
  auto* object = store.if_object();
  if (object == nullptr) return;
  auto it = object->find(key);
  if (it == object->end() || !it->value().is_array()) return;
  json::array& elements = it->value().as_array();
  TrackedRead read = element_reader(key);
  std::size_t removed = 0;
  for (std::size_t position = 0; position < elements.size();) {
    // The element's place in the file, before earlier elements went.
    std::string label = fmt::format("/{}/{}", key, position + removed);
    Cleaning cleaning;
    if (clean_element(elements[position], read, label, cleaning)) {
      for (Dropped& d : cleaning.dropped) dropped.push_back(std::move(d));
      ++position;
    } else {
      elements.erase(elements.begin() + static_cast<std::ptrdiff_t>(position));
      ++removed;
      dropped.push_back({std::move(label), std::move(cleaning.message)});
    }
  }
}

std::expected<Store, std::string> read_store_dropping_unknown(json::value& store, std::vector<Dropped>& dropped) {
  std::optional<Store> result;
  TrackedRead read = [&](const json::value& root) -> std::optional<TrackedFailure> {
    auto tracked = record::tracked_from_value<Store>(root);
    if (!tracked) return std::move(tracked.error());
    result = std::move(*tracked);
    return std::nullopt;
  };
  Cleaning cleaning;
  bool reads = clean_element(store, read, "", cleaning);
  for (Dropped& d : cleaning.dropped) dropped.push_back(std::move(d));
  if (!reads) return std::unexpected(std::move(cleaning.message));
  return std::move(*result);
}

std::expected<Store, std::string> read_store_tolerantly(json::value& store, std::vector<Dropped>& dropped) {
  for (std::string_view key : dropping_collections) read_collection_dropping_unknown(store, key, dropped);
  return read_store_dropping_unknown(store, dropped);
}

}  // namespace zenip::server::persist
