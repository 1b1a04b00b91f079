// The first progress run of a conversation in its status line, while its status is about
// runs (`runs`): of the session's runs that belong to the thread and are running, the one
// started first, drawn and followed live as a page's progress block draws it. The status
// is worked out again when the run ends, and the line then says what came next.
import { call } from "../api";
import { el } from "../dom";
import { documentSession, mountProgressBlocks } from "../views/progress_block";
import type { ProgressRun } from "../views/progress_block";

async function firstRun(document: string, thread: string): Promise<ProgressRun | undefined> {
  const session = await documentSession(document);
  const answer = await call<{ runs: ProgressRun[] }>("progress.show", session !== undefined ? { session } : {});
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
