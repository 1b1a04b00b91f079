// A new conversation being written: its heading naming the place it is about, and its
// composer, whose text is kept as the page's draft until it is sent or cancelled.
import { el } from "../dom";
import type { Current } from "../latest";
import { Composer } from "./composer";
import { saveNewDraft } from "./drafts";
import { uploadMarkedCopy } from "./marked";
import type { Spot, Thread } from "./threads";
import { regionsOf, startThread } from "./threads";
import { presentAgents } from "./thread_view";
import type { PageView } from "../generated/records";
import { nodeName, nodeWord } from "./conversations_page";
import type { ShownPage } from "./conversations_page";

// What the heading of a new conversation names; selected words come in their quotes
// already, so the heading quotes nothing itself.
function spotLabel(spot: Spot | undefined, view: PageView): string {
  // A diagram shown on its own is its document's one page, whose id is "".
  if (spot === undefined) return view.id === "" ? `this ${nodeWord(view, "") === "part" ? "picture" : "diagram"}` : "this page";
  const anchor = spot.anchor;
  const named = (key: string): string => nodeName(view, spot.diagram, key);
  if (anchor.type === "node") return `${nodeWord(view, spot.diagram)} ${named(anchor.key)}`;
  if (anchor.type === "edge") return `arrow ${named(anchor.from)} → ${named(anchor.to)}`;
  return spot.label;
}

export interface NewConversationHost {
  // Holds while the human has not moved the panel since it was asked.
  unmoved(): Current;
  // Empties the panel's slot of the new conversation.
  clear(): void;
  // The server started the conversation; `open`: the panel may open it.
  started(thread: Thread, open: boolean): void;
}

export function newConversation(
  shown: ShownPage,
  spot: Spot | undefined,
  body: string,
  host: NewConversationHost,
): { section: HTMLElement; composer: Composer } {
  const { document: documentId, view } = shown;
  const composer = new Composer({
    label: "Write a new conversation",
    send: "Start the conversation",
    body,
    onInput: (text) => saveNewDraft(documentId, view.id, { ...(spot === undefined ? {} : { spot }), body: text }),
    onSend: async (text, attachments, _places, to) => {
      const unmoved = host.unmoved();
      const regions = spot === undefined ? [] : regionsOf(spot.anchor);
      const marked =
        spot?.picture === undefined || regions.length === 0 ? undefined : (await uploadMarkedCopy(spot.picture, regions)).id;
      const thread = await startThread(documentId, spot, view.id, text, attachments, marked, to);
      composer.dictation?.sent(text, thread.id, thread.id);
      // A new conversation begun while this one was on its way holds the draft and the
      // panel's new slot now: the answer leaves both to it.
      if (section.isConnected) {
        saveNewDraft(documentId, view.id, undefined);
        host.clear();
      }
      host.started(thread, unmoved());
    },
    onCancel: () => {
      saveNewDraft(documentId, view.id, undefined);
      host.clear();
    },
    dictation: () => ({ document: documentId }),
    agents: () => presentAgents(),
  });
  saveNewDraft(documentId, view.id, { ...(spot === undefined ? {} : { spot }), body });
  const section = el(
    "section",
    { class: "zc-new-thread" },
    el("h3", {}, "New conversation on ", el("span", { class: "zc-new-place" }, spotLabel(spot, view))),
    composer.root,
  );
  return { section, composer };
}
