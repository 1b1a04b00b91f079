#include "server/state/store_file.hpp"

#include <utility>
#include <vector>

#include "core/error.hpp"
#include "core/fs.hpp"

namespace zenip::server {

namespace {

// The Store as its file holds it: the event log as a plain list.
struct StoreText {
  std::vector<model::Session> sessions;
  std::vector<model::Document> documents;
  std::vector<model::Comment> comments;
  std::vector<model::Event> events;
  std::uint64_t cursor = 0;
  Counters counters;
};

using namespace record;

const Struct& describe(Tag<StoreText>) {
  static const Struct s = structure("Store", {
      field<&StoreText::sessions>("sessions", defaulted),
      field<&StoreText::documents>("documents", defaulted),
      field<&StoreText::comments>("comments", defaulted),
      field<&StoreText::events>("events", defaulted),
      field<&StoreText::cursor>("cursor", defaulted),
      field<&StoreText::counters>("counters", defaulted),
  });
  return s;
}

}  // namespace

std::string write_store(const Store& store) {
  StoreText text{store.sessions, store.documents, store.comments,
                 std::vector<model::Event>(store.events.begin(), store.events.end()), store.cursor,
                 store.counters};
  return record::to_pretty(text);
}

Store load_store(const std::filesystem::path& path) {
  auto bytes = fs::read_file_if_exists(path);
  if (!bytes) return Store{};
  auto text = with_context("reading " + path.string(), [&] { return record::from_text<StoreText>(*bytes); });
  Store store;
  store.sessions = std::move(text.sessions);
  store.documents = std::move(text.documents);
  store.comments = std::move(text.comments);
  store.events.assign(std::make_move_iterator(text.events.begin()), std::make_move_iterator(text.events.end()));
  store.cursor = text.cursor;
  store.counters = text.counters;
  return store;
}

void write_store_file(const std::filesystem::path& path, const std::string& text) {
  fs::write_file_atomic(path, text, 0600);
}

}  // namespace zenip::server
