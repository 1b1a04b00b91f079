// What the server did with the human's edits when a file changed under them, said above
// the page until the human dismisses it: an agent's write from an older version got the
// human's edits put back (and where both changed the same lines, the agent's stayed), a
// save met the agent's lines, or a file that a checkout or a switch of branch changed
// kept none of zenip's earlier writes, with the lines that were not put back and why.
import { button } from "../controls";
import { el } from "../dom";
import { on } from "../events";
import type { EventPayload_EditConflict } from "../generated/records";
import "./edit_notices.css";

// The event's own keys as the server's record writes them.
export type EditConflictEvent = EventPayload_EditConflict;

interface Said {
  headline: string;
  ours: string;
  theirs: string;
}

function target(event: EditConflictEvent): string {
  if (event.page != null) return `the page ${event.page}`;
  if (event.diagram != null) return `the diagram ${event.diagram}`;
  return "the file";
}

// The notice's words for the event; `ours` and `theirs` name the two sides of each place.
export function editNoticeText(event: EditConflictEvent): Said {
  const what = `${target(event)} (${event.path})`;
  if (event.not_merged_back != null) {
    return {
      headline: `${what.charAt(0).toUpperCase()}${what.slice(1)} changed on disk, and ${event.not_merged_back}.`,
      ours: "zenip's earlier write, not put back: ",
      theirs: "In the file: ",
    };
  }
  const older = `An agent wrote ${what} from a version older than your edits.`;
  if (event.agent_kept === true) {
    const fitted = event.restored ? "zenip put back those of your edits that fit into its version." : "None of your edits fit into its version.";
    return {
      headline: `${older} ${fitted} Where it rewrote lines you had edited, its text stays.`,
      ours: "Yours, not in the file: ",
      theirs: "The agent's, kept: ",
    };
  }
  if (event.restored) return { headline: `${older} zenip put your edits back into it.`, ours: "Yours: ", theirs: "The agent's: " };
  return {
    headline: `Your edit of ${what} met the agent's changes to the same lines: yours are in the file.`,
    ours: "Yours, kept: ",
    theirs: "The agent's, replaced: ",
  };
}

function noticeNode(event: EditConflictEvent, seq: string): HTMLElement {
  const said = editNoticeText(event);
  const places = el(
    "ul",
    { class: "edit-notice-places" },
    ...event.conflicts.map((conflict) =>
      el(
        "li",
        { class: "edit-notice-place" },
        el("div", { class: "edit-notice-ours" }, el("span", { class: "edit-notice-side" }, said.ours), el("pre", {}, conflict.ours)),
        el("div", { class: "edit-notice-theirs" }, el("span", { class: "edit-notice-side" }, said.theirs), el("pre", {}, conflict.theirs)),
      ),
    ),
  );
  const kind = event.not_merged_back != null ? "not-merged-back" : event.agent_kept === true ? "agent-kept" : event.restored ? "restored" : "clash";
  const dismiss = button("Dismiss", { class: "edit-notice-dismiss" }, "quiet");
  const node = el(
    "section",
    { class: "edit-notice", "data-kind": kind, "data-seq": seq, ...(event.page == null ? {} : { "data-page": event.page }) },
    el("div", { class: "edit-notice-head" }, el("p", { class: "edit-notice-text" }, said.headline), dismiss),
    ...(event.conflicts.length > 0 ? [places] : []),
  );
  dismiss.addEventListener("click", () => {
    const strip = node.parentElement;
    node.remove();
    if (strip !== null && strip.childElementCount === 0) strip.hidden = true;
  });
  return node;
}

// The newest notices stay; older ones give way so the strip never hides the page.
const kept = 6;

// The strip of notices above the page, following the "edit_conflict" events.
export function startEditNotices(before: HTMLElement): void {
  const strip = el("div", { id: "edit-notices", class: "edit-notices", role: "status", hidden: "" });
  before.before(strip);
  on("edit_conflict", (event) => {
    const seq = String(event.seq);
    if (strip.querySelector(`[data-seq="${CSS.escape(seq)}"]`) !== null) return;
    strip.append(noticeNode(event, seq));
    while (strip.childElementCount > kept) strip.firstElementChild?.remove();
    strip.hidden = false;
  });
}
