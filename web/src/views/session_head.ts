// Above a session's documents: its brief (one or two sentences telling the human what
// to look at), and the session's own steps: "Brief…" and "Title…" change them
// (`session.brief`, `session.title`; an empty text clears either, and a tab without a
// title follows its document), "Start an agent…" offers the form that starts one in the
// session, "Close session" closes it with its documents after
// asking (`session.close`). The session's record comes back through the channel.
import { call } from "../api";
import type { SessionResult } from "../generated/records";
import { el } from "../dom";
import { attempt, confirmStep } from "./page_steps";
import { askText } from "./step_dialogs";
import "./session_head.css";

export function briefOf(session: SessionResult): HTMLElement | null {
  return session.brief === undefined || session.brief === "" ? null : el("p", { class: "session-brief" }, session.brief);
}

function stepButton(label: string, name: string, act: () => void): HTMLButtonElement {
  const button = el("button", { type: "button", class: "ui-button ui-quiet session-step", "data-step": name }, label);
  button.addEventListener("click", act);
  return button;
}

async function askAndSet(session: SessionResult, field: "brief" | "title"): Promise<void> {
  const brief = field === "brief";
  const typed = await askText({
    text: brief ? `What should one look at in ${session.name}? One or two sentences; none clears the brief.` : `The title of ${session.name}'s tab; none lets the tab follow its document.`,
    value: (brief ? session.brief : session.title) ?? "",
    action: "Save",
    label: brief ? "The session's brief" : "The session's title",
    kind: brief ? "session-brief-dialog" : "session-title-dialog",
    select: true,
  });
  if (typed === undefined) return;
  const text = typed.trim();
  await attempt(() => call(`session.${field}`, { target: session.id, ...(text === "" ? {} : { [field]: text }) }));
}

// What stands in the session's head: its brief and its steps. `closed`: what the page
// does once the session is closed (it shows no document then).
export function sessionHeadParts(session: SessionResult, closed: () => void, startAgent: () => void): HTMLElement[] {
  const close = async (): Promise<void> => {
    if (!(await confirmStep(`Close the session ${session.name}? Its documents close with it.`, "Close session"))) return;
    if ((await attempt(() => call("session.close", { target: session.id }))) !== undefined) closed();
  };
  const steps = el(
    "div",
    { class: "session-steps" },
    stepButton("Brief…", "brief", () => void askAndSet(session, "brief")),
    stepButton("Title…", "title", () => void askAndSet(session, "title")),
    stepButton("Start an agent…", "start-agent", startAgent),
    stepButton("Close session", "close", () => void close()),
  );
  const brief = briefOf(session);
  return brief === null ? [steps] : [brief, steps];
}
