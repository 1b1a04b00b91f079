/*
 * Turns a reference to a page, file or message into the place its requests are sent from.
 * http_place_files finds the document, sets the book's root, then lets one of three branches fill
 * in the place's name and folder. The root has to come first, since the branches check against it
 * or start from it.
 */
#include "server/http_runner/http_place.hpp"

#include <fmt/format.h>

#include "book/book_cache.hpp"
#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "server/documents/book_file_lookup.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {
namespace {

namespace stdfs = std::filesystem;

// A dot at the very start makes no extension, so a file called just `.http` is refused while
// `api.HTTP` passes.
bool is_http_extension(const stdfs::path& file) {
  const std::string name = file.filename().string();
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || name == "..") return false;
  std::string extension = name.substr(dot + 1);
  for (char& c : extension) c = text::ascii_lower(c);
  return extension == "http" || extension == "rest";
}

// A document path that names a file, as in a book of one page, gives that file's folder as the
// root.
stdfs::path book_root(const stdfs::path& document_path) {
  std::error_code ec;
  stdfs::path start = fs::is_directory(document_path, ec) || !document_path.has_parent_path()
                          ? document_path
                          : document_path.parent_path();
  return canonical_or_same(start);
}

void resolve_file_place(ServerState& state, const model::Document& document, const std::string& written,
                        requests::SendPlace& place) {
  auto resolved = resolve_book_file(document.path, written, files_shown_outside(state, document.path));
  if (!resolved) throw Error(fmt::format("the book has no file {}", written));
  // The lookup is also given the files shown from outside the book, so a found file must still
  // prove to lie under the root.
  if (!is_http_extension(*resolved) || !path_lies_within(*resolved, place.root)) {
    throw Error(fmt::format("{} is no .http file of the book", written));
  }
  place.place = written;
  place.folder = resolved->has_parent_path() ? resolved->parent_path() : place.root;
  place.file = *resolved;
}

void resolve_page_place(ServerState& state, const model::Document& document, const HttpPlaceArgs& args,
                        requests::SendPlace& place) {
  // Stays the root when no page is named or the id is not in the outline.
  place.folder = canonical_or_same(place.root);
  if (!args.page.empty()) {
    auto book = book::load_book_cached(state.books, document.path, server_book_inputs(state));
    for (const auto& page : book->outline.pages) {
      if (page.id != args.page) continue;
      // A page with a separate file has its environments searched from that file's folder.
      const stdfs::path source = page.file ? *page.file : page.path;
      if (source.has_parent_path()) place.folder = canonical_or_same(source.parent_path());
      break;
    }
  }
  // Page `intro` with block `b3` gives `intro#b3`, which keeps the histories of one page's blocks
  // apart.
  place.place = args.block ? fmt::format("{}#{}", args.page, *args.block) : args.page;
}

}  // namespace

stdfs::path canonical_or_same(const stdfs::path& path) {
  std::error_code ec;
  auto canonical = fs::canonical(path, ec);
  return ec ? path : canonical;
}

bool path_lies_within(const stdfs::path& path, const stdfs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;
    // `/book2/a` does not lie within `/book`: the components `book2` and `book` differ, though the
    // text starts alike.
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

std::optional<std::pair<std::string, std::string>> message_pair(const std::optional<std::string>& thread,
                                                                 const std::optional<std::string>& message) {
  if (!thread || !message) return std::nullopt;
  return std::make_pair(*thread, *message);
}

HttpPlaceFiles http_place_files(ServerState& state, const HttpPlaceArgs& args) {
  std::string target = args.document;
  // The thread knows its document, so the caller's own `document` is ignored for a message.
  if (args.message) {
    auto thread = comment_by_id(state, args.message->first);
    if (!thread) throw Error(fmt::format("unknown comment `{}`", args.message->first));
    target = thread->document_id;
  }
  auto document = find_document_copy(state, target);
  if (!document) throw Error(fmt::format("unknown document `{}`", target));
  HttpPlaceFiles files;
  files.document = document->id;
  files.session_id = document->session_id;
  files.place.root = book_root(document->path);
  // A file goes before a message: with both given, the place is the file and the thread has only
  // chosen the document.
  if (args.file) {
    resolve_file_place(state, *document, *args.file, files.place);
  } else if (args.message) {
    files.place.place = fmt::format("{}/{}", args.message->first, args.message->second);
    // Thread `c1`, message `r2` and block `message-0` give `c1/r2#message-0`.
    if (args.block) files.place.place += "#" + *args.block;
    files.place.folder = files.place.root;
  } else {
    resolve_page_place(state, *document, args, files.place);
  }
  return files;
}

}  // namespace zenip::server
