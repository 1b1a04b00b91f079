// A message's text drawn as a page draws its own: the server renders its Markdown with
// the pages' renderer and sanitizer (`message.render`), and the pages insert that HTML
// as they insert a page block's, coloured code, chips for outside links. A fenced block
// that is a live block or a questions block stands where the message has it, drawn as
// that block or as its form only (both come from their own slots under the message,
// and are moved into place as they arrive). Until the answer comes, and when it fails,
// the text shows as it was typed.
import { call } from "../api";
import { el } from "../dom";
import { drawLigatures } from "../ligatures";
import { chipLinks, linkedText } from "../links/link_cards";
import { dressCode, dressLinks } from "../views/block_dress";
import { setGuardedHtml } from "../pictures";
import { giveCodeLines } from "../views/code_marks";
import type { MarkNumbers } from "../views/code_marks";
import { linkNumbers } from "./number_links";
import type { ConversationNumbers } from "./number_links";
import type { MessagePiece } from "../generated/records";

// The answers, by thread, message and text: a message is drawn again whenever anything
// it shows changes (a reference's place, a notice under it), and one whose text did not
// change is not asked for again.
const rendered = new Map<string, Promise<MessagePiece[]>>();
const keptAnswers = 500;

function renderedPieces(thread: string, message: string, body: string): Promise<MessagePiece[]> {
  const key = JSON.stringify([thread, message, body]);
  let answer = rendered.get(key);
  if (answer === undefined) {
    answer = call("message.render", { comment: thread, message }).then((a) => a.blocks);
    answer.catch(() => rendered.delete(key));
    rendered.set(key, answer);
    for (const old of rendered.keys()) {
      if (rendered.size <= keptAnswers) break;
      rendered.delete(old);
    }
  }
  return answer;
}

// Bare addresses in the text (outside links and code) become chips, as in a typed message.
function chipBareLinks(root: HTMLElement): void {
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  const texts: Text[] = [];
  for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
    if (node instanceof Text && /https?:\/\//.test(node.data) && node.parentElement?.closest("a, code, pre") === null) {
      texts.push(node);
    }
  }
  for (const text of texts) text.replaceWith(...linkedText(text.data));
}

// The renderer writes each item of a top-level list as a list of its own (a page
// comments on items one by one); a message shows them as the one list they are.
function joinLists(root: HTMLElement): void {
  for (const list of Array.from(root.querySelectorAll(":scope > ul, :scope > ol"))) {
    const before = list.previousElementSibling;
    if (before === null || before.tagName !== list.tagName) continue;
    before.append(...Array.from(list.children));
    list.remove();
  }
}

function fencePlace(piece: MessagePiece): HTMLElement {
  const questions = piece.lang?.toLowerCase() === "questions";
  const place = el("div", {
    class: questions ? "zc-fence zq-message-blocks" : "zc-fence",
    "data-fence": String(piece.fence ?? 0),
    "data-lang": piece.lang ?? "",
  });
  // What shows until the block is drawn, or when nothing draws it.
  place.append(el("pre", { class: "zc-block-source" }, piece.source ?? ""));
  return place;
}

// The message's code marks take the numbers the conversation gives them: one counter
// runs over all its code blocks, from the number of its first mark.
function drawPieces(pieces: MessagePiece[], marks: MarkNumbers): HTMLElement[] {
  const out: HTMLElement[] = [];
  // The pieces of Markdown between two fenced blocks, drawn as one.
  let run: MessagePiece[] = [];
  const flush = (): void => {
    if (run.length === 0) return;
    const node = el("div", { class: "zc-markdown" });
    for (const piece of run) {
      // The server's sanitized HTML, inserted as it came, its code blocks given their lines.
      const part = el("div");
      setGuardedHtml(part, (piece.html ?? "").trim());
      giveCodeLines(part, piece.code_lines);
      node.append(...Array.from(part.childNodes));
    }
    joinLists(node);
    dressLinks(node);
    chipLinks(node);
    chipBareLinks(node);
    dressCode(node, marks);
    out.push(node);
    run = [];
  };
  for (const piece of pieces) {
    if (piece.html != null) {
      run.push(piece);
      continue;
    }
    flush();
    out.push(fencePlace(piece));
  }
  flush();
  return out;
}

export interface MessageSlots {
  // The live blocks of the message, each `.zc-live-block[data-index]` once loaded.
  live: HTMLElement;
  // The forms of its questions blocks, in their order; none for a message with none.
  questions: HTMLElement | null;
}

// Moves each drawn block out of its slot into its place in the text.
function fillPlaces(text: HTMLElement, slots: MessageSlots): void {
  for (const place of text.querySelectorAll<HTMLElement>(".zc-fence:not(.zq-message-blocks)")) {
    const block = slots.live.querySelector<HTMLElement>(`:scope > [data-index="${place.dataset["fence"] ?? ""}"]`);
    if (block !== null) place.replaceChildren(block);
  }
  const forms = slots.questions === null ? [] : Array.from(slots.questions.children);
  const places = Array.from(text.querySelectorAll<HTMLElement>(".zc-fence.zq-message-blocks"));
  places.forEach((place, at) => {
    const form = forms[at];
    if (form !== undefined) place.replaceChildren(form);
  });
}

// The numbers a message's text writes: its first code mark's, and what each names in
// the conversation.
export interface MessageNumbers {
  firstMark: number;
  conversation: ConversationNumbers;
}

export function messageText(
  thread: string,
  message: { id: string; body: string },
  slots: MessageSlots,
  numbers?: MessageNumbers,
): HTMLElement {
  const text = el("div", { class: "zc-text", "data-card-place": JSON.stringify([thread, message.id]) }, ...linkedText(message.body));
  renderedPieces(thread, message.id, message.body).then(
    (pieces) => {
      text.replaceChildren(...drawPieces(pieces, { next: numbers?.firstMark ?? 1 }));
      if (numbers !== undefined) for (const part of text.querySelectorAll<HTMLElement>(".zc-markdown")) linkNumbers(part, numbers.conversation);
      text.dataset["rendered"] = "true";
      fillPlaces(text, slots);
      drawLigatures(text);
      // The slots fill when their own answers come, before or after this one.
      const observer = new MutationObserver(() => fillPlaces(text, slots));
      for (const slot of [slots.live, slots.questions]) if (slot !== null) observer.observe(slot, { childList: true });
    },
    () => undefined,
  );
  return text;
}
