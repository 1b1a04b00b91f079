/*
 * Serves the resources of a book by their position in its zenip.toml. Each handler first looks the
 * entry up, which finds the document and parses the book file afresh, then checks the file the
 * entry names, and only then opens, reads or changes something. Reading and writing text share the
 * versioned read, so the version a reader was given is what a later write is compared with.
 * Failures are thrown as Error before anything is written.
 */
#include "server/documents/resources.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <system_error>

#include "book/book_file.hpp"
#include "book/book_file_edit.hpp"
#include "book/book_paths.hpp"
#include "book/resources.hpp"
#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "server/documents/desktop_files.hpp"
#include "server/documents/resource_versions.hpp"
#include "server/features.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"
#include "settings/settings.hpp"

namespace zenip::server {
namespace {

namespace stdfs = std::filesystem;

constexpr std::string_view resource_edit_flag = "resource_edit";

struct FoundResource {
  stdfs::path book;  // the book's folder
  book::ResourceConfig entry;
  stdfs::path file;  // the entry's path joined onto the book's folder, cleaned
};

// The entry at `index` of the book's resources that names a file.
FoundResource lookup_book_resource(ServerState& state, std::string_view document, std::uint64_t index) {
  auto found = find_document_copy(state, document);
  if (!found) throw Error(fmt::format("no document {}", document));
  if (found->format != "book") throw Error(fmt::format("{} is no book", found->id));
  const stdfs::path folder = found->path;
  std::error_code error;
  // Stays empty when the folder or zenip.toml is missing, the file does not parse, or the index is
  // past the end (with 3 entries, 0 to 2 are valid). These cases and an entry without a path all
  // end in the one error below.
  std::optional<book::ResourceConfig> entry;
  if (fs::is_directory(folder, error)) {
    if (auto text = fs::read_file_if_exists(folder / "zenip.toml")) {
      if (auto config = book::parse_book_config(*text); config && index < config->resources.size()) {
        entry = config->resources[index];
      }
    }
  }
  if (!entry || !entry->path) throw Error(fmt::format("the book has no file resource {}", index));
  // An absolute path stands alone and a relative one starts at the book's folder: "../n.md" in a
  // book at /books/a gives /books/n.md.
  const stdfs::path named(*entry->path);
  return {folder, *entry, book::normalize_lexically(named.is_absolute() ? named : folder / named)};
}

// A directory counts as missing, and so does a file whose status cannot be read.
void require_existing_file(const stdfs::path& file) {
  std::error_code error;
  const auto status = fs::status(file, error);
  if (error || !fs::exists(status) || fs::is_directory(status)) {
    throw Error(fmt::format("{} is missing", file.string()));
  }
}

// Only text files are shown and written here; private environment files never, also
// not through a link with a text file's name that leads to one.
void require_text_resource(const FoundResource& resource) {
  const auto refuse = [&] {
    throw Error(fmt::format("zenip shows only text files, {} opens outside", resource.file.string()));
  };
  // The dereference relies on the lookup having refused entries without a path. The name is judged
  // first; existence is tested before the path is resolved, so an absent text file is reported as
  // missing and not as one that opens outside.
  if (!book::is_text_resource(*resource.entry.path)) refuse();
  require_existing_file(resource.file);
  if (!book::resolve_resource_file(resource.book, *resource.entry.path)) refuse();
}

// Replaces the file's text at its real place. The temporary file gets the old file's
// permission bits before it is renamed over it, so a private file is never readable by
// others in between, and no step is left to fail after the replace.
void write_keeping_permissions(const stdfs::path& file, std::string_view text) {
  std::error_code error;
  // The links are followed first because a rename onto a link would replace the link itself and
  // leave the file it points to unchanged.
  const stdfs::path real = fs::canonical(file, error);
  if (error) throw Error(fmt::format("cannot find {}", file.string()));
  struct stat info {};
  if (os::stat(real.c_str(), &info) != 0) throw Error(fmt::format("cannot find {}", file.string()));
  // The mask drops the file type and keeps the permission, set-id and sticky bits: a mode of
  // 0100640 becomes 0640.
  fs::write_file_atomic(real, text, static_cast<unsigned>(info.st_mode & 07777));
}

// Both are needed: an entry with `edit = true` stays read only while the flag is off.
bool may_edit(const FoundResource& resource, bool flag_on) { return flag_on && resource.entry.edit; }

}  // namespace

std::filesystem::path handle_resource_open(ServerState& state, const model::ResourceTargetParams& params) {
  const FoundResource resource = lookup_book_resource(state, params.document, params.index);
  // No text check here, so an image or a PDF can be opened too; only existence is required.
  require_existing_file(resource.file);
  open_on_desktop(resource.file);
  return resource.file;
}

model::ResourceText handle_resource_text(ServerState& state, const model::ResourceTargetParams& params) {
  const FoundResource resource = lookup_book_resource(state, params.document, params.index);
  require_text_resource(resource);
  auto shown = read_versioned_text(state.features().resource_versions, resource.file, shown_text_limit);
  return {std::move(shown.text), std::move(shown.version), may_edit(resource, settings::flag_enabled(resource_edit_flag)),
          false};
}

model::ResourceText handle_resource_write(ServerState& state, const model::ResourceWriteParams& params) {
  const bool flag_on = settings::flag_enabled(resource_edit_flag);
  const FoundResource resource = lookup_book_resource(state, params.document, params.index);
  require_text_resource(resource);
  if (!may_edit(resource, flag_on)) {
    throw Error("the resource is read only, `edit = true` in zenip.toml lets it be changed");
  }
  // The file on disk must itself pass the size and UTF-8 checks, so a write onto one that does not
  // fails here and leaves it as it was.
  auto current = read_versioned_text(state.features().resource_versions, resource.file, shown_text_limit);
  // The answer carries the text and version now on disk, so a caller who sent an old version can
  // merge and send again with the new one.
  if (current.version != params.version) return {std::move(current.text), std::move(current.version), true, true};
  // Equal text is not written, which leaves the file's inode and times alone and its remembered
  // version usable.
  if (params.text != current.text) write_keeping_permissions(resource.file, params.text);
  // The version comes from the text sent, without reading the file back. The table needs no
  // update: the replaced file has another state, so an older entry for this path no longer
  // matches.
  return {params.text, book::text_version(params.text), true, false};
}

void handle_resource_edit(ServerState& state, const model::ResourceEditParams& params) {
  // Tested before the lookup, so with the flag off even a wrong document or index answers with
  // this error.
  if (!settings::flag_enabled(resource_edit_flag)) {
    throw Error(fmt::format("editing resources is behind the flag {}", resource_edit_flag));
  }
  const FoundResource resource = lookup_book_resource(state, params.document, params.index);
  require_text_resource(resource);
  const stdfs::path book_file = resource.book / "zenip.toml";
  const std::string before =
      with_context(fmt::format("cannot read {}", book_file.string()), [&] { return fs::read_file(book_file); });
  // Switching off passes no value, which removes the key instead of writing `edit = false`.
  auto edited = book::edit_book_toml_entry(before, "[[resources]]", params.index, "edit",
                                           params.edit ? std::optional<std::string_view>("true") : std::nullopt);
  if (!edited) throw Error(edited.error());
  // Asking for the setting the entry already has leaves zenip.toml untouched if the edited text
  // comes out the same.
  if (*edited != before) fs::write_file_atomic(book_file, *edited);
}

}  // namespace zenip::server
