#pragma once
// Where requests stand: a `.http` file of a book, an `http` block of a page, or an
// `http` block in a message of a conversation. The resolution gives the document, the
// book's folder (which picks the runner's store), the place's name (under which its
// exchanges are kept), the folder where the environment search starts, and for a
// file the file. A pure lookup: it changes nothing.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "requests/send.hpp"

namespace zenip::server {

class ServerState;

struct HttpPlaceFiles {
  std::string document;  // the id, also when the caller named the document by path
  std::optional<std::string> session_id;
  requests::SendPlace place;
};

struct HttpPlaceArgs {
  std::string document;
  std::string page;
  std::optional<std::string> file;
  // Both or neither: a thread without a message resolves as if neither were given.
  std::optional<std::pair<std::string, std::string>> message;
  std::optional<std::string> block;
};

// Fails with "unknown comment `{}`", "unknown document `{}`", "the book has no file
// {}" or "{} is no .http file of the book". Takes the state lock only to copy.
HttpPlaceFiles http_place_files(ServerState& state, const HttpPlaceArgs& args);

// The path made canonical, or the path itself when that fails.
std::filesystem::path canonical_or_same(const std::filesystem::path& path);
// Whether `path` starts with `root`, compared by whole components.
bool path_lies_within(const std::filesystem::path& path, const std::filesystem::path& root);

// The pair when both texts are given.
std::optional<std::pair<std::string, std::string>> message_pair(const std::optional<std::string>& thread,
                                                                 const std::optional<std::string>& message);

}  // namespace zenip::server
