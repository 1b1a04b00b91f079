/*
 * Turns the catalogue's list into a table of entry pointers and answers lookups against it. Taking
 * an entry's address draws in the codec getters it holds, so the records must be complete here,
 * where other units get by with forward declarations. Lookup by name uses a map filled from the
 * table on first use, and the ownership check builds on that lookup, so neither needs a setup
 * call.
 */
#include "model/catalogue/methods.hpp"

#include <type_traits>
#include <unordered_map>

#include "core/record.hpp"
#include "model/agents/agent_params.hpp"
#include "model/agents/agent_results.hpp"
#include "model/shared/attachment.hpp"
#include "model/conversations/comment_params.hpp"
#include "model/conversations/comment_results.hpp"
#include "model/agents/control_params.hpp"
#include "model/agents/control_results.hpp"
#include "model/decoded/decoded.hpp"
#include "model/dictation/dictation_params.hpp"
#include "model/documents/document.hpp"
#include "model/documents/document_params.hpp"
#include "model/documents/document_results.hpp"
#include "model/documents/embed_params.hpp"
#include "model/pages/folder_params.hpp"
#include "model/reviews/github_params.hpp"
#include "model/reviews/github_results.hpp"
#include "model/pages/guide.hpp"
#include "model/requests/http_exchange.hpp"
#include "model/requests/http_params.hpp"
#include "model/settings/integration_results.hpp"
#include "model/pages/link.hpp"
#include "model/pages/link_results.hpp"
#include "model/documents/live_results.hpp"
#include "model/pages/page_params.hpp"
#include "model/documents/peek.hpp"
#include "model/permissions/permission_params.hpp"
#include "model/permissions/permission_results.hpp"
#include "model/shared/plugin.hpp"
#include "model/progress/progress_params.hpp"
#include "model/progress/progress_results.hpp"
#include "model/reviews/pull_request.hpp"
#include "model/conversations/push_params.hpp"
#include "model/questions/question.hpp"
#include "model/questions/question_params.hpp"
#include "model/questions/question_results.hpp"
#include "model/sessions/queue_params.hpp"
#include "model/documents/resource_params.hpp"
#include "model/reviews/review_params.hpp"
#include "model/documents/revealed_file.hpp"
#include "model/reviews/review_results.hpp"
#include "model/reviews/review_scope.hpp"
#include "model/documents/saving_results.hpp"
#include "model/search/search.hpp"
#include "model/server/server_params.hpp"
#include "model/server/server_results.hpp"
#include "model/sessions/session_params.hpp"
#include "model/sessions/session_results.hpp"
#include "model/settings/settings_params.hpp"
#include "model/settings/settings_results.hpp"
#include "model/documents/start.hpp"
#include "model/reviews/submit_params.hpp"
#include "model/dictation/transition.hpp"
#include "model/documents/validation.hpp"
#include "model/sessions/watch_params.hpp"

namespace zenip::methods {

// Defined here, where every record the entries name is complete: the table below
// takes every entry, so each record_codec an entry points at is made in this unit.
template <class T>
const record::Codec* record_codec() {
  // The if constexpr keeps codec_of from being instantiated for NoParams, which has no codec. The
  // getter still exists, though: an entry without a second record has a non-null also_reads that
  // returns null when called, so test the returned pointer too.
  if constexpr (std::is_same_v<T, NoParams>) {
    return nullptr;
  } else {
    return &record::codec_of<T>();
  }
}

namespace {

// ZENIP_FAMILY expands to nothing here, so just the entries' addresses remain, in the order of
// methods.inc.
constexpr const Method* every[] = {
#define ZENIP_FAMILY(family, space)
#define ZENIP_METHOD(name, ...) &name,
#include "model/catalogue/methods.inc"
#undef ZENIP_FAMILY
#undef ZENIP_METHOD
};

}  // namespace

std::span<const Method* const> all_methods() { return every; }

// The map is built by one thread alone, as for every local static, and only read afterwards, so
// concurrent lookups need no lock.
const Method* find_method(std::string_view name) {
  // Hashed once: the transports ask for every request.
  static const std::unordered_map<std::string_view, const Method*> by_name = [] {
    std::unordered_map<std::string_view, const Method*> table;
    // The keys view the entries' own names, which live as long as the program. Of two entries with
    // one name emplace keeps the first; the second could not be found, and in_catalogue would deny
    // it.
    for (const Method* method : every) table.emplace(method->name, method);
    return table;
  }();
  auto found = by_name.find(name);
  return found == by_name.end() ? nullptr : found->second;
}

// Compares addresses, not contents: an entry is an inline variable with one address across all
// units, so a copy with the same name is refused. An unknown name gives null, which equals no
// method's address.
bool in_catalogue(const Method& method) {
  const Method* found = find_method(method.name);
  return found == &method;
}

}  // namespace zenip::methods
