// The blue dot of a thread: an agent wrote something the human has not seen. The
// setting `conversations.unread_dot` says when it shows: always, never, or only once the
// agents are done with the thread. "when-agents-done" needs the session's agents, its
// queues and its progress runs, as `session.get` and `session_updated` carry them; the
// rules are the server's, so the page's dots agree with the counts the server gives.
import { call } from "../api";
import { settingValue } from "../settings/values";
import { isKind } from "../event_kinds";
import type { EventOf, ServerEvent } from "../events";
import { Followed } from "../follow";
import type { Thread } from "./threads";
import { isReply, isUnread, lastMessage, messagesOf } from "./threads";
import type { Collaborator, ProgressRun as Run, Session } from "../generated/records";

type UnreadDotMode = "always" | "when-agents-done" | "never";

// What of a session the dot depends on.
export type SessionFacts = Partial<Pick<Session, "id" | "auto_send" | "auto_resolve" | "collaborators" | "queues" | "progress">>;

let mode: UnreadDotMode = "always";
let followed: string | undefined;
let facts: SessionFacts | undefined;
// The facts as `session.get` answers them, with the `session_updated` events after.
let following = new Followed(takeFacts);

function takeFacts(event: EventOf<"session_updated">): void {
  facts = event.session;
}

// Read when the pages start and whenever the settings change: an unreadable setting
// counts as "always".
export async function loadUnreadDotMode(): Promise<void> {
  const value = await settingValue("conversations.unread_dot");
  mode = value === "never" || value === "when-agents-done" ? value : "always";
}

// Follows the session of the shown document (none: the dot decides without agents).
// Resolves once its facts are known.
export async function followSession(session: string | undefined): Promise<void> {
  if (session === followed) return;
  followed = session;
  facts = undefined;
  following = new Followed(takeFacts);
  if (session === undefined) return;
  const mine = following;
  try {
    await mine.load(
      () => call("session.get", { target: session }),
      (answer) => answer.cursor,
      (answer) => {
        if (following === mine) facts = answer;
      },
    );
  } catch {
    // An unknown session leaves the dot deciding without agents.
  }
}

// The followed session as last heard of; none while no session is followed or known.
export function followedSession(): SessionFacts | undefined {
  return facts;
}

// Takes the followed session's new facts from its event; true when they changed.
export function sessionFactsEvent(event: ServerEvent): boolean {
  if (!isKind(event, "session_updated") || event.session_id === undefined || event.session_id !== followed) return false;
  const before = facts;
  following.event(event);
  return facts !== before && mode === "when-agents-done";
}

const present = (agent: Collaborator): boolean => agent.left_at === undefined;
const delegateOf = (agent: Collaborator, thread: Thread): boolean =>
  present(agent) && agent.role === "delegate" && agent.thread === thread.id;

// A fenced `questions` block none of whose lines begins "answered:" or "closed:".
function hasOpenQuestionsBlock(body: string): boolean {
  const blocks = body.matchAll(/^(```+|~~~+)[ \t]*questions[^\n]*\n([\s\S]*?)^\1[`~]*[ \t]*$/gm);
  for (const block of blocks) {
    const lines = (block[2] ?? "").split("\n");
    if (!lines.some((line) => line.startsWith("answered:") || line.startsWith("closed:"))) return true;
  }
  return false;
}

function agentAsksOpenQuestions(thread: Thread): boolean {
  return messagesOf(thread).some((message) => message.author === "agent" && hasOpenQuestionsBlock(message.body));
}

// Of the session's runs only the newest of each name and agent: one running for the thread?
function runsForTheThread(session: SessionFacts, thread: Thread): boolean {
  const latest = new Map<string, Run>();
  for (const run of session.progress ?? []) latest.set(`${run.id}\u0000${run.agent ?? ""}`, run);
  return [...latest.values()].some((run) => run.state === "running" && run.thread === thread.id);
}

// A last reply that says its agent still works: the dot waits while that agent is
// present; a reply naming nobody holds it back only when the session's agents are known.
function workingReplyShowsDot(collaborator: string | undefined, session: SessionFacts | undefined): boolean {
  const agents = session?.collaborators ?? [];
  if (agents.length === 0) return collaborator !== undefined;
  if (collaborator === undefined) return false;
  return !agents.some((agent) => agent.name === collaborator && present(agent));
}

function showsWhenAgentsDone(thread: Thread, session: SessionFacts | undefined): boolean {
  const last = lastMessage(thread);
  if (thread.status === "resolved") {
    return thread.resolved_at == null || Date.parse(last.created_at) < Date.parse(thread.resolved_at);
  }
  const agents = session?.collaborators ?? [];
  if (agents.some((agent) => delegateOf(agent, thread) && agent.state === "asking")) return true;
  if (thread.status === "open" && agentAsksOpenQuestions(thread)) return true;
  if (agents.some((agent) => delegateOf(agent, thread) && ((agent.starting ?? null) !== null || agent.state === "working"))) {
    return false;
  }
  const queued = (session?.queues ?? []).some((queue) => queue.entries.some((entry) => entry.thread === thread.id));
  if (queued) return false;
  if (last.author === "agent" && session !== undefined && runsForTheThread(session, thread)) return false;
  if (!isReply(last) || last.author !== "agent" || last.working !== true) return true;
  return workingReplyShowsDot(last.collaborator ?? undefined, session);
}

// Whether the thread's heading shows the dot now.
export function showsUnreadDot(thread: Thread): boolean {
  if (mode === "never" || !isUnread(thread)) return false;
  if (mode === "always") return true;
  return showsWhenAgentsDone(thread, facts);
}
