#pragma once
// Reading around values a newer version wrote. When the plain reading of state.json
// fails, the loader reads the parsed file again element by element with tracked
// reading (core/record_track.hpp): each value that cannot be read is removed from the
// tree at the place the reading names, the element is read again, and every removal
// is listed, so the store loads with exactly those values left out.
//
// Per element: up to 200 removals, each of the smallest value that does not read: a
// failure inside a value removes that member; a record that then lacks a member it
// requires (or fails at its own place) goes as the member that holds it when it is
// one, else as the nearest enclosing array element; and an element that cannot be made
// readable goes whole and is listed alone under its place in the file ("/documents/4").
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/record_track.hpp"
#include "server/persist/store.hpp"

namespace zenip::server::persist {

// One value left out: where it was, as a JSON Pointer into the file, and why.
struct Dropped {
  std::string path;
  std::string message;
  bool operator==(const Dropped&) const = default;
};

inline constexpr std::size_t removal_limit = 200;

// The collections cleaned one element at a time, in this order.
inline constexpr std::string_view dropping_collections[] = {
    "sessions", "documents", "comments", "attachments", "drafts", "questions_seen", "github_drafts", "events"};

// Removes the value at `path`: an index removes that element (later ones move up), a
// key that member (the others keep their order). False, with nothing removed, for the
// empty path or a path that cannot be followed.
bool remove_value_at_path(json::value& value, const record::Path& path);

// Cleans one collection in place; nothing when the store is no object or the member is
// missing or no array. Never fails.
void read_collection_dropping_unknown(json::value& store, std::string_view key, std::vector<Dropped>& dropped);

// The Store read from the store value, removing what fails outside the collections'
// elements; or the last failure's message.
std::expected<Store, std::string> read_store_dropping_unknown(json::value& store, std::vector<Dropped>& dropped);

// Both passes in order: every collection, then the store.
std::expected<Store, std::string> read_store_tolerantly(json::value& store, std::vector<Dropped>& dropped);

}  // namespace zenip::server::persist
