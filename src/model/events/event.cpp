/*
 * Expands the event kinds list into tables and describes events for the record framework. The
 * payload variant's index ties everything together: it selects the spelling, the transient flag
 * and the union tag, so all the tables must keep the order of the list. The envelope's description
 * flattens the payload into its own object, and `logged_copy` prepares an event for the log.
 */
#include "model/events/event.hpp"

#include <bitset>

namespace zenip::model {

using namespace record;

const std::array<std::string_view, event_kind_count> event_kinds = {
#define ZENIP_EVENT_KIND(number, payload, spelling, lasting, push) spelling,
#include "model/events/event_kinds.inc"
#undef ZENIP_EVENT_KIND
};

namespace {

// The enumerators are the words of the list's `lasting` column: the macro below pastes that
// argument after `Lasting::`, so a row with a different word does not compile.
enum class Lasting { logged, transient };

constexpr std::array<Lasting, event_kind_count> lasting_of_kinds = {
#define ZENIP_EVENT_KIND(number, payload, spelling, lasting, push) Lasting::lasting,
#include "model/events/event_kinds.inc"
#undef ZENIP_EVENT_KIND
};

std::bitset<event_kind_count> transient_kinds() {
  std::bitset<event_kind_count> set;
  for (std::size_t index = 0; index < event_kind_count; ++index) {
    set.set(index, lasting_of_kinds[index] == Lasting::transient);
  }
  return set;
}

// The framework's union reaches the payload through its variant, as EventPayload*.
template <std::size_t... I>
void reach_through_payload(Union& u, std::index_sequence<I...>) {
  // `v` must point to an `EventPayload`. The fold tests each `I` in turn and default-constructs
  // only the matching alternative: for index 2, the steps for 0 and 1 yield 0 and the third
  // emplaces. An index past the last kind matches nothing, so the payload stays unchanged and the
  // result is null.
  u.emplace = [](void* v, std::size_t index) -> void* {
    void* result = nullptr;
    ((index == I ? (result = &static_cast<EventPayload*>(v)->template emplace<I>(), 0) : 0), ...);
    return result;
  };
  u.index = [](const void* v) { return static_cast<const EventPayload*>(v)->index(); };
  // Gives the address of the alternative now held; emplacing or assigning another ends its
  // validity.
  u.get = [](const void* v) -> const void* {
    return std::visit([](const auto& alternative) -> const void* { return &alternative; },
                      *static_cast<const EventPayload*>(v));
  };
}

// The tag list is built from `event_kinds`, which keeps one list of the spellings.
Union make_event_payload() {
  // The tags start empty and are filled below. `name_list` reads `u.tags`, so it has to come after
  // the assignment.
  Union u = tagged<EventPayloadVariant>("EventPayload", "kind", {});
  reach_through_payload(u, std::make_index_sequence<event_kind_count>{});
  u.tags.assign(event_kinds.begin(), event_kinds.end());
  u.tag_list = name_list(u.tags);
  return u;
}

}  // namespace

const Union& describe(Tag<EventPayload>) {
  static const Union u = make_event_payload();
  return u;
}

bool is_transient(std::size_t kind_index) {
  static const std::bitset<event_kind_count> set = transient_kinds();
  // The range check comes first because `test` throws for a position past the end. An unknown
  // index, or the `variant_npos` of a valueless payload, therefore counts as not transient.
  return kind_index < event_kind_count && set.test(kind_index);
}

bool is_transient(const EventPayload& payload) { return is_transient(payload.index()); }

// The payload must hold a value, since its index goes into the array unchecked.
std::string_view kind_of(const EventPayload& payload) { return event_kinds[payload.index()]; }

const Struct& describe(Tag<Event>) {
  // With `flatten`, a `CommentsSeen` event has `seen` beside `seq`, `ts` and `kind`. A payload key
  // must therefore differ from the envelope's keys.
  static const Struct s = structure("Event", {
      field<&Event::seq>("seq"),
      field<&Event::ts>("ts"),
      field<&Event::session_id>("session_id", omit_absent),
      field<&Event::document_id>("document_id", omit_absent),
      field<&Event::payload>("kind", flatten),
  });
  return s;
}

EventPayload::EventPayload() = default;
EventPayload::EventPayload(const EventPayload& other) = default;
EventPayload::EventPayload(EventPayload&& other) noexcept(std::is_nothrow_move_constructible_v<EventPayloadVariant>) =
    default;
EventPayload& EventPayload::operator=(const EventPayload& other) = default;
EventPayload& EventPayload::operator=(EventPayload&& other) noexcept(
    std::is_nothrow_move_assignable_v<EventPayloadVariant>) = default;
EventPayload::~EventPayload() = default;
bool EventPayload::operator==(const EventPayload& other) const {
  // The casts select the variant's own comparison; comparing the payloads directly would call this
  // operator again without end.
  return static_cast<const EventPayloadVariant&>(*this) == static_cast<const EventPayloadVariant&>(other);
}

bool Event::operator==(const Event&) const = default;

Event logged_copy(Event event) {
  std::visit(
      [](auto& payload) {
        // Chosen at compile time for each alternative by the member name `comment`, so a new kind
        // with such a member is reduced too. In a `CommentReplied` the separate `reply` stays
        // whole.
        if constexpr (requires { payload.comment; }) reduce_for_log(*payload.comment);
      },
      event.payload);
  return event;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::EventPayload);
ZENIP_CODEC_MADE_HERE(zenip::model::Event);
