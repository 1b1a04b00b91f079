// The tab bar of a session: one tab per open document. Closing a tab hides it here and
// shows the tab used most recently before it; next and previous wrap around. The
// closed tabs are remembered with the address each showed, the last closed first, so
// they can be reopened where they were.
import type { Document as DocumentRecord, SessionResult } from "../generated/records";
import { pathOf } from "../address";
import { el } from "../dom";

export class Tabs {
  private readonly closed = new Set<string>();
  private readonly recent: string[] = [];
  private readonly closedOrder: { document: string; address: string }[] = [];
  session: SessionResult | undefined;
  active: string | undefined;

  shown(): DocumentRecord[] {
    const documents = this.session?.documents ?? [];
    return documents.filter((document) => !document.closed && !this.closed.has(document.id));
  }

  activate(document: string): void {
    this.closed.delete(document);
    this.active = document;
    const at = this.recent.indexOf(document);
    if (at >= 0) this.recent.splice(at, 1);
    this.recent.push(document);
  }

  // The document this tab showed last among the session's, else the one the human
  // read last (the newest reading), else the first.
  opening(): string | undefined {
    const shown = this.shown();
    const ids = new Set(shown.map((document) => document.id));
    const remembered = [...this.recent].reverse().find((id) => ids.has(id));
    if (remembered !== undefined) return remembered;
    let latest: { id: string; at: number } | undefined;
    for (const document of shown) {
      const at = document.reading == null ? Number.NaN : Date.parse(document.reading.at);
      if (!Number.isNaN(at) && (latest === undefined || at > latest.at)) latest = { id: document.id, at };
    }
    return latest?.id ?? shown[0]?.id;
  }

  // The tab after (step 1) or before (step -1) the active one, wrapping around.
  neighbour(step: 1 | -1): string | undefined {
    const tabs = this.shown().map((document) => document.id);
    if (tabs.length === 0) return undefined;
    const at = this.active === undefined ? -1 : tabs.indexOf(this.active);
    const next = (at + step + tabs.length) % tabs.length;
    return tabs[at < 0 && step < 0 ? tabs.length - 1 : next];
  }

  // Closes the active tab; answers the tab to show next (undefined: none left), or
  // false when there was no active tab.
  // `address`: where the tab was, for reopening it there.
  closeActive(address?: string): string | undefined | false {
    if (this.active === undefined) return false;
    this.closed.add(this.active);
    this.closedOrder.push({ document: this.active, address: address ?? pathOf({ kind: "document", document: this.active }) });
    const gone = this.active;
    this.active = undefined;
    const left = new Set(this.shown().map((document) => document.id));
    for (let i = this.recent.length - 1; i >= 0; i -= 1) {
      const id = this.recent[i];
      if (id !== undefined && id !== gone && left.has(id)) return id;
    }
    return this.shown()[0]?.id;
  }

  // The tab closed last that its session still holds: the address to show it again
  // (its tab comes back at its place in the bar once it is shown), or undefined.
  reopen(): string | undefined {
    const open = new Set((this.session?.documents ?? []).filter((document) => !document.closed).map((document) => document.id));
    for (let last = this.closedOrder.pop(); last !== undefined; last = this.closedOrder.pop()) {
      if (open.has(last.document) && this.closed.has(last.document)) {
        this.closed.delete(last.document);
        return last.address;
      }
    }
    return undefined;
  }

  draw(): HTMLElement {
    const shown = this.shown();
    const labels = tabLabels(shown);
    const tabs = shown.map((document, at) => {
      const link = el(
        "a",
        {
          class: "tab",
          role: "tab",
          href: pathOf({ kind: "document", document: document.id }),
          "data-document": document.id,
          title: document.path,
        },
        labels[at] ?? document.title,
      );
      link.setAttribute("aria-selected", document.id === this.active ? "true" : "false");
      return link;
    });
    const name = this.session === undefined ? null : el("span", { class: "tab-session" }, this.session.title ?? this.session.name);
    return el("div", { class: "tab-bar", role: "tablist" }, name, ...tabs);
  }
}

// The strip `strip` shows only tabs that stand whole in it: the tab of the document shown
// always (its title cut short with an ellipsis where the strip is narrower than it, a
// phone's top bar), then the others in their order as long as each fits whole beside
// those; the rest are reached through the list of every tab (tabs_menu.ts). A tab
// half in the strip, scrolled or squeezed to a letter or two with no ellipsis, could
// not be read, and a press at its middle landed on what stood beside the strip.
// Looked at once the strip is laid out, as drawn and whenever its size changes: then
// its boxes are measured without a layout of their own, before the frame is painted.
let stripWatch: ResizeObserver | undefined;

declare global {
  interface Window {
    // Marks the tabs of the strip that stand out of it (index.html, which fits the
    // tabs the server drew by the same rule in the first frame).
    zenipFitTabs?: (strip: HTMLElement) => void;
    // What fits the served strip until the pages draw their own.
    zenipTabsWatch?: ResizeObserver;
  }
}

// Puts the tabs `row` (Tabs.draw) in the strip in place of those it shows, each tab that
// stood out of it standing out still: the strip is fitted again as it is laid out, and
// drawn anew with every tab in, it showed them all for that layout.
export function replaceTabs(strip: HTMLElement, row: HTMLElement): void {
  const out = new Set(Array.from(strip.querySelectorAll<HTMLElement>(".tab[data-out]"), (tab) => tab.dataset["document"]));
  for (const tab of row.querySelectorAll<HTMLElement>(".tab")) if (out.has(tab.dataset["document"])) tab.dataset["out"] = "";
  strip.replaceChildren(row);
}

export function keepShownTabInView(strip: HTMLElement): void {
  if (typeof ResizeObserver === "undefined") return;
  stripWatch?.disconnect();
  window.zenipTabsWatch?.disconnect();
  stripWatch = new ResizeObserver(() => window.zenipFitTabs?.(strip));
  stripWatch.observe(strip);
}

// The folders of a path from its end inwards: "/w/a/src" gives "src", "a", "w".
function foldersOf(path: string): string[] {
  return path.split(/[\\/]+/).filter((part) => part !== "").reverse();
}

// Each tab's label: its title, and where two tabs share a title, as many parent folders
// of their paths as tell them apart ("Src · a", "Src · b"), as editors name files of one
// name.
export function tabLabels(documents: Pick<DocumentRecord, "title" | "path">[]): string[] {
  return documents.map((document) => {
    const alike = documents.filter((other) => other !== document && other.title === document.title);
    if (alike.length === 0) return document.title;
    const mine = foldersOf(document.path);
    const theirs = alike.map((other) => foldersOf(other.path));
    // The path's own last part is what gave the title; its parents tell the tabs apart.
    for (let depth = 1; depth < mine.length; depth += 1) {
      const parents = mine.slice(1, depth + 1);
      const differs = theirs.every((other) => other.slice(1, depth + 1).join("/") !== parents.join("/"));
      if (differs) return `${document.title} · ${parents.reverse().join("/")}`;
    }
    return `${document.title} · ${document.path}`;
  });
}
