// The start page: the sessions with their documents, the one with the newest activity
// first.
import type { Document as DocumentRecord, SessionResult } from "../generated/records";
import { pathOf } from "../address";
import { el } from "../dom";
import { countsSummary } from "../comments/statuses";
import { briefOf } from "./session_head";
import { localTime } from "../dates";

export function lastActivity(session: SessionResult): string {
  let newest = session.updated_at;
  for (const document of session.documents) if (document.updated_at > newest) newest = document.updated_at;
  return newest;
}

const newestFirst = (a: string, b: string): number => (a < b ? 1 : a > b ? -1 : 0);

// Equal activity (documents are often stamped together) falls back to the session's own
// stamp, then to its start.
export function byNewestActivity(sessions: SessionResult[]): SessionResult[] {
  return sessions
    .filter((session) => !session.closed)
    .map((session) => ({ session, at: lastActivity(session) }))
    .sort(
      (a, b) =>
        newestFirst(a.at, b.at) ||
        newestFirst(a.session.updated_at, b.session.updated_at) ||
        newestFirst(a.session.created_at, b.session.created_at),
    )
    .map((entry) => entry.session);
}

const when = localTime;

function documentItem(document: DocumentRecord): HTMLElement {
  const kind = document.format === "book" ? "book" : (document.kind ?? document.format);
  return el(
    "li",
    { class: "home-document" },
    el("a", { href: pathOf({ kind: "document", document: document.id }), "data-document": document.id }, document.title),
    el("span", { class: "home-kind" }, kind),
    el("span", { class: "home-path" }, document.path),
  );
}

// How the session's threads stand: "2 need you · 1 quiet"; nothing while none waits.
function groupsLine(session: SessionResult): HTMLElement[] {
  const summary = countsSummary(session.status_groups ?? {});
  if (summary === "") return [];
  const needs = (session.status_groups?.["needs"] ?? 0) > 0;
  return [el("p", { class: needs ? "home-groups zc-needs" : "home-groups" }, summary)];
}

// The start page: what zenip is and the ways to begin (`start`), beside the sessions
// open now; with none yet, what to do first.
export function drawHome(sessions: SessionResult[], start?: HTMLElement): HTMLElement {
  const shown = byNewestActivity(sessions);
  const list = el("section", { class: "home-sessions", "aria-labelledby": "home-sessions-title" }, el("h2", { id: "home-sessions-title" }, "Sessions"));
  const main = el(
    "main",
    { class: "home", id: "home" },
    el(
      "header",
      { class: "home-intro" },
      el("h1", {}, "zenip"),
      el("p", { class: "home-lead" }, "Read the markdown pages you and your agents write as a book, talk about them line by line, and review the work."),
      el("a", { class: "home-settings", href: pathOf({ kind: "settings" }) }, "Settings"),
    ),
    el("div", { class: "home-columns" }, start ?? null, list),
  );
  if (shown.length === 0) {
    list.append(
      el(
        "div",
        { class: "home-empty" },
        el("p", { class: "home-empty-title" }, "No session yet"),
        el("p", {}, "Create a document or open a folder to begin, or take the tour to see zenip at work."),
        el("p", { class: "home-empty-agent" }, "An agent opens one with ", el("code", {}, "zenip open <folder> --session <name>"), "."),
      ),
    );
    return main;
  }
  const cards = shown.map((session) =>
    el(
      "section",
      { class: "home-session", "data-session": session.id },
      el(
        "h2",
        {},
        el("a", { href: pathOf({ kind: "session", session: session.id }) }, session.name),
        el("span", { class: "home-when" }, when(lastActivity(session))),
      ),
      el("p", { class: "home-path" }, session.cwd),
      ...groupsLine(session),
      briefOf(session),
      el("ul", { class: "home-documents" }, ...session.documents.filter((d) => !d.closed).map(documentItem)),
    ),
  );
  list.append(...cards);
  return main;
}
