// Conversations in the pages: the marks of the open threads in the shown page, the side
// panel with the page's threads (open first, then resolved), and starting a new one on
// selected words, a block (its margin button), a diagram node or arrow, a region of a
// picture, or the whole page (`window.zenipMenu("new-conversation")`). The threads of
// the shown document are fetched once and kept current by the server's events.
//
// This is what the rest of the pages call; the state and its rules are in
// conversations_model.ts, the drawing in conversations_view.ts and the places on the
// page in conversations_page.ts.
import type { PageView } from "../generated/records";
import { onEvery } from "../events";
import { whenGraceEnds } from "./listeners";
import type { Current } from "../latest";
import { followSession } from "./unread_dot";
import { ConversationsView } from "./conversations_view";
import { lightMessage } from "./message_light";
import { threadAddressOf } from "./conversations_model";
import { replaceAddress } from "../history_places";
export { threadAddressOf } from "./conversations_model";
export type { ThreadAddress } from "./conversations_model";

let conversations: ConversationsView | undefined;

// Starts the conversations of the pages and answers the app's menu id
// "new-conversation"; the other ids go to the menu installed before.
export function startConversations(): ConversationsView {
  if (conversations === undefined) {
    const created = new ConversationsView();
    conversations = created;
    // The panel follows every kind: its threads, their statuses, the session's facts
    // the dots depend on, the listeners, the settings it draws by.
    onEvery((event) => created.onEvent(event));
    whenGraceEnds(() => created.redrawPanel());
  }
  const started = conversations;
  // A thread's address shows its document, then the thread on its page; the reading
  // pages see the document's address from the start.
  const address = threadAddressOf(window.location.pathname);
  if (address !== undefined) {
    replaceAddress(`/d/${encodeURIComponent(address.document)}`);
    started.goToThread(address, true);
  }
  const previous = window.zenipMenu;
  window.zenipMenu = (id: string): unknown => {
    if (id === "new-conversation") {
      started.newConversation();
      return undefined;
    }
    return previous?.(id);
  };
  return started;
}

export function conversationsPageShown(document: string, view: PageView, article: HTMLElement, drawn: Promise<void>): void {
  conversations?.pageShown(document, view, article, drawn);
}

// A new conversation on the page shown, its field focused, as the app's menu begins one.
export function newConversationHere(): void {
  conversations?.newConversation();
}

// A thread's name for the lists outside the panel (Favorites), when the shown document holds it.
export function conversationName(id: string): string | undefined {
  return conversations?.nameOf(id);
}

// Points at a place for the open reply or for a new conversation (see pickPlace).
export function pickForReply(): void {
  conversations?.pickPlace();
}

// Shows a thread of a document, as its address "/d/<document>/c/<thread>" would.
// `unmoved` (of conversationsUnmoved): only while the human has not moved the panel since.
// `here`: beside the page shown, as it was left there, not on the page it is about first.
export function openConversation(document: string, thread: string, unmoved?: Current, here = false): void {
  conversations?.goToThread({ document, thread, ...(here ? { here } : {}) }, false, unmoved);
}

// Shows a thread of a document opened at one of its messages (`message`: a reply's id,
// none for its first message), that message in view and lit, beside the page shown: a
// review's mark names a conversation whose first page may be another, or a message that
// still waits for the review's Send.
export function openConversationAt(document: string, thread: string, message?: string): void {
  conversations?.goToThread({ document, thread, here: true });
  lightMessage(thread, message ?? thread);
}

// Holds until the human moves the conversations panel (see openConversation).
export function conversationsUnmoved(): Current {
  return conversations?.unmoved() ?? (() => true);
}

// The session the shown documents belong to: its agents decide some threads' dots.
export function conversationsSession(session: string | undefined): void {
  void followSession(session).then(() => conversations?.redrawPanel());
}

export function refreshConversations(): void {
  conversations?.refresh();
}
