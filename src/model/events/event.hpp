#pragma once
// Events: every change the server commits is told as an Event, an envelope (its
// number, its time, the session and document it concerns) and one EventPayload of the
// kinds model/events/event_kinds.inc lists, tagged by `kind`. The payload's keys stand in the
// envelope's own object right after `kind`. Events go into the log of "state.json", to
// the pages over the WebSocket and to agents waiting in `events.wait`; only the store
// loader reads them.
//
// The order of the kinds is fixed: a kind's index is its stored number, which names it
// where a tag may be a number, and the commit step tells the transient kinds
// (broadcast, never numbered or logged) by it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "core/record.hpp"
#include "core/time.hpp"
#include "model/events/event_agent.hpp"
#include "model/events/event_comment.hpp"
#include "model/events/event_document.hpp"
#include "model/events/event_page.hpp"
#include "model/events/event_review.hpp"
#include "model/events/event_session.hpp"
#include "model/shared/permission.hpp"
#include "model/progress/progress.hpp"

namespace zenip::model {

namespace detail {
// The list gives each payload with a comma before it; a leading void takes the first.
template <typename Void, typename... Payloads>
struct event_variant {
  using type = std::variant<Payloads...>;
};
}  // namespace detail

// The payloads in the order of their stored numbers (model/events/event_kinds.inc).
using EventPayloadVariant = detail::event_variant<void
#define ZENIP_EVENT_KIND(number, payload, spelling, lasting, push) , payload
#include "model/events/event_kinds.inc"
#undef ZENIP_EVENT_KIND
                                                  >::type;

// The payload is a class over the variant rather than the variant itself, so that its
// copy, move, destruction and comparison are made once, in model/events/event.cpp: made for
// every alternative they cost each unit that copies an event several seconds.
// It reads as the variant does (std::visit, std::get_if, index(), emplace), and
// builds and assigns from any of the alternatives.
struct EventPayload : EventPayloadVariant {
  using EventPayloadVariant::EventPayloadVariant;
  EventPayload();
  EventPayload(const EventPayload& other);
  EventPayload(EventPayload&& other) noexcept(std::is_nothrow_move_constructible_v<EventPayloadVariant>);
  EventPayload& operator=(const EventPayload& other);
  EventPayload& operator=(EventPayload&& other) noexcept(std::is_nothrow_move_assignable_v<EventPayloadVariant>);
  ~EventPayload();
  bool operator==(const EventPayload& other) const;
};
const record::Union& describe(record::Tag<EventPayload>);

inline constexpr std::size_t event_kind_count = std::variant_size_v<EventPayloadVariant>;

namespace detail {
// Each kind's stored number as the list writes it, in the list's order.
inline constexpr std::size_t event_kind_numbers[] = {
#define ZENIP_EVENT_KIND(number, payload, spelling, lasting, push) number,
#include "model/events/event_kinds.inc"
#undef ZENIP_EVENT_KIND
};
consteval bool numbers_follow_the_order() {
  for (std::size_t i = 0; i < std::size(event_kind_numbers); ++i) {
    if (event_kind_numbers[i] != i) return false;
  }
  return true;
}
}  // namespace detail
// A kind that moved in the list would be read back from stored events as another.
static_assert(detail::numbers_follow_the_order(), "each event kind stands at its stored number");

// The spellings of `kind`, in declared order.
extern const std::array<std::string_view, event_kind_count> event_kinds;

// Whether the kind at `index` is broadcast only: never numbered, never logged.
bool is_transient(std::size_t kind_index);
bool is_transient(const EventPayload& payload);
std::string_view kind_of(const EventPayload& payload);

struct Event {
  std::uint64_t seq = 0;  // logged: its number; transient: the cursor at the time
  time::Timestamp ts;
  std::optional<std::string> session_id;
  std::optional<std::string> document_id;
  EventPayload payload;
  bool operator==(const Event&) const;
};
// Object form only; reading takes `kind` as a spelling or as the kind's index.
const record::Struct& describe(record::Tag<Event>);

// The copy of an event the log keeps: the conversation a comment event carries is
// reduced (model/events/event_comment.hpp); every other event is kept as it is.
Event logged_copy(Event event);

}  // namespace zenip::model

// Their codecs are made in model/events/event.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::EventPayload);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Event);
