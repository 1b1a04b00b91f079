// The places a message refers to, under its text: one chip per number `[n]`, named by
// the page's title and what in it the place is (its words, a block, a diagram's node or
// arrow), going to that place when pressed; a file opens in the peek beside the
// conversation.
import { el } from "../dom";
import { peekPanel } from "../peek/panel";
import type { Message, PageTitle, Reference } from "./threads";

export interface ReferenceActions {
  pages(): readonly PageTitle[];
  // Shows the place: the block, or the block that draws the diagram, of a page.
  showPlace(page: string, block: string | undefined, diagram: string | undefined): void;
}

function what(ref: Reference): string {
  const anchor = ref.anchor;
  if (anchor.quote !== undefined && anchor.quote !== "") return `“${anchor.quote}”`;
  if (anchor.type === "node") return `node ${anchor.key ?? ""}`;
  if (anchor.type === "edge") return `arrow ${anchor.from ?? ""} → ${anchor.to ?? ""}`;
  if (anchor.type === "block") return (anchor.regions ?? []).length > 0 ? "a place in the picture" : "a block";
  return "";
}

function fileChip(ref: Reference): HTMLElement | null {
  const file = ref.file;
  if (file === undefined) return null;
  const anchor = ref.anchor as { start_line?: unknown };
  const line = typeof anchor.start_line === "number" && anchor.start_line > 0 ? anchor.start_line : undefined;
  const name = file.path.slice(file.path.lastIndexOf("/") + 1);
  const chip = el("button", { type: "button", class: "ui-button zc-file-ref", "data-path": file.path, "data-n": String(ref.n) },
    line === undefined ? name : `${name}:${line}`);
  chip.addEventListener("click", () => void peekPanel().openFile(file.root, file.path, line));
  return chip;
}

function placeChip(refs: Reference[], actions: ReferenceActions): HTMLElement {
  const first = refs[0] as Reference;
  const page = first.page ?? "";
  const title = actions.pages().find((entry) => entry.id === page)?.title ?? page;
  const parts = [...new Set(refs.map(what).filter((text) => text !== ""))];
  const label = [title, ...parts].join(" · ");
  const chip = el(
    "button",
    { type: "button", class: "ui-button ui-quiet zc-ref", "data-n": String(first.n), "data-page": page },
    el("span", { class: "zc-ref-n" }, `[${first.n}]`),
    " ",
    label,
  );
  chip.addEventListener("click", () => actions.showPlace(page, first.anchor.block, first.diagram));
  return chip;
}

export function referenceChips(message: Message, actions: ReferenceActions): HTMLElement | null {
  const refs = message.refs ?? [];
  if (refs.length === 0) return null;
  const chips: HTMLElement[] = [];
  const byNumber = new Map<number, Reference[]>();
  for (const ref of refs) {
    if (ref.file !== undefined) {
      const chip = fileChip(ref);
      if (chip !== null) chips.push(chip);
    } else if (ref.page !== undefined) {
      byNumber.set(ref.n, [...(byNumber.get(ref.n) ?? []), ref]);
    }
  }
  for (const group of byNumber.values()) chips.push(placeChip(group, actions));
  return chips.length === 0 ? null : el("div", { class: "zc-refs" }, ...chips);
}
