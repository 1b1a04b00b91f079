// The kinds of the server's events that the pages react to, declared once: each view
// takes its set from here, so a kind is spelled in one place and checked by the
// compiler. The server sends other kinds too; a view ignores what is in none of its sets.
import { transientEventKinds } from "./generated/events";
import type { EventKind, EventOf, ServerEvent } from "./generated/events";

export type { EventKind } from "./generated/events";

function kinds<K extends EventKind>(...list: K[]): readonly K[] {
  return list;
}

// A conversation of the shown document changed.
export const threadEventKinds = kinds(
  "comment_added",
  "comment_replied",
  "comment_resolved",
  "comment_updated",
  "comment_discarded",
  "comments_seen",
);

// Pages got new keys or places: the server writes the keys of the threads that follow
// them anew without an event of each thread, so the threads are fetched again.
export const pageMoveKinds = kinds("page_renamed", "page_archived", "folder_archived", "folder_moved");

// The open document's pages or outline changed: it is fetched again.
export const documentEventKinds = kinds(
  "document_changed",
  "page_edited",
  "page_created",
  "page_renamed",
  "page_archived",
  "folder_archived",
  "folder_created",
  "folder_moved",
  "diagram_edited",
);

// The sessions and their documents changed: the home page and the tabs are drawn again.
export const sessionEventKinds = kinds(
  "session_created",
  "session_updated",
  "session_closed",
  "document_opened",
  "document_closed",
);

// A permission request was asked or decided.
export const permissionEventKinds = kinds("permission_requested", "permission_decided");

// A progress run changed: the `progress` blocks that name it follow.
export const progressEventKinds = kinds("progress_updated", "progress_ended");

// The open questions blocks of the shown document may have changed: answered, edited,
// or in a conversation that changed.
export const questionsEventKinds = kinds(
  "questions_answered",
  "document_changed",
  "page_edited",
  "page_created",
  "page_archived",
  "comment_added",
  "comment_replied",
  "comment_updated",
  "comment_resolved",
  "comment_discarded",
);

export function isKind<K extends EventKind>(event: ServerEvent, kind: K): event is EventOf<K> {
  return event.kind === kind;
}

// Whether the event is of one of the kinds: narrows it to theirs.
export function isOneOf<K extends EventKind>(event: ServerEvent, list: readonly K[]): event is EventOf<K> {
  return (list as readonly EventKind[]).includes(event.kind);
}

// The kinds the server only broadcasts, never numbers: their `seq` is the cursor at
// their time (follow.ts orders them by it).
export function isTransient(event: ServerEvent): boolean {
  return transientEventKinds.has(event.kind);
}
