// What each agent says it works on, shown beside the page it names in the book's
// navigation: a dot in the agent's colour and its name, the note as the title; and on
// the page it names, a line at its top with the agent and the note. The navigation and
// the page are drawn again as the book changes, so the marks follow them.
import { el } from "../dom";
import "./activity_marks.css";

export interface ActivityMark {
  document: string;
  page: string;
  agent: string;
  color: string;
  note: string;
}

// The document of the page shown, from its address ("/d/<document>/p/<page>").
function shownDocument(): string | undefined {
  const found = /^\/d\/([^/]+)\/p\//.exec(window.location.pathname);
  return found === null ? undefined : decodeURIComponent(found[1] ?? "");
}

function pageLine(mark: ActivityMark): void {
  if (shownDocument() !== mark.document) return;
  const content = document.querySelector(`#page[data-page="${CSS.escape(mark.page)}"] .page-content`);
  if (content === null) return;
  const dot = el("span", { class: "nav-activity-dot", "aria-hidden": "true" });
  dot.style.backgroundColor = mark.color;
  const line = el("p", { class: "page-activity", role: "status", "data-agent": mark.agent }, dot, el("strong", {}, mark.agent), " is working on this page: ", mark.note);
  const title = content.querySelector(":scope > .block-heading");
  if (title === null) content.prepend(line);
  else title.after(line);
}

export class ActivityMarks {
  private marks: ActivityMark[] = [];
  private readonly observer = new MutationObserver(() => this.apply());

  // `changed` hears each new set of marks (the views show which agents are on a page).
  constructor(private readonly changed: (marks: ActivityMark[]) => void) {
    this.observer.observe(document.body, { childList: true, subtree: true });
  }

  set(marks: ActivityMark[]): void {
    this.marks = marks;
    this.apply();
    this.changed(marks);
  }

  private apply(): void {
    this.observer.disconnect();
    for (const old of document.querySelectorAll(".nav-activity, .page-activity")) old.remove();
    for (const mark of this.marks) pageLine(mark);
    for (const mark of this.marks) {
      const link = document.querySelector(`a.nav-page[data-page="${CSS.escape(mark.page)}"]`);
      if (link === null) continue;
      const dot = el("span", { class: "nav-activity-dot", "aria-hidden": "true" });
      dot.style.backgroundColor = mark.color;
      link.after(
        el(
          "span",
          { class: "nav-activity", title: `${mark.agent}: ${mark.note}`, "data-agent": mark.agent },
          dot,
          el("span", { class: "nav-activity-name" }, mark.agent),
          el("span", { class: "nav-activity-note" }, mark.note),
        ),
      );
    }
    this.observer.observe(document.body, { childList: true, subtree: true });
  }
}
