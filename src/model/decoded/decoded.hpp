#pragma once
// Records decoded at the edges: the error of a failed request and the answers the
// command line and the hooks ask the server for, a plugin's drawing, a page's
// presence message, the parameters of `progress.start`, `progress.end` and
// `watch.add`, and the conversations of an older store. Each is read from an
// in-memory value the caller parsed first; the functions below add what each caller
// does when the reading fails.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "core/json.hpp"
#include "core/record.hpp"
#include "core/time.hpp"
#include "model/shared/agent.hpp"
#include "model/shared/anchor.hpp"
#include "model/shared/attachment.hpp"
#include "model/shared/diagram.hpp"
#include "model/shared/plugin.hpp"
#include "model/progress/progress.hpp"
#include "model/shared/reference.hpp"

namespace zenip {
// `code`, then `message`; both required.
const record::Struct& describe(record::Tag<ErrorBody>);
}  // namespace zenip

namespace zenip::model {

// The last agent tool hook the server could tie to no attached agent, and why: the
// tool then asked in its own terminal. The answer of `status` carries it after the
// status's own keys, as `unmatched_hook`, when there was one.
struct UnmatchedHook {
  std::string event;  // the hook's event, `permission-request` or `ask-question`
  time::Timestamp at;
  std::string reason;
  bool operator==(const UnmatchedHook&) const = default;
};
const record::Struct& describe(record::Tag<UnmatchedHook>);

// What the server cannot write, and since when. The answer of `status` carries it after
// the status's own keys: as `not_saving` while changes cannot be saved (the journal
// cannot be written), as `state_file_not_replaced` while state.json cannot be replaced
// (the journal holds every change meanwhile).
struct StorageTrouble {
  std::string cause;
  time::Timestamp since;
  bool operator==(const StorageTrouble&) const = default;
};
const record::Struct& describe(record::Tag<StorageTrouble>);

// A journal found damaged at start: kept aside, and where its damage starts. The answer
// of `status` carries it after the status's own keys, as `journal_kept_aside`.
struct KeptJournal {
  std::filesystem::path journal;
  std::filesystem::path kept_as;
  std::uint64_t offset = 0;
  std::string damage;
  bool operator==(const KeptJournal&) const = default;
};
const record::Struct& describe(record::Tag<KeptJournal>);

// The state of the running server, from the answer of `status`.
struct StatusResult {
  std::string version;
  std::optional<std::string> commit;
  std::optional<std::int64_t> committed;  // seconds since 1970
  std::uint32_t pid = 0;
  std::string url;
  std::string local_url;
  std::filesystem::path socket;
  std::uint64_t sessions = 0;
  std::uint64_t documents = 0;
  std::uint64_t open_comments = 0;
  std::uint64_t listeners = 0;
  std::uint64_t notifiers = 0;
  std::uint64_t cursor = 0;
  time::Timestamp started_at;
  bool app_key_required = false;
  bool operator==(const StatusResult&) const = default;
};
const record::Struct& describe(record::Tag<StatusResult>);

// Where an agent's questions go, from the answer of `questions.place`.
struct Place {
  std::string session;
  std::string name;  // the agent's name in that session
  bool lead = false;
  bool subagent = false;
  std::optional<std::string> thread;  // the conversation its task came from
  std::optional<std::string> title;   // that conversation's title
  std::optional<std::string> document;
  bool operator==(const Place&) const = default;
};
const record::Struct& describe(record::Tag<Place>);

// A conversation that still waits for an agent's answer.
struct Unanswered {
  std::string id;
  std::optional<std::string> title;
  std::optional<std::string> waited;  // what the agent said it was waiting for
  bool operator==(const Unanswered&) const = default;
};
const record::Struct& describe(record::Tag<Unanswered>);

// The answer of `agent.unanswered`.
struct Held {
  std::string session;
  std::string name;
  std::vector<Unanswered> threads;  // required, may be empty
  bool operator==(const Held&) const = default;
};
const record::Struct& describe(record::Tag<Held>);

// A plugin's answer to drawing one block.
struct Rendered {
  std::optional<std::string> html;
  std::optional<json::value> data;  // null reads as none; anything else is kept
  std::vector<PluginPart> parts;
  std::vector<Diagnostic> diagnostics;
  bool operator==(const Rendered&) const = default;
};
const record::Struct& describe(record::Tag<Rendered>);

// A page's message of type `presence`, read from the whole message.
struct Presence {
  bool focused = false;
  bool visible = false;
  bool operator==(const Presence&) const = default;
};
const record::Struct& describe(record::Tag<Presence>);

// The parameters of `progress.start`.
struct Start {
  std::string id;
  std::optional<std::string> title;
  std::vector<std::string> steps;  // a planned run's step titles
  std::optional<std::uint64_t> step;  // the planned step this run carries out
  std::optional<std::string> command;
  std::optional<std::string> format;  // node, gradle, cargo, junit or lines
  std::optional<std::string> thread;
  std::optional<std::uint32_t> pid;
  bool operator==(const Start&) const = default;
};
const record::Struct& describe(record::Tag<Start>);

// The parameters of `progress.end`.
struct End {
  std::string id{};
  std::optional<std::uint64_t> step{};
  RunState state = RunState::passed;
  std::optional<std::int32_t> exit{};
  std::optional<std::string> message{};
  std::optional<std::string> tail{};  // the last lines of the command's output
  bool operator==(const End&) const = default;
};
const record::Struct& describe(record::Tag<End>);

// The parameters of `watch.add`.
struct WatchAddParams {
  std::string document;  // by id or path
  std::optional<std::string> page;
  std::optional<std::string> block;
  std::optional<std::string> property;
  std::optional<std::string> diagram;
  std::optional<std::string> node;
  bool once = false;
  AgentIdentity caller;  // missing: nothing known; null is refused
  std::optional<std::string> as;  // the caller's subagent that watches
  bool operator==(const WatchAddParams&) const = default;
};
const record::Struct& describe(record::Tag<WatchAddParams>);

// The place of a conversation of an older store, read from the whole stored object.
struct Thread {
  std::optional<std::string> page;
  std::optional<std::string> diagram;
  Anchor anchor;
  std::optional<Position> position;
  std::optional<Attachment> marked;
  bool operator==(const Thread&) const = default;
};
const record::Struct& describe(record::Tag<Thread>);

// A page and the places chosen on it, as an older store's reply referred to them.
struct Selection {
  std::string page;
  std::vector<Anchor> anchors;
  bool operator==(const Selection&) const = default;
};
const record::Struct& describe(record::Tag<Selection>);

// What a reply of an older store pointed at, read from the whole stored reply.
struct OldReply {
  std::vector<Region> regions;
  std::optional<Attachment> marked;
  std::vector<Selection> refs;
  bool operator==(const OldReply&) const = default;
};
const record::Struct& describe(record::Tag<OldReply>);

// ---- what each caller makes of a reading

// The failure a reply line's `error` member stands for: its code and message, or,
// when the member does not read, the reading error itself.
Error reply_error(const json::value& error);

// The answer of `status`; a failure under "decoding server response".
StatusResult decode_status(const json::value& answer);

// The answer of `questions.place`: the place only when `handled` is true and
// `place` reads.
std::optional<Place> question_place(const json::value& answer);

// The answer of `agent.unanswered`: none when it does not read or holds no threads.
std::optional<Held> held_threads(const json::value& answer);

// A plugin's answer to `render`; one that does not read fails with a text that
// names the plugin.
Rendered decode_rendered(std::string_view plugin_id, const json::value& answer);

// A page's presence message; none (the message is dropped) when it does not read.
std::optional<Presence> decode_presence(const json::value& message);

// A stored conversation and a stored reply of an older store, as the loader's
// migration reads them (server/persist/conversations.cpp).
Thread read_old_thread(const json::value& conversation);
OldReply read_old_reply(const json::value& reply);

}  // namespace zenip::model

// Their codecs are made in model/decoded/decoded.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::ErrorBody);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::UnmatchedHook);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::StatusResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::StorageTrouble);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::KeptJournal);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Place);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Unanswered);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Held);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Rendered);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Presence);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Start);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::End);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::WatchAddParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Thread);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Selection);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::OldReply);
