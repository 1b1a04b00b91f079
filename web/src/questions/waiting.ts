// The questions blocks of the open document that wait for the human
// (`questions.open`): in its pages and in agents' messages, newest first, each linking
// to its place, in the "waiting for you" list. Read again whenever the book's pages or
// the document's threads change.
import { pathOf } from "../address";
import { call } from "../api";
import { on } from "../events";
import type { EventOf } from "../events";
import { el } from "../dom";
import { questionsEventKinds } from "../event_kinds";
import { Latest } from "../latest";
import type { BookOutline, QuestionsBlockEntry } from "../generated/records";
import { showMoreWaiting } from "../permissions/index";

class QuestionsWaiting {
  private document: string | undefined;
  private readonly readings = new Latest();
  // The titles of the shown book's pages, by key: the human knows a page by its title.
  private titles = new Map<string, string>();
  private drawn: QuestionsBlockEntry[] = [];

  bookShown(documentId: string, book: BookOutline): void {
    if (documentId !== this.document) return;
    this.titles = new Map([...book.pages, ...(book.archived ?? [])].map((page) => [page.id, page.title]));
    this.draw(documentId, this.drawn);
  }

  show(documentId: string | undefined): void {
    if (documentId === this.document) return;
    this.document = documentId;
    this.titles = new Map();
    this.drawn = [];
    this.reload();
  }

  event(event: EventOf<(typeof questionsEventKinds)[number]>): void {
    if (this.document !== undefined && event.document_id === this.document) this.reload();
  }

  reload(): void {
    const shown = this.document;
    if (shown === undefined) {
      this.draw(shown, []);
      return;
    }
    // Asked again on every event: only the newest question's answer is drawn, as an
    // older one may come back after it.
    const latest = this.readings.begin();
    call("questions.open", { document: shown }).then(
      (answer) => {
        if (shown === this.document && latest()) this.draw(shown, answer.blocks);
      },
      () => undefined,
    );
  }

  private draw(documentId: string | undefined, blocks: QuestionsBlockEntry[]): void {
    this.drawn = blocks;
    if (documentId === undefined) {
      showMoreWaiting([]);
      return;
    }
    showMoreWaiting(
      blocks.map((block) => {
        // A message's block is reached through its conversation in the document's panel.
        const page = block.page;
        const href = pathOf(page == null ? { kind: "document", document: documentId } : { kind: "document", document: documentId, page });
        const title = page == null ? undefined : this.titles.get(page);
        const where = page != null ? `page ${title !== undefined && title !== "" ? title : page}` : `conversation ${block.comment ?? ""}`;
        return el(
          "div",
          { class: "zq-waiting-block", "data-at": block.at ?? undefined, "data-comment": block.comment ?? undefined },
          "Questions: ",
          el("a", { href }, block.title),
          ` (${block.open} of ${block.total} open, ${where}${block.agent == null ? "" : `, from ${block.agent}`})`,
        );
      }),
    );
  }
}

let waiting: QuestionsWaiting | undefined;

// The document whose waiting questions show (none off a document).
export function showQuestionsOf(documentId: string | undefined): void {
  waiting ??= new QuestionsWaiting();
  waiting.show(documentId);
}

// Whatever may have changed the open blocks of the shown document asks for them again.
on(questionsEventKinds, (event) => waiting?.event(event));

// The outline of a book as drawn: its pages' titles name the waiting blocks' pages.
export function questionsBookShown(documentId: string, book: BookOutline): void {
  waiting?.bookShown(documentId, book);
}

