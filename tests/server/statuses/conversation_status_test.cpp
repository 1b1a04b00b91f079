// The statuses of conversations worked out from records alone: whose turn, sent or
// not, the agent at work, quiet with a check-in due, the waits of an agent's reply,
// and wait minutes so long that they must never come round.
#include <gtest/gtest.h>

#include "server/statuses/conversation_status.hpp"

namespace zenip::server {
namespace {

// The expected texts print this moment as 18:00, so a check-in at minute 13 reads 18:13.
const time::Timestamp t0{1'797'530'400, 0};  // 2026-12-17T18:00:00Z

// Gives whole seconds, so a wait can be tried exactly on its limit and, with one second taken off,
// just before it.
time::Timestamp at_minute(std::int64_t minutes) { return {t0.seconds + minutes * 60, 0}; }

// Delivered at t0, the moment human_thread is created, so by default the message has reached an
// agent that is done and silent. Cases change a copy; resetting delivered_at makes the message
// undelivered.
model::Collaborator lead(std::optional<model::AgentState> state = model::AgentState::done) {
  model::Collaborator c;
  c.name = "claude";
  c.role = model::Role::lead;
  c.agent.kind = "claude";
  c.agent.pane = "w1:p1";
  c.channel = model::Notifier{};
  c.channel->target = "w1:p1";
  c.channel->delivered_at = t0;
  c.state = state;
  return c;
}

struct Case {
  std::string name;
  model::Session session;
  model::Comment thread;
  time::Timestamp now;
  // A status with a warning ends in one more part, "| warning".
  std::string expected;  // "label | text", "label | text | due", or "none"
};

model::Session session_with(std::vector<model::Collaborator> collaborators, bool auto_send = true) {
  model::Session session;
  session.id = "s1";
  session.auto_send = auto_send;
  session.collaborators = std::move(collaborators);
  // Copies the first collaborator's channel, so delivery times and errors have to be set on the
  // collaborator before it is passed in.
  if (!session.collaborators.empty()) session.notifier = session.collaborators.front().channel;
  return session;
}

model::Comment human_thread() {
  model::Comment thread;
  thread.id = "c1";
  thread.document_id = "d1";
  thread.session_id = "s1";
  thread.body = "Please look";
  thread.created_at = t0;
  return thread;
}

// The reply is dated t0, carries the lead's name and is marked working, with one condition for
// each awaited thing. The limit stays unset unless a case gives one.
model::Comment agent_waits(std::vector<model::Awaited> awaited, std::optional<std::uint64_t> within = std::nullopt) {
  model::Comment thread = human_thread();
  model::Reply reply;
  reply.id = "r1";
  reply.author = model::Author::agent;
  reply.body = "waiting";
  reply.created_at = t0;
  reply.working = true;
  reply.collaborator = "claude";
  reply.within = within;
  for (auto& a : awaited) reply.until.push_back(model::Condition{"x", a, std::nullopt, std::nullopt});
  thread.replies.push_back(reply);
  return thread;
}

std::string described(const std::optional<model::ConversationStatus>& status) {
  if (!status) return "none";
  std::string out = status->label.value_or("") + " | " + status->text;
  if (status->due) {
    // The prompt of a check-in or nudge carries its count in brackets, so cutting at the last one
    // gives, for example, "(check-in 1 of 3)". A prompt without a bracket is reported as the
    // expiry notice.
    const auto open = status->due->prompt.rfind('(');
    out += open == std::string::npos ? " | expiry notice" : " | " + status->due->prompt.substr(open);
  }
  if (status->warning) out += " | warning";
  return out;
}

// The context holds the session by pointer, so c has to live through the call, which a Case
// written in the argument does. A test may stretch minute_ms to lengthen the waits.
std::string run(const Case& c, std::int64_t minute_ms = 60'000) {
  StatusContext context;
  context.settings.minute_ms = minute_ms;
  context.session = &c.session;
  context.now = c.now;
  context.asks = asks_since(c.thread.asked, thread_latest_time(c.thread));
  return described(conversation_status(context, c.thread));
}

TEST(ConversationStatus, TheHumansTurn) {
  model::Comment pending = human_thread();
  pending.status = model::CommentStatus::pending;
  model::Comment resolved = human_thread();
  resolved.status = model::CommentStatus::resolved;
  resolved.resolved_at = at_minute(1);
  model::Collaborator subagent = lead();
  subagent.name = "sub";
  subagent.role = model::Role::subagent;
  model::Comment to_subagent = human_thread();
  to_subagent.to = {"sub"};
  // The three channel errors below are set on copies of this one, so those messages are
  // undelivered too and stay at Sending. Only the errors about herdr replace the usual text and
  // add a warning.
  model::Collaborator undelivered = lead();
  undelivered.channel->delivered_at.reset();
  model::Collaborator herdr_off = undelivered;
  herdr_off.channel->last_error = "herdr is off: `zenip integration enable herdr`";
  model::Collaborator herdr_missing = undelivered;
  herdr_missing.channel->last_error = "herdr is not installed at /opt/herdr";
  model::Collaborator push_failed = undelivered;
  push_failed.channel->last_error = "the push failed";
  // Tied to the thread by its id and starting since t0. Its status goes before that of the lead,
  // who would otherwise be Quiet from minute 3.
  model::Collaborator delegate = lead(model::AgentState::working);
  delegate.name = "helper";
  delegate.role = model::Role::delegate;
  delegate.thread = "c1";
  delegate.starting = t0;
  // The limits are tried from both sides. One second before minute 3 reads Sent, and minute 3
  // itself is Quiet with the first check-in due; a delegate is Starting one second before minute
  // 10 and Not started at 10. A lead who is working or asking is not quiet even at minute 9, and a
  // message to a subagent is still Sent after an hour.
  const std::vector<Case> cases{
      {"pending", session_with({lead()}), pending, at_minute(1), "none"},
      {"resolved after it", session_with({lead()}), resolved, at_minute(1), "none"},
      {"no agent", model::Session{}, human_thread(), at_minute(1),
       "No agent | No agent is attached to take your message"},
      {"sending", session_with({undelivered}), human_thread(), at_minute(1), "Sending | Sending to Claude"},
      {"sending waits for herdr that is off", session_with({herdr_off}), human_thread(), at_minute(1),
       "Sending | herdr is off: `zenip integration enable herdr` | warning"},
      {"sending waits for herdr that is missing", session_with({herdr_missing}), human_thread(), at_minute(1),
       "Sending | herdr is not installed at /opt/herdr | warning"},
      {"another failure is no wait for herdr", session_with({push_failed}), human_thread(), at_minute(1),
       "Sending | Sending to Claude"},
      {"not sent", session_with({undelivered}, false), human_thread(), at_minute(1),
       "Not sent | Your message waits for Send"},
      {"working", session_with({lead(model::AgentState::working)}), human_thread(), at_minute(9),
       "Working | Sent. Claude is working"},
      {"asking", session_with({lead(model::AgentState::asking)}), human_thread(), at_minute(9),
       "Permission | Claude waits for you"},
      {"sent", session_with({lead()}), human_thread(), {at_minute(3).seconds - 1, 0}, "Sent | Sent to Claude"},
      {"quiet", session_with({lead()}), human_thread(), at_minute(3),
       "Quiet | Claude got your message at 18:00 and has not answered | (check-in 1 of 3)"},
      {"a subagent is never quiet", session_with({lead(), subagent}), to_subagent, at_minute(60),
       "Sent | Sent to Claude"},
      {"a delegate starting", session_with({lead(), delegate}), human_thread(), {at_minute(10).seconds - 1, 0},
       "Starting | helper is starting"},
      {"a delegate not started", session_with({lead(), delegate}), human_thread(), at_minute(10),
       "Not started | helper has not started | warning"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c), c.expected) << c.name;
}

TEST(ConversationStatus, CheckInsCountUpThenNoAnswer) {
  model::Comment thread = human_thread();
  auto asked = [](std::uint64_t n, std::int64_t minute) { return model::Asked{model::AskCheckIn{n}, at_minute(minute), "claude"}; };
  const model::Session session = session_with({lead()});
  // Each wait runs from the ask before it: the first check-in falls at minute 3, the second 10
  // minutes later at 13, the third 30 minutes later at 43. At 12 nothing is due yet. At 46 all
  // three are used up, so the status turns to No answer with a warning and no further check-in is
  // due.
  const std::vector<std::pair<std::vector<model::Asked>, std::pair<std::int64_t, std::string>>> steps{
      {{asked(1, 3)}, {12, "Quiet | Claude got your message at 18:00 and has not answered, checked in 18:03"}},
      {{asked(1, 3)}, {13, "Quiet | Claude got your message at 18:00 and has not answered, checked in 18:03 | "
                           "(check-in 2 of 3)"}},
      {{asked(1, 3), asked(2, 13)}, {43, "Quiet | Claude got your message at 18:00 and has not answered, checked in "
                                         "18:13 | (check-in 3 of 3)"}},
      {{asked(1, 3), asked(2, 13), asked(3, 43)}, {46, "No answer | Claude does not answer check-ins, the last at 18:43 | "
                                                       "warning"}},
  };
  for (const auto& [asks, expected] : steps) {
    // Replaces the whole list, so no step builds on the asks of the one before.
    thread.asked = asks;
    EXPECT_EQ(run({"", session, thread, at_minute(expected.first), ""}), expected.second) << expected.first;
  }
  // Switched off for the thread: quiet, but nothing is due.
  thread.asked.clear();
  // With no asks made, the first check-in would be due by minute 20, so the missing due part comes
  // from this switch alone.
  thread.no_check_ins = true;
  EXPECT_EQ(run({"", session, thread, at_minute(20), ""}), "Quiet | Claude got your message at 18:00 and has not answered");
}

TEST(ConversationStatus, WaitMinutesPastTheClockNeverComeRound) {
  // A wait minute of 2^63-1 ms: three of them overflow any 64-bit sum of nanoseconds.
  // Saturated, they are simply never reached, where a wrapped sum would be negative
  // and every check would be due at once.
  const Case quiet{"", session_with({lead()}), human_thread(), {t0.seconds + 20'000'000'000LL, 0}, ""};
  EXPECT_EQ(run(quiet, INT64_MAX), "Sent | Sent to Claude");
  model::Collaborator delegate = lead(model::AgentState::working);
  delegate.name = "helper";
  delegate.role = model::Role::delegate;
  delegate.thread = "c1";
  delegate.starting = t0;
  // Tries the same on the limit for a delegate's start, which is ten minutes and so multiplies the
  // huge minute even further.
  const Case starting{"", session_with({lead(), delegate}), human_thread(), {t0.seconds + 20'000'000'000LL, 0}, ""};
  EXPECT_EQ(run(starting, INT64_MAX), "Starting | helper is starting");
}

TEST(ConversationStatus, WaitsOfAnAgentsReply) {
  const model::Session session = session_with({lead()});
  model::Session queued = session;
  model::Queue merge;
  merge.name = "merge";
  // claude is the third entry and places count from 1, hence "3rd in line".
  merge.entries = {{"a", std::nullopt, t0}, {"b", std::nullopt, t0}, {"claude", std::nullopt, t0}};
  queued.queues.push_back(merge);
  // One met condition is enough to end the wait: process 7 is still awaited when process 8 ends at
  // minute 1.
  model::Comment met = agent_waits({model::AwaitedPid{7}, model::AwaitedPid{8}});
  met.replies[0].until[1].met = "process 8 ended";
  met.replies[0].until[1].met_at = at_minute(1);
  // Checks leave the human out of the text, while a merge is put to them as "waits for you". With
  // a condition met, the status is Sent until one second before minute 3, then the first of two
  // nudges is due. The last case has a limit of 90 seconds: minute 2 is 120 seconds, so it is
  // past, and the limit is printed rounded down, as 1 min.
  const std::vector<Case> cases{
      {"checks are the machine's", session, agent_waits({model::AwaitedPull{"o/r", 212, model::PullUntil::checks}}),
       at_minute(1), "Checks | Claude waits for checks of #212"},
      {"a merge is the human's", session, agent_waits({model::AwaitedPull{"o/r", 212, model::PullUntil::merged}}),
       at_minute(1), "Merge | Claude waits for you: the merge of #212"},
      {"third in line", queued, agent_waits({model::AwaitedQueue{"merge"}}), at_minute(1),
       "Queue 3rd | Claude waits for queue merge, 3rd in line"},
      {"met: sent", session, met, {at_minute(3).seconds - 1, 0}, "Sent | Sent to Claude: process 8 ended"},
      {"met: a nudge", session, met, at_minute(3),
       "Quiet | Claude did nothing since process 8 ended | (nudge 1 of 2)"},
      {"past its limit", session, agent_waits({model::AwaitedPid{7}}, 90), at_minute(2),
       "Quiet | Claude waits for process 7, over 1 min | expiry notice"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c), c.expected) << c.name;
}

TEST(ConversationStatus, CheckInMinutesSetting) {
  using Minutes = std::array<std::uint64_t, 3>;
  EXPECT_EQ(parse_check_in_minutes("5, 15, 60"), (Minutes{5, 15, 60}));
  EXPECT_EQ(parse_check_in_minutes("5 15 60"), (Minutes{5, 15, 60}));
  // Exactly three numbers are needed, and one bad part discards the whole setting: "5 x 60" keeps
  // neither 5 nor 60. The twenty nines exceed the largest unsigned 64-bit value, about 1.8e19, and
  // are refused instead of being cut down to fit. An unset value gives the same defaults.
  for (const char* bad : {"5 15", "5 15 60 90", "5 x 60", "", "99999999999999999999 1 2"}) {
    EXPECT_EQ(parse_check_in_minutes(std::string(bad)), (Minutes{3, 10, 30})) << bad;
  }
  EXPECT_EQ(parse_check_in_minutes(std::nullopt), (Minutes{3, 10, 30}));
}

}  // namespace
}  // namespace zenip::server
