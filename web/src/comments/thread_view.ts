// One conversation in the side panel: its heading (number, title, unread and resolved
// state), its messages with their authors and times, and, while it is open, the
// human's tools: reply, edit of their own messages, title, resolve and reopen. An
// update from the server redraws only the messages it changed, so the reply being typed
// and the answers being picked in a message's form stay. A message of the human's that
// waits for its review's Send is shown as it stands: it takes no reply and can be
// neither resolved nor reopened until it is sent.
import { el } from "../dom";
import { drawLigatures } from "../ligatures";
import { Composer } from "./composer";
import { measureReplyBox } from "./panel_insets";
import type { PickedPlace } from "./composer";
import { ruleNotes } from "./dictation";
import { loadReplyDraft, saveReplyDraft } from "./drafts";
import type { Asked, Message, PageTitle, Reference, Thread } from "./threads";
import { contextLine } from "./thread_context";
import { byTime, noticeKey, noticeNode, noticeParts } from "./notices";
import type { ThreadEntry } from "./notices";
import { deliverHeld, setAutoResolve, setFavorite, editMessage, isReply, isUnread, messagesOf, replyTo, retitle, setCheckIns, setResolved, threadNumber } from "./threads";
import { followedSession, showsUnreadDot } from "./unread_dot";
import { referenceChips, referenceExcerpts, referencesByNumber, showReference } from "./reference_chips";
import type { ReferenceActions } from "./reference_chips";
import { lightMarks } from "./number_links";
import { lightMessage } from "./message_light";
import type { ConversationNumbers } from "./number_links";
import type { ConversationStatus } from "./statuses";
import type { Button } from "./statuses";
import { statusLine } from "./statuses";
import { statusRun } from "./status_run";
import { gonePlacesNode } from "./gone_places";
import { momentsNode, threadMoments } from "./media_moments";
import type { Moment } from "./media_moments";
import { listeners } from "./listeners";
import { call } from "../api";
import { permissionSlot } from "../permissions/index";
import { messageQuestionsBlocks } from "../questions/blocks";
import { messageLiveBlocks } from "./message_blocks";
import { messageText } from "./message_body";
import { drawSuggestions } from "./suggestions";
import { threadName } from "./thread_names";
import { localTime } from "../dates";
import { inlineMarkdown } from "../inline_markdown";

export interface ThreadActions {
  // The human opened or closed the thread; opening scrolls to its mark and marks it seen.
  toggled(thread: Thread, open: boolean): void;
  // The server answered a change with the whole thread.
  changed(thread: Thread): void;
  // Shows a thread, as its address would (a queue block's link in a message).
  openThread(document: string, thread: string): void;
  // The book's pages, for what the thread is about.
  pages(): readonly PageTitle[];
  // Whether the thread stands under the document's Favorites.
  isFavorite(thread: string): boolean;
  // Shows a place of a page of the thread's document: a block, or the block that
  // draws a diagram.
  showPlace(page: string, block: string | undefined, diagram?: string): void;
  // Plays a page's recording from a moment a message points at.
  playMoment(moment: Moment): void;
  // Whether the block a reference points at changed since the reference was made.
  placeChanged(ref: Reference): boolean;
  // Points at a place for the open reply (the composer's pick button).
  pick(): void;
}

export function authorName(message: Message): string {
  if (message.author === "user") return "You";
  return message.collaborator ?? message.agent?.label ?? message.agent?.kind ?? "Agent";
}

const timeText = localTime;

function failureOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export class ThreadView {
  readonly root: HTMLElement;
  private readonly heading: HTMLButtonElement;
  private readonly messages = el("ol", { class: "zc-messages" });
  private readonly tools = el("div", { class: "zc-tools" });
  // What the thread is about, above its messages while it is open.
  private readonly about = el("div", { class: "zc-about" });
  private readonly status = el("p", { class: "zc-status", role: "status" });
  // Where the conversation stands, under its heading; empty while statuses are off.
  private readonly standing = el("div", { class: "zc-standing" });
  // What the thread was about where its place is gone from the page.
  private readonly gonePlaces = el("div", { class: "zc-gone-slot" });
  // The moments of recordings its messages point at.
  private readonly moments = el("div", { class: "zc-moments-slot" });
  private statusShown = false;
  private readonly body: HTMLElement;
  private composer: Composer | undefined;
  // The answers the newest message suggests, above the reply box (inside its foot).
  private readonly suggestions = el("div", { class: "zc-suggestions", hidden: "" });
  private thread: Thread;
  // What each part was last drawn from.
  private readonly drawn = { heading: "", tools: "", about: "", status: "", gone: "[]", moments: "[]" };
  // What each message and notice of the conversation was last drawn from, by its node.
  private readonly entryKeys = new WeakMap<Element, string>();

  constructor(
    thread: Thread,
    private readonly actions: ThreadActions,
  ) {
    this.thread = thread;
    this.heading = el("button", { type: "button", class: "ui-button zc-heading", "aria-expanded": "false" });
    this.heading.addEventListener("click", () => this.setOpen(!this.isOpen));
    this.body = el("div", { class: "zc-thread-body", hidden: "" }, this.about, this.messages, this.status, this.tools);
    lightMarks(this.messages);
    // The agent's permission requests of this thread show also while it is closed.
    this.root = el(
      "section",
      { class: "zc-thread", "data-thread": thread.id },
      this.heading,
      this.moments,
      this.gonePlaces,
      this.standing,
      permissionSlot(thread.id),
      this.body,
    );
    this.update(thread);
  }

  get id(): string {
    return this.thread.id;
  }

  get isOpen(): boolean {
    return !this.body.hidden;
  }

  // Waiting for its review's Send: no conversation yet.
  private get waiting(): boolean {
    return this.thread.status === "pending";
  }

  setOpen(open: boolean, quiet = false): void {
    if (open === this.isOpen) return;
    this.body.hidden = !open;
    this.heading.setAttribute("aria-expanded", String(open));
    this.root.classList.toggle("zc-open", open);
    if (open) {
      this.drawTools();
      if (!this.waiting) this.ensureComposer();
    }
    if (!quiet) this.actions.toggled(this.thread, open);
  }

  focusReply(): void {
    if (this.waiting) this.heading.focus();
    else this.ensureComposer().focus();
  }

  // The session's agents changed: the reply's choice of addressees follows.
  agentsChanged(): void {
    this.composer?.drawAddressees();
  }

  // A place picked for the reply being written.
  addPlace(place: PickedPlace): void {
    this.ensureComposer().addPlace(place);
  }

  // Every event of the document updates every thread of the panel, so each part is drawn
  // again only when what it shows changed: a part replaced between the press and the
  // release of a button under the pointer swallows the click.
  update(thread: Thread): void {
    this.thread = thread;
    this.root.dataset["status"] = thread.status;
    this.root.dataset["messages"] = String(messagesOf(thread).length);
    this.root.classList.toggle("zc-unread", isUnread(thread));
    const dot = showsUnreadDot(thread);
    const heading = JSON.stringify([threadNumber(thread), threadName(thread), dot, thread.status]);
    if (heading !== this.drawn.heading) {
      this.drawn.heading = heading;
      this.heading.replaceChildren(
        el("span", { class: "zc-number" }, threadNumber(thread)),
        el("span", { class: "zc-name", title: threadName(thread) }, ...inlineMarkdown(threadName(thread))),
      );
      if (dot) this.heading.append(el("span", { class: "zc-unread-dot", "aria-label": "unread" }));
      if (thread.status === "resolved") this.heading.append(el("span", { class: "zc-resolved" }, "resolved"));
      drawLigatures(this.heading);
    }
    // A title being written stays as it is; the tools are drawn again when it ends.
    this.drawMoments();
    this.drawMessages();
    this.drawSuggestions();
    if (this.isOpen && this.tools.querySelector(".zc-title-field") === null) this.drawTools();
  }

  private drawMoments(): void {
    const moments = threadMoments(this.thread);
    const drawn = JSON.stringify(moments);
    if (drawn === this.drawn.moments) return;
    this.drawn.moments = drawn;
    const node = momentsNode(moments, (moment) => this.actions.playMoment(moment));
    if (node === null) this.moments.replaceChildren();
    else this.moments.replaceChildren(node);
  }

  setGone(words: readonly string[]): void {
    const drawn = JSON.stringify(words);
    if (drawn === this.drawn.gone) return;
    this.drawn.gone = drawn;
    const node = gonePlacesNode(words);
    if (node === null) this.gonePlaces.replaceChildren();
    else this.gonePlaces.replaceChildren(node);
  }

  // The thread's status line; none hides it (statuses off, or nothing to say).
  setStatus(status: ConversationStatus | undefined): void {
    this.statusShown = status !== undefined;
    this.root.dataset["group"] = status?.group ?? "";
    // Drawn again only when it changed: a button replaced under the pointer loses its click.
    const drawn = JSON.stringify([status ?? null, listeners()]);
    if (drawn !== this.drawn.status) {
      this.drawn.status = drawn;
      const line = statusLine(status, (action) => this.press(action), () => statusRun(this.thread.document_id, this.thread.id));
      if (line === null) this.standing.replaceChildren();
      else this.standing.replaceChildren(line);
    }
    if (this.isOpen && this.tools.querySelector(".zc-title-field") === null) this.drawTools();
  }

  // The status line's action: the block the agent waits on shown, or the property it
  // waits for set as the human would set it above the page.
  private async press(action: Button): Promise<void> {
    if (action.kind === "open") {
      this.actions.showPlace(action.page, action.block);
      return;
    }
    this.status.textContent = "";
    try {
      const params = { document: this.thread.document_id, page: action.page, name: action.name, value: action.value, author: "user" as const };
      await call("page.property", params);
    } catch (error) {
      this.status.textContent = failureOf(error);
    }
  }

  private readonly referenceActions: ReferenceActions = {
    pages: () => this.actions.pages(),
    showPlace: (page, block, diagram) => this.actions.showPlace(page, block, diagram),
    showMessage: (comment, reply) => this.showMessage(comment, reply),
    playMoment: (moment) => this.actions.playMoment(moment),
    placeChanged: (ref) => this.actions.placeChanged(ref),
  };

  // What an entry of the conversation is drawn from. A message: itself, what the numbers
  // its text writes name in the conversation, the titles of the pages it refers to and
  // whether those places changed since (a picture replaced redraws its chips), and the
  // notices and questions about it that stand under it.
  private entryKey(entry: ThreadEntry, numbers: ConversationNumbers): string {
    if ("asked" in entry) return JSON.stringify(["asked", entry.asked]);
    if ("notice" in entry) return JSON.stringify(["notice", noticeKey(entry.notice, this.thread)]);
    const message = entry.message;
    const written = [...new Set(Array.from(message.body.matchAll(/\[(\d+)\]/g), (match) => Number(match[1])))].map((n) => [
      n,
      numbers.references.get(n) ?? null,
      numbers.marks.has(n),
    ]);
    const pages = this.actions.pages();
    const refs = (message.refs ?? []).map((ref) => [
      this.actions.placeChanged(ref),
      ref.page == null ? null : (pages.find((page) => page.id === ref.page)?.title ?? null),
    ]);
    const notices = (this.thread.notices ?? []).filter((notice) => notice.message === message.id);
    const questions = (this.thread.rule_questions ?? []).filter((question) => question.message === message.id);
    return JSON.stringify(["message", ownFields(message), written, refs, notices, questions]);
  }

  // What the numbers of this conversation name: references and code marks of all its
  // messages, numbered through the whole conversation.
  private conversationNumbers(): ConversationNumbers {
    const messages = messagesOf(this.thread);
    return {
      references: referencesByNumber(messages.flatMap((message) => message.refs ?? [])),
      marks: new Set(messages.flatMap((message) => (message.code_marks ?? []).map((mark) => mark.n))),
      show: (refs) => showReference(refs, this.referenceActions, this.thread.id),
    };
  }

  // A message of a conversation brought into view and lit for a moment; one of another
  // conversation opens that conversation first.
  private showMessage(comment: string, reply: string | undefined): void {
    if (comment !== this.thread.id) this.actions.openThread(this.thread.document_id, comment);
    lightMessage(comment, reply ?? comment);
  }

  // Each entry is drawn again only when what it shows changed, and the others keep their
  // nodes where they stand: a message drawn anew loses the answers being picked in its
  // form, the focus in it, and a press on its buttons. A message being edited stays as it
  // is until the edit ends.
  private drawMessages(): void {
    const numbers = this.conversationNumbers();
    const editing = this.messages.querySelector(".zc-edit-form")?.closest<HTMLElement>(".zc-message") ?? null;
    const drawn = new Map<string, Element[]>();
    for (const node of Array.from(this.messages.children)) {
      const key = this.entryKeys.get(node);
      if (key !== undefined && node !== editing) drawn.set(key, [...(drawn.get(key) ?? []), node]);
    }
    const wanted = byTime(this.thread).map((entry) => {
      if (editing !== null && "message" in entry && entry.message.id === editing.dataset["message"]) return editing;
      const key = this.entryKey(entry, numbers);
      const node = drawn.get(key)?.shift() ?? this.entryNode(entry, numbers);
      this.entryKeys.set(node, key);
      return node;
    });
    const staying = new Set<Element>(wanted);
    for (const node of Array.from(this.messages.children)) if (!staying.has(node)) node.remove();
    // Only what is new or out of its order is put in: a node moved loses its focus.
    let at = this.messages.firstElementChild;
    for (const node of wanted) {
      if (node === at) at = at.nextElementSibling;
      else this.messages.insertBefore(node, at);
    }
  }

  private entryNode(entry: ThreadEntry, numbers: ConversationNumbers): HTMLElement {
    if ("message" in entry) return this.messageNode(entry.message, numbers);
    if ("asked" in entry) return this.askedNotice(entry.asked);
    return noticeNode(entry.notice, this.thread, (done) => this.deliver(done));
  }

  // A check the server sent the agent, as a notice in the thread.
  private askedNotice(asked: Asked): HTMLElement {
    const what =
      asked.kind === "check_in"
        ? `check-in ${asked.n} of 3`
        : asked.kind === "nudge"
          ? `nudge ${asked.n} of 2`
          : "its wait ran past its time";
    return el(
      "li",
      { class: "zc-notice zc-asked", "data-ask": asked.kind },
      `zenip asked ${asked.to === "" ? "the agent" : asked.to} where it stands (${what}) `,
      el("time", { datetime: asked.at }, timeText(asked.at)),
    );
  }

  private ensureComposer(): Composer {
    if (this.composer !== undefined) return this.composer;
    const id = this.thread.id;
    this.composer = new Composer({
      label: "Reply",
      send: "Send reply",
      body: loadReplyDraft(id),
      onInput: (body) => saveReplyDraft(id, body),
      onSend: async (body, attachments, places, to) => {
        const answer = await replyTo(id, body, attachments, places, to);
        saveReplyDraft(id, "");
        const sent = answer.replies?.[answer.replies.length - 1];
        if (sent !== undefined) this.composer?.dictation?.sent(body, id, sent.id);
        this.actions.changed(answer);
      },
      dictation: () => ({ document: this.thread.document_id, conversation: id }),
      onPick: () => this.actions.pick(),
      agents: () => presentAgents(),
    });
    // The suggested answers head the reply box, in its foot that sticks to the panel's
    // bottom: standing above it in the thread, they scrolled under that foot where the
    // panel is short (a phone's, below the peek) and could not be pressed.
    this.composer.root.prepend(this.suggestions);
    this.body.append(this.composer.root);
    measureReplyBox(this.composer.root);
    return this.composer;
  }

  private drawSuggestions(): void {
    if (this.waiting) return;
    drawSuggestions(this.suggestions, this.thread, {
      send: (text) => void this.ensureComposer().sendText(text),
      fill: (text) => this.ensureComposer().fill(text),
    });
  }

  private messageNode(message: Message, numbers: ConversationNumbers): HTMLElement {
    const own = message.author === "user";
    const live = messageLiveBlocks(message.body, {
      thread: this.thread.id,
      message: message.id,
      document: this.thread.document_id,
      openThread: (document, thread) => this.actions.openThread(document, thread),
    });
    const questions =
      message.author === "agent"
        ? messageQuestionsBlocks(message.body, {
            thread: this.thread.id,
            message: message.id,
            changed: (thread) => this.actions.changed(thread as Thread),
          })
        : null;
    const firstMark = Math.min(...(message.code_marks ?? []).map((mark) => mark.n));
    const bodyNode = messageText(this.thread.id, message, { live, questions }, {
      firstMark: Number.isFinite(firstMark) ? firstMark : 1,
      conversation: numbers,
    });
    const item = el(
      "li",
      { class: "zc-message", "data-message": message.id, "data-author": message.author },
      el(
        "header",
        {},
        el("span", { class: "zc-author" }, authorName(message)),
        " ",
        el("time", { datetime: message.created_at }, timeText(message.created_at)),
        message.edited_at === undefined ? null : el("span", { class: "zc-edited" }, " (edited)"),
        // The human's answers were written into the message's questions block.
        message.answered_at == null ? null : el("span", { class: "zc-edited zc-answered" }, " (edited by the answers)"),
      ),
      bodyNode,
      live,
      questions,
      this.attachmentList(message),
      referenceChips(message, this.referenceActions),
      referenceExcerpts(message),
    );
    if (isReply(message) && message.waiting != null) {
      item.append(el("p", { class: "zc-waiting" }, `${authorName(message)} waits for ${message.waiting}`));
    }
    for (const condition of isReply(message) ? (message.until ?? []) : []) {
      if (condition.met !== undefined) item.append(el("p", { class: "zc-notice zc-met" }, `It happened: ${condition.met}`));
    }
    for (const notice of this.thread.notices ?? []) {
      if (notice.kind === "forwarded" && notice.message === message.id) {
        item.append(el("p", { class: "zc-notice", "data-kind": "forwarded" }, ...noticeParts(notice)));
      }
    }
    const rules = ruleNotes(this.thread, message.id, () => undefined);
    if (rules !== null) item.append(rules);
    if (own) {
      const edit = el("button", { type: "button", class: "ui-button zc-edit" }, "Edit");
      edit.addEventListener("click", () => this.editInPlace(message, bodyNode, edit));
      item.append(edit);
    }
    return item;
  }

  // Lets the held replies through; the thread's answer draws the notices again.
  private deliver(done: () => void): void {
    void this.run(() => deliverHeld(this.thread.id)).finally(done);
  }

  private attachmentList(message: Message): HTMLElement | null {
    const attachments = message.attachments ?? [];
    if (attachments.length === 0) return null;
    return el(
      "ul",
      { class: "zc-message-attachments" },
      ...attachments.map((attachment) => {
        const address = `/api/attachments/${encodeURIComponent(attachment.id)}`;
        const shown = attachment.mime.startsWith("image/")
          ? el("img", { class: "zc-picture", src: address, alt: attachment.name })
          : attachment.mime.startsWith("video/")
            ? el("video", { class: "zc-video", src: address, controls: "", preload: "metadata" })
            : attachment.mime.startsWith("audio/")
              ? el("audio", { class: "zc-audio", src: address, controls: "", preload: "metadata" })
              : null;
        return el(
          "li",
          { "data-attachment": attachment.id },
          shown,
          el("a", { href: address, target: "_blank", rel: "noopener" }, attachment.name),
          el("span", { class: "zc-size" }, ` ${sizeText(attachment.size)}`),
        );
      }),
    );
  }

  private editInPlace(message: Message, bodyNode: HTMLElement, button: HTMLButtonElement): void {
    const field = el("textarea", { class: "ui-field zc-field", rows: "3", "aria-label": "Edit your message" });
    field.value = message.body;
    const save = el("button", { class: "ui-button", type: "button" }, "Save");
    const cancel = el("button", { class: "ui-button", type: "button" }, "Cancel");
    const form = el("div", { class: "zc-edit-form" }, field, save, cancel);
    // The form took the place of the message's text: the message is drawn again.
    const redraw = (): void => {
      const item = form.closest(".zc-message");
      form.remove();
      if (item !== null) this.entryKeys.delete(item);
    };
    const close = (): void => {
      redraw();
      this.drawMessages();
      const again = Array.from(this.messages.querySelectorAll<HTMLElement>(".zc-message")).find(
        (node) => node.dataset["message"] === message.id,
      );
      again?.querySelector<HTMLButtonElement>(".zc-edit")?.focus();
    };
    const submit = async (): Promise<void> => {
      try {
        const reply = message.id === this.thread.id ? undefined : message.id;
        const answer = await editMessage(this.thread.id, reply, field.value);
        redraw();
        this.actions.changed(answer);
        this.drawMessages();
      } catch (error) {
        this.status.textContent = failureOf(error);
      }
    };
    save.addEventListener("click", () => void submit());
    cancel.addEventListener("click", close);
    field.addEventListener("keydown", (event) => {
      if (event.key === "Escape") close();
      if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) void submit();
    });
    bodyNode.replaceWith(form);
    button.hidden = true;
    field.focus();
  }

  private drawTools(): void {
    const thread = this.thread;
    this.drawAbout();
    const favorite = this.actions.isFavorite(thread.id);
    const tools = JSON.stringify([thread.status, this.statusShown, thread.no_check_ins === true, thread.auto_resolve === true, favorite]);
    // Tools that would come out the same stay, so a press on one is not lost to a redraw.
    if (tools === this.drawn.tools && this.tools.querySelector(".zc-resolve, .zc-waits-for-send") !== null) return;
    this.drawn.tools = tools;
    if (this.waiting) {
      this.composer?.root.remove();
      this.composer = undefined;
      this.tools.replaceChildren(el("p", { class: "zc-waits-for-send", role: "status" }, "Your message waits for Send"));
      return;
    }
    const resolve = el("button", { type: "button", class: "ui-button zc-resolve" }, thread.status === "resolved" ? "Reopen" : "Resolve");
    resolve.addEventListener("click", () => void this.run(() => setResolved(thread.id, thread.status !== "resolved")));
    const title = el("button", { type: "button", class: "ui-button zc-title" }, "Title");
    title.addEventListener("click", () => this.editTitle(title));
    const star = el("button", { type: "button", class: "ui-button zc-favorite", "aria-pressed": String(favorite) }, favorite ? "★ Favorite" : "☆ Favorite");
    star.addEventListener("click", () => void this.run(() => setFavorite(thread.id, !favorite)));
    this.tools.replaceChildren(title, resolve, star, this.autoResolveSwitch());
    if (this.statusShown) this.tools.append(this.checkInsSwitch());
  }

  private drawAbout(): void {
    const pages = this.actions.pages();
    const about = JSON.stringify([this.thread.context ?? [], pages]);
    if (about === this.drawn.about) return;
    this.drawn.about = about;
    this.about.replaceChildren(contextLine(this.thread, { pages: () => pages, run: (change) => this.run(change) }));
  }

  // "Agent may resolve": the agent resolves this conversation itself once its task is done.
  private autoResolveSwitch(): HTMLElement {
    const box = el("input", { type: "checkbox", class: "ui-check zc-thread-auto-resolve" });
    box.checked = this.thread.auto_resolve === true;
    box.addEventListener("change", () => void this.run(() => setAutoResolve(this.thread.id, box.checked)));
    return el("label", { class: "zc-check-ins" }, box, " Agent may resolve");
  }

  // "No check-ins": the server stops asking the agent about this quiet thread.
  private checkInsSwitch(): HTMLElement {
    const box = el("input", { type: "checkbox", class: "ui-check zc-no-check-ins" });
    box.checked = this.thread.no_check_ins === true;
    box.addEventListener("change", () => void this.run(() => setCheckIns(this.thread.id, !box.checked)));
    return el("label", { class: "zc-check-ins" }, box, " No check-ins");
  }

  private editTitle(button: HTMLButtonElement): void {
    const field = el("input", { type: "text", class: "ui-field zc-title-field", "aria-label": "Title of the conversation" });
    field.value = this.thread.title ?? "";
    field.addEventListener("keydown", (event) => {
      if (event.key === "Enter") {
        event.preventDefault();
        void this.run(() => retitle(this.thread.id, field.value.trim()));
      } else if (event.key === "Escape") {
        this.drawTools();
        button.focus();
      }
    });
    this.tools.replaceChildren(field);
    field.focus();
  }

  private async run(change: () => Promise<Thread>): Promise<void> {
    this.status.textContent = "";
    try {
      const answer = await change();
      this.tools.replaceChildren();
      this.actions.changed(answer);
      if (this.isOpen) this.drawTools();
    } catch (error) {
      this.status.textContent = failureOf(error);
    }
  }
}

// What the conversation holds that is no message's own: its first message is the
// conversation itself, and a change to the rest (a reply added, a read mark, a title,
// its revision) leaves that message as it is.
const conversationFields = new Set([
  "replies", "notices", "rule_questions", "asked", "title", "status", "updated_at", "revision", "seen_at",
  "resolved_at", "resolved_places", "context", "open_page", "suggestions", "auto_resolve", "no_check_ins", "session_id",
]);

function ownFields(message: Message): object {
  if (isReply(message)) return message;
  return Object.fromEntries(Object.entries(message).filter(([field]) => !conversationFields.has(field)));
}

// A file's size as people read it: 78 B, 12 KB, 3.4 MB.
export function sizeText(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${Math.round(bytes / 1024)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

// The agents of the followed session that have not left, by name.
export function presentAgents(): string[] {
  return (followedSession()?.collaborators ?? []).filter((agent) => agent.left_at === undefined).map((agent) => agent.name);
}
