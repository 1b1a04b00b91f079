// The places a message refers to, under its text: one chip per number `[n]`, named by
// the page's title and what in it the place is (its words, a block, a diagram's node or
// arrow), going to that place when pressed; a file opens in the peek beside the
// conversation, a message of a conversation is brought into view, a moment of a
// recording plays from there. Lines asked for as an excerpt show as the lines themselves
// instead of a chip.
import { changedWords } from "./changed_places";
import { momentText } from "./media_moments";
import type { Moment } from "./media_moments";
import { el } from "../dom";
import { peekPanel } from "../peek/panel";
import { excerptLines, isExcerpt } from "./excerpt_lines";
import { quoteOf, regionsOf, type Message, type PageTitle, type Reference } from "./threads";

export interface ReferenceActions {
  pages(): readonly PageTitle[];
  // Shows the place: the block, or the block that draws the diagram, of a page.
  showPlace(page: string, block: string | undefined, diagram: string | undefined): void;
  // Shows a message of a conversation: its first message, or the reply named.
  showMessage(comment: string, reply: string | undefined): void;
  // Plays a page's recording from a moment.
  playMoment(moment: Moment): void;
  // Whether the block the reference points at changed since the reference was made.
  placeChanged(ref: Reference): boolean;
}

function what(ref: Reference): string {
  const anchor = ref.anchor;
  const quote = quoteOf(anchor);
  if (quote !== undefined && quote !== "") return `“${quote}”`;
  if (anchor.type === "node") return `node ${anchor.key}`;
  if (anchor.type === "edge") return `arrow ${anchor.from} → ${anchor.to}`;
  if (anchor.type === "block" && anchor.time != null) return `the moment ${momentText(anchor.time.start)}`;
  if (anchor.type === "block") return regionsOf(anchor).length > 0 ? "a place in the picture" : "a block";
  return "";
}

// The commit whose version of the file the place names; none: the working tree.
function fileCommit(ref: Reference): string | undefined {
  return ref.anchor.type === "source" ? (ref.anchor.commit ?? undefined) : undefined;
}

function fileLine(ref: Reference): number | undefined {
  const line = ref.anchor.type === "source" ? ref.anchor.start_line : undefined;
  return line !== undefined && line > 0 ? line : undefined;
}

// The last line of the place, when it is a range of lines.
function fileLastLine(ref: Reference): number | undefined {
  const first = fileLine(ref);
  const last = ref.anchor.type === "source" ? ref.anchor.end_line : undefined;
  return first !== undefined && last !== undefined && last > first ? last : undefined;
}

// Goes to the place of one number's references, as its chip does. `thread`: the
// conversation the message belongs to, which a peek opened from it remembers.
export function showReference(refs: readonly Reference[], actions: ReferenceActions, thread?: string): void {
  const first = refs[0];
  if (first === undefined) return;
  if (first.file != null) {
    void peekPanel().openFile(first.file.root, first.file.path, { line: fileLine(first), lastLine: fileLastLine(first), at: fileCommit(first), comment: thread });
  } else if (first.anchor.type === "message") {
    actions.showMessage(first.anchor.comment, first.anchor.reply ?? undefined);
  } else if (first.page != null && first.anchor.type === "block" && first.anchor.time != null) {
    actions.playMoment({ page: first.page, block: first.anchor.block, start: first.anchor.time.start });
  } else if (first.page != null) {
    actions.showPlace(first.page, first.anchor.type === "block" ? first.anchor.block : undefined, first.diagram ?? undefined);
  }
}

function fileChip(ref: Reference, actions: ReferenceActions): HTMLElement | null {
  const file = ref.file;
  if (file == null) return null;
  const line = fileLine(ref);
  const last = fileLastLine(ref);
  const name = file.path.slice(file.path.lastIndexOf("/") + 1);
  const lines = line === undefined ? "" : last === undefined ? `:${line}` : `:${line}–${last}`;
  const chip = el("button", { type: "button", class: "ui-button zc-file-ref", "data-path": file.path, "data-n": String(ref.n) }, `${name}${lines}`);
  chip.addEventListener("click", () => showReference([ref], actions, chip.closest<HTMLElement>(".zc-thread[data-thread]")?.dataset["thread"]));
  return chip;
}

function labelOf(refs: Reference[], actions: ReferenceActions): string {
  const first = refs[0] as Reference;
  const parts = [...new Set(refs.map(what).filter((text) => text !== ""))];
  if (first.anchor.type === "message") return [`Message by ${first.anchor.by ?? "someone"}`, ...parts].join(" · ");
  const page = first.page ?? "";
  const title = actions.pages().find((entry) => entry.id === page)?.title ?? page;
  const changed = refs.some((ref) => actions.placeChanged(ref)) ? [changedWords] : [];
  return [title, ...parts, ...changed].join(" · ");
}

function placeChip(refs: Reference[], actions: ReferenceActions): HTMLElement {
  const first = refs[0] as Reference;
  const chip = el(
    "button",
    { type: "button", class: "ui-button ui-quiet zc-ref", "data-n": String(first.n), "data-page": first.page ?? "" },
    el("span", { class: "zc-ref-n" }, `[${first.n}]`),
    " ",
    labelOf(refs, actions),
  );
  if (refs.some((ref) => actions.placeChanged(ref))) chip.classList.add("zc-ref-changed");
  chip.addEventListener("click", () => showReference(refs, actions));
  return chip;
}

// A message's references by their number, in the order they first stand.
export function referencesByNumber(refs: readonly Reference[]): Map<number, Reference[]> {
  const byNumber = new Map<number, Reference[]>();
  for (const ref of refs) byNumber.set(ref.n, [...(byNumber.get(ref.n) ?? []), ref]);
  return byNumber;
}

export function referenceChips(message: Message, actions: ReferenceActions): HTMLElement | null {
  const refs = (message.refs ?? []).filter((ref) => !isExcerpt(ref));
  if (refs.length === 0) return null;
  const chips: HTMLElement[] = [];
  const places = referencesByNumber(refs.filter((ref) => ref.file == null && (ref.page != null || ref.anchor.type === "message")));
  for (const ref of refs) {
    if (ref.file == null) continue;
    const chip = fileChip(ref, actions);
    if (chip !== null) chips.push(chip);
  }
  for (const group of places.values()) chips.push(placeChip(group, actions));
  return chips.length === 0 ? null : el("div", { class: "zc-refs" }, ...chips);
}

// The lines a message shows as excerpts, each with the number its text gives it.
export function referenceExcerpts(message: Message): HTMLElement | null {
  const excerpts = (message.refs ?? []).filter(isExcerpt).map(excerptLines);
  return excerpts.length === 0 ? null : el("div", { class: "zc-excerpts" }, ...excerpts);
}
