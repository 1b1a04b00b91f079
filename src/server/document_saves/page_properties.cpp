// `page.property`: one property written into a page's front matter, the page then
// filed into the folder a filing property names; `--current` filled in from the
// calling agent.
#include <fmt/format.h>

#include <array>
#include <mutex>

#include "book/book_cache.hpp"
#include "book/front_matter_edit.hpp"
#include "book/properties.hpp"
#include "core/error.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "server/documents/filing.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/features.hpp"
#include "server/pages/sub_pages.hpp"
#include "server/document_saves/page_edits.hpp"
#include "server/document_saves/saving.hpp"
#include "server/sessions/calling_agent.hpp"
#include "server/state/errors.hpp"
#include "server/state/lookups.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::document_saves {
namespace {

// The log target of the warning written when filing fails after a property edit.
constexpr std::string_view property_log_target = "zenip::server::state";

// Front matter keys that belong to the page itself and are edited by hand.
constexpr std::array<std::string_view, 7> hand_written_keys = {"file",    "title",    "order",      "parent",
                                                                "summary", "progress", "description"};

// Hands back the name trimmed but with its case kept; the lower-cased copy serves only the
// comparison. So " Status " comes back as "Status", while " Title " is refused because it lowers
// to `title`.
std::string checked_property_name(std::string_view name) {
  const std::string trimmed(text::trim(name));
  if (trimmed.empty()) throw Error("a property needs a name");
  const std::string lower = text::ascii_lowered(trimmed);
  for (auto key : hand_written_keys) {
    if (lower == key) throw Error(fmt::format("`{}` is written into the front matter by hand, it is no property", trimmed));
  }
  return trimmed;
}

// Files the book's pages by their properties; the page's new key when it moved.
std::optional<std::string> file_after_property(ServerState& state, std::string_view document, std::string_view page) {
  // By the time this runs the property is already in the file, so an Error from filing is logged
  // instead of failing the whole call. An empty result therefore means either that the page stayed
  // where it was or that filing failed.
  try {
    // Filing covers the whole document and may report other pages too; only the entry whose
    // earlier key is this page matters to the caller.
    for (const auto& filing : file_pages_by_property(state, document)) {
      if (filing.previous == page) return filing.page;
    }
  } catch (const Error& error) {
    log::warn(property_log_target, "cannot file the pages of {}: {}", document, error.message());
  }
  return std::nullopt;
}

// An unknown document, one that is no book and an undeclared name all give an empty result instead
// of an error, so the caller can fall back on the name itself.
std::optional<model::PropertyKind> declared_kind(ServerState& state, std::string_view document, std::string_view name) {
  auto found = find_document_copy(state, document);
  if (!found || found->format != "book") return std::nullopt;
  auto book = book::load_book_cached(state.books, found->path, server_book_inputs(state));
  for (const auto& declaration : book->outline.properties) {
    if (text::equals_ascii_caseless(declaration.name, name)) return declaration.kind;
  }
  return std::nullopt;
}

}  // namespace

model::PageEditResult handle_page_property(ServerState& state, const model::PagePropertyParams& params) {
  const std::string name = checked_property_name(params.name);
  // Held until the return, so the page's path, the write and the filing that may move the page all
  // happen under one hold of the lock. The name is checked before it, so a bad name fails without
  // waiting.
  std::lock_guard moving(page_tree_lock(state));
  const model::Document document = book_document(state, params.document);
  auto book = book::load_book_cached(state.books, document.path, server_book_inputs(state));
  const book::Page* page = pages::find_page_by_key(book->outline.pages, params.page);
  if (!page) throw has_no_page_error(document.id, params.page);
  // The property goes into `path` even when the page also has a separate `file`, unlike
  // handle_task_check, which prefers `file`.
  const std::filesystem::path file = page->path;
  const auto before = read_utf8_file(file);
  if (!before) throw cannot_read_error(file.string());
  const std::string after = book::set_front_matter_property(*before, name, params.value);
  // Setting the value the page already has leaves the text equal and writes nothing, yet the
  // filing below still runs.
  if (after != *before) write_page_edit(state, document, params.page, file, *before, after, params.author);

  // `book` was loaded before the write, so the answer needs a fresh load to show the new value.
  auto now = book::load_book_cached(state.books, document.path, server_book_inputs(state));
  auto rendered = render_page_by_key(*now, params.page, document.id, page_tools(state));
  if (!rendered) throw has_no_page_error(document.id, params.page);
  model::PageEditResult answer = rendered_page_answer(*rendered, params.page);
  // Filing comes after rendering because it can change the key the page is looked up by. If `a`
  // becomes `b/a`, the page is rendered as `a` and only the answer's key is replaced.
  if (auto moved = file_after_property(state, params.document, params.page)) answer.page = std::move(*moved);
  return answer;
}

std::string resolve_current_property(ServerState& state, std::string_view document, std::string_view name,
                                     const model::AgentIdentity& caller) {
  auto kind = declared_kind(state, document, name);
  // A declared kind counts only when it is thread or agent; with any other kind, or none, the name
  // decides.
  if (kind != model::PropertyKind::thread && kind != model::PropertyKind::agent) {
    kind = book::kind_from_property_name(text::trim(name));
  }
  // Copied out so that it can be used once the store lock is released at the end of the block. The
  // first open session that knows the caller wins.
  std::optional<model::Collaborator> collaborator;
  {
    auto store = state.lock_store();
    for (const auto& session : store->sessions) {
      if (session.closed) continue;
      if (const auto* found = find_agent_collaborator(session, caller)) {
        collaborator = *found;
        break;
      }
    }
  }
  // Tested before the kind, so an unknown caller gets this error whatever property was named.
  if (!collaborator) throw Error("--current needs an agent of a zenip session, zenip does not know you");
  if (kind == model::PropertyKind::thread) {
    if (!collaborator->thread) throw bound_to_no_conversation_error(collaborator->name);
    return *collaborator->thread;
  }
  if (kind == model::PropertyKind::agent) return collaborator->name;
  throw Error(fmt::format("--current sets a `thread` or `agent` property, `{}` is neither", name));
}

}  // namespace zenip::server::document_saves
