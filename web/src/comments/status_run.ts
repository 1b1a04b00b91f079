// The first progress run of a conversation in its status line, while its status is about
// runs (`runs`): of the session's runs that belong to the thread and are running, the one
// started first, drawn and followed live as a page's progress block draws it. The status
// is worked out again when the run ends, and the line then says what came next.
import { call } from "../api";
import { isOneOf, progressEventKinds } from "../event_kinds";
import type { ServerEvent } from "../events";
import type { Statuses } from "./statuses";
import { el } from "../dom";
import { documentSession, mountProgressBlocks } from "../views/progress_block";
import type { ProgressRun } from "../views/progress_block";

async function firstRun(document: string, thread: string): Promise<ProgressRun | undefined> {
  const session = await documentSession(document);
  const answer = await call("progress.show", session !== undefined ? { session } : {});
  const running = answer.runs.filter((run) => run.thread === thread && run.state === "running");
  // A stable sort: runs started at one instant keep the session's order.
  running.sort((a, b) => Date.parse(a.started_at) - Date.parse(b.started_at));
  return running[0];
}

export function statusRun(document: string, thread: string): HTMLElement {
  const slot = el("div", { class: "zc-status-run" });
  void firstRun(document, thread).then(
    (run) => {
      if (run === undefined) return;
      const entry = run.agent !== undefined ? `${run.agent}/${run.id}` : run.id;
      slot.append(el("div", { class: "block block-progress", "data-progress": `id: ${entry}` }));
      mountProgressBlocks(slot, document);
    },
    () => undefined,
  );
  return slot;
}

// The state each run was last heard in, by its agent, name and thread.
const heardRuns = new Map<string, string>();

// Whether a run's event tells of a run that begins or ends in one of the threads: its
// status is asked again then, before the server's next look at the statuses comes round.
// Each run counts once a state, not at every report.
export function runMovesStatus(event: ServerEvent, statuses: Statuses | undefined, threads: ReadonlyMap<string, unknown>): boolean {
  if (statuses === undefined || !isOneOf(event, progressEventKinds)) return false;
  const run = event.run;
  if (run.thread == null || !threads.has(run.thread)) return false;
  const key = `${run.agent ?? ""}/${run.id}@${run.thread}`;
  if (heardRuns.get(key) === run.state) return false;
  heardRuns.set(key, run.state);
  return true;
}
