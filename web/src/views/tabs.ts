// The tab bar of a session: one tab per open document. Closing a tab hides it here and
// shows the tab used most recently before it; next and previous wrap around.
import type { DocumentRecord, SessionRecord } from "../api";
import { pathOf } from "../address";
import { el } from "../dom";

export class Tabs {
  private readonly closed = new Set<string>();
  private readonly recent: string[] = [];
  session: SessionRecord | undefined;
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
  closeActive(): string | undefined | false {
    if (this.active === undefined) return false;
    this.closed.add(this.active);
    const gone = this.active;
    this.active = undefined;
    const left = new Set(this.shown().map((document) => document.id));
    for (let i = this.recent.length - 1; i >= 0; i -= 1) {
      const id = this.recent[i];
      if (id !== undefined && id !== gone && left.has(id)) return id;
    }
    return this.shown()[0]?.id;
  }

  draw(): HTMLElement {
    const tabs = this.shown().map((document) => {
      const link = el(
        "a",
        { class: "tab", role: "tab", href: pathOf({ kind: "document", document: document.id }), "data-document": document.id },
        document.title,
      );
      link.setAttribute("aria-selected", document.id === this.active ? "true" : "false");
      return link;
    });
    const name = this.session === undefined ? null : el("span", { class: "tab-session" }, this.session.name);
    return el("div", { class: "tab-bar", role: "tablist" }, name, ...tabs);
  }
}
