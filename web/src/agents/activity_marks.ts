// What each agent says it works on, shown beside the page it names in the book's
// navigation: a dot in the agent's colour and its name, the note as the title. The
// navigation is drawn again as the book changes, so the marks follow its links.
import { el } from "../dom";

export interface ActivityMark {
  document: string;
  page: string;
  agent: string;
  color: string;
  note: string;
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
    for (const old of document.querySelectorAll(".nav-activity")) old.remove();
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
          mark.agent,
        ),
      );
    }
    this.observer.observe(document.body, { childList: true, subtree: true });
  }
}
