/*
 * Turns the catalogue's entries into one array and answers look-ups on it. The array comes from
 * expanding model/methods.inc, `find_method` indexes it by wire name on first use, and
 * `in_catalogue` goes through that index to compare addresses. The unit also defines
 * `record_codec`, to which the entries in the header already point.
 */
#include "model/methods.hpp"

#include <type_traits>
#include <unordered_map>

#include "core/record.hpp"
#include "model/agent_params.hpp"
#include "model/agent_results.hpp"
#include "model/attachment.hpp"
#include "model/comment_params.hpp"
#include "model/comment_results.hpp"
#include "model/control_params.hpp"
#include "model/control_results.hpp"
#include "model/decoded.hpp"
#include "model/dictation_params.hpp"
#include "model/document.hpp"
#include "model/document_params.hpp"
#include "model/document_results.hpp"
#include "model/embed_params.hpp"
#include "model/folder_params.hpp"
#include "model/github_params.hpp"
#include "model/github_results.hpp"
#include "model/guide.hpp"
#include "model/http_exchange.hpp"
#include "model/http_params.hpp"
#include "model/integration_results.hpp"
#include "model/link.hpp"
#include "model/link_results.hpp"
#include "model/live_results.hpp"
#include "model/page_params.hpp"
#include "model/peek.hpp"
#include "model/permission_params.hpp"
#include "model/permission_results.hpp"
#include "model/plugin.hpp"
#include "model/progress_params.hpp"
#include "model/progress_results.hpp"
#include "model/pull_request.hpp"
#include "model/push_params.hpp"
#include "model/question.hpp"
#include "model/question_params.hpp"
#include "model/question_results.hpp"
#include "model/queue_params.hpp"
#include "model/resource_params.hpp"
#include "model/review_params.hpp"
#include "model/revealed_file.hpp"
#include "model/review_results.hpp"
#include "model/review_scope.hpp"
#include "model/saving_results.hpp"
#include "model/search.hpp"
#include "model/server_params.hpp"
#include "model/server_results.hpp"
#include "model/session_params.hpp"
#include "model/session_results.hpp"
#include "model/settings_params.hpp"
#include "model/settings_results.hpp"
#include "model/start.hpp"
#include "model/submit_params.hpp"
#include "model/transition.hpp"
#include "model/validation.hpp"
#include "model/watch_params.hpp"

namespace zenip::methods {

// Defined here, where every record the entries name is complete: the table below
// takes every entry, so each record_codec an entry points at is made in this unit.
template <class T>
const record::Codec* record_codec() {
  // This must be `if constexpr`: the other arm is then discarded for NoParams, so no codec is ever
  // asked for it. Null tells the caller that there is no record to read.
  if constexpr (std::is_same_v<T, NoParams>) {
    return nullptr;
  } else {
    return &record::codec_of<T>();
  }
}

namespace {

// ZENIP_FAMILY expands to nothing and each ZENIP_METHOD line to one address, so the array keeps
// the order of the list. Each Entry pointer converts to a pointer to its Method base.
constexpr const Method* every[] = {
#define ZENIP_FAMILY(family, space)
#define ZENIP_METHOD(name, ...) &name,
#include "model/methods.inc"
#undef ZENIP_FAMILY
#undef ZENIP_METHOD
};

}  // namespace

std::span<const Method* const> all_methods() { return every; }

const Method* find_method(std::string_view name) {
  // Hashed once: the transports ask for every request.
  static const std::unordered_map<std::string_view, const Method*> by_name = [] {
    std::unordered_map<std::string_view, const Method*> table;
    // `emplace` keeps the first entry of a name, so a second one with the same name would stand in
    // the array but be neither found nor accepted by `in_catalogue`.
    for (const Method* method : every) table.emplace(method->name, method);
    return table;
  }();
  auto found = by_name.find(name);
  return found == by_name.end() ? nullptr : found->second;
}

bool in_catalogue(const Method& method) {
  const Method* found = find_method(method.name);
  // An unknown name gives null, which equals no entry's address, so the answer is false without a
  // separate test.
  return found == &method;
}

}  // namespace zenip::methods
