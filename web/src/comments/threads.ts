// The conversations of a document as the pages hold them: the records the comment
// methods answer, the calls the pages make (the human writes as `user`), and the list
// kept up to date by the server's comment events, so a page switch reads it at once.
import { call, takeOpeningDocument, wholeEntries, type ParamsOf } from "../api";
import type { Anchor, Comment as Thread, ContextEntry, Region, Reply } from "../generated/records";
import { isKind } from "../event_kinds";
import type { ServerEvent } from "../events";
import type { Statuses } from "./statuses";
import { uploadMarkedCopy } from "./marked";
export type { AgentIdentity, Anchor, Asked, Attachment, CodeMark, Condition, FileRef, Reference, Region } from "../generated/records";

// A conversation as the server keeps it: its first message, its replies and where it stands.
export type { Comment as Thread } from "../generated/records";

// One message of a conversation: the first, which the conversation itself holds, or a reply.
export type Message = Thread | Reply;

// The anchor of a block or of words, a part or a place in a block.
export type BlockAnchor = Extract<Anchor, { type: "block" }>;
// The anchor of a diagram's arrow: its ends and, for a second arrow between them, which.
export type EdgeAnchor = Extract<Anchor, { type: "edge" }>;

// The words an anchor quotes: a block's, a file's lines' or a message's.
export function quoteOf(anchor: Anchor): string | undefined {
  return anchor.type === "block" || anchor.type === "source" || anchor.type === "message" ? (anchor.quote ?? undefined) : undefined;
}

// The places in a picture a block's anchor marks; none for other anchors.
export function regionsOf(anchor: Anchor): Region[] {
  return anchor.type === "block" ? (anchor.regions ?? []) : [];
}

// A place the human chose in the page: where the anchor lies and, for the composer,
// the words or thing it names.
export interface Spot {
  page: string;
  diagram?: string;
  // The address of the picture a region lies on, for its marked copy.
  picture?: string;
  anchor: Anchor;
  label: string;
}

// The document's conversations (open, resolved, and the human's messages that wait for
// a review's Send) and, while the server keeps them, their statuses, as `document.get`
// answers them at one event cursor.
export interface Conversations {
  threads: Thread[];
  statuses: Statuses | undefined;
  cursor: number;
  // The book's pages, by id and title: what a thread's context names.
  pages: PageTitle[];
  // The document's favourites: page keys, and "#" with a thread's id.
  favorites: string[];
}

export interface PageTitle {
  id: string;
  title: string;
}

// `opening`: the first look at a document just opened, which takes the answer the
// document was opened with where no event came since (api.ts).
export async function loadConversations(document: string, opening = false): Promise<Conversations> {
  const ask = () => call("document.get", { target: document });
  const kept = opening ? takeOpeningDocument(document) : undefined;
  const view = await (kept === undefined ? ask() : kept.catch(ask));
  return {
    threads: wholeEntries(view.comments),
    statuses: view.statuses == null ? undefined : new Map(Object.entries(view.statuses)),
    cursor: view.cursor,
    pages: (view.book?.pages ?? []).map((page) => ({ id: page.id, title: page.title })),
    favorites: view.favorites ?? [],
  };
}

export function startThread(
  document: string,
  spot: Spot | undefined,
  page: string,
  body: string,
  attachments: string[],
  marked?: string,
  to: string[] = [],
) {
  // A diagram shown on its own is its document's one page and diagram, both named "" here
  // and not at all to the server.
  const params: ParamsOf<"comment.add"> = { document, body, author: "user", attachments, to };
  if (page !== "") params["page"] = page;
  if (spot === undefined) params["open_page"] = true;
  else {
    params["anchor"] = spot.anchor;
    if (spot.diagram !== undefined && spot.diagram !== "") params["diagram"] = spot.diagram;
    if (marked !== undefined) params["marked"] = marked;
  }
  return call("comment.add", params);
}

// `places`: picked places, each sent as a reference the server numbers; a place in a
// picture with the picture's marked copy, a block of a message without a page.
export async function replyTo(thread: string, body: string, attachments: string[], places: Spot[] = [], to: string[] = []): Promise<Thread> {
  const refs = await Promise.all(
    places.map(async (place) => {
      const regions = regionsOf(place.anchor);
      const marked = place.picture === undefined || regions.length === 0 ? undefined : (await uploadMarkedCopy(place.picture, regions)).id;
      return {
        ...(place.page === "" ? {} : { page: place.page }),
        ...(place.diagram === undefined || place.diagram === "" ? {} : { diagram: place.diagram }),
        anchor: place.anchor,
        ...(marked === undefined ? {} : { marked }),
      };
    }),
  );
  return call("comment.reply", { comment: thread, body, author: "user", attachments, to, refs });
}

export const editMessage = (thread: string, reply: string | undefined, body: string): Promise<Thread> =>
  call("comment.edit", { comment: thread, reply: reply ?? null, body, author: "user" });

export const retitle = (thread: string, title: string): Promise<Thread> =>
  call("comment.title", { target: thread, title: title === "" ? null : title });

export const setCheckIns = (thread: string, on: boolean): Promise<Thread> =>
  call("comment.check_ins", { target: thread, on });

export const setAutoResolve = (thread: string, on: boolean): Promise<Thread> =>
  call("comment.auto_resolve", { target: thread, on });

export const setFavorite = (thread: string, favorite: boolean): Promise<Thread> =>
  call("comment.favorite", { comment: thread, favorite });

export const setResolved = (thread: string, resolved: boolean): Promise<Thread> =>
  call(resolved ? "comment.resolve" : "comment.reopen", { target: thread });

// Lets the replies held back in the thread through to their agents.
export const deliverHeld = async (thread: string): Promise<Thread> =>
  (await call("comment.deliver", { comment: thread })).comment;

// Takes pages into the thread's context or out of it; an empty context is the whole book.
export const changeContext = (thread: string, add: string[], remove: string[]): Promise<Thread> =>
  call("comment.context", { comment: thread, add, remove });

export const markSeen = (threads: string[]): Promise<unknown> => call("comment.seen", { comments: threads });

// The number the human and the agents name a thread by: c12 is 12.
export function threadNumber(thread: Thread): string {
  return thread.id.replace(/^c/, "");
}

// The thread's messages in order: its first, then its replies.
export function messagesOf(thread: Thread): Message[] {
  return [thread, ...(thread.replies ?? [])];
}

// A reply, which alone says what its agent waits for or that it is still at work; the
// thread's first message is the thread itself.
export function isReply(message: Message): message is Reply {
  return !("document_id" in message);
}

export function lastMessage(thread: Thread): Message {
  return thread.replies?.[thread.replies.length - 1] ?? thread;
}

// The page a context entry names; a diagram's names none.
export function contextPage(entry: ContextEntry): string | undefined {
  return "page" in entry ? entry.page : undefined;
}

// Unread: an agent wrote after the human last looked.
export function isUnread(thread: Thread): boolean {
  const latestAgent = messagesOf(thread).filter((message) => message.author === "agent").pop();
  if (latestAgent === undefined) return false;
  if (thread.seen_at == null) return true;
  return Date.parse(latestAgent.edited_at ?? latestAgent.created_at) > Date.parse(thread.seen_at);
}

export function pagesOf(thread: Thread): Set<string> {
  const pages = new Set<string>();
  for (const entry of thread.context ?? []) {
    const page = contextPage(entry);
    if (page !== undefined) pages.add(page);
  }
  for (const ref of thread.refs ?? []) if (ref.page != null) pages.add(ref.page);
  return pages;
}

// A thread about the whole book: its context names no page and no diagram.
export function isWholeBook(thread: Thread): boolean {
  return (thread.context ?? []).length === 0 && pagesOf(thread).size === 0;
}

// Open threads first, then resolved ones; each group oldest first, as the store keeps them.
export function ordered(threads: Iterable<Thread>): Thread[] {
  const list = [...threads].filter((thread) => thread.status !== "pending");
  return [...list.filter((t) => t.status === "open"), ...list.filter((t) => t.status === "resolved")];
}

// The threads of one document, in store order.
export class ThreadList {
  readonly threads = new Map<string, Thread>();

  constructor(readonly document: string) {}

  replaceAll(list: Thread[]): void {
    this.threads.clear();
    for (const thread of list) if (thread.document_id === this.document) this.threads.set(thread.id, thread);
  }

  put(thread: Thread): void {
    if (thread.document_id === this.document) this.threads.set(thread.id, thread);
  }

  // Answers the ids of the threads the event changed.
  apply(event: ServerEvent): string[] {
    if (isKind(event, "comments_seen")) {
      const changed: string[] = [];
      for (const entry of event.seen) {
        const thread = this.threads.get(entry.comment);
        // Read marks only move on: one heard again over a newer answer changes nothing.
        if (thread === undefined || (thread.seen_at != null && Date.parse(thread.seen_at) >= Date.parse(entry.seen_at))) continue;
        thread.seen_at = entry.seen_at;
        changed.push(thread.id);
      }
      return changed;
    }
    // The events that carry a whole conversation.
    if (!("comment" in event)) return [];
    const thread = event.comment;
    if (thread.document_id !== this.document) return [];
    if (isKind(event, "comment_discarded")) this.threads.delete(thread.id);
    else this.threads.set(thread.id, thread);
    return [thread.id];
  }
}
