// The live `progress` block: a fenced block naming runs (`id: e2e`, or `ids: [a, b]`,
// an entry "agent/e2e" for another agent's run) becomes one panel per run with its
// state, a bar per step with the command line it runs, the current test, the elapsed
// time against the last run's, the failures with their excerpts and the newest lines.
// The panels follow the server's `progress_updated` and `progress_ended` events; "show
// log" pages through the run's log, and the human may stop a running run.
import { call, listSessions } from "../api";
import { append, el } from "../dom";
import { progressEventKinds } from "../event_kinds";
import { on } from "../events";
import { attempt, confirmStep } from "./page_steps";
import { LogReader } from "./progress_log";
import type { ProgressRun, ProgressStep } from "../generated/records";
export type { ProgressRun } from "../generated/records";

// The run entries of a block's text: `id` when given, else the items of `ids`.
export function runEntries(text: string): string[] {
  const value = (key: string): string | undefined => {
    for (const line of text.split("\n")) {
      const colon = line.indexOf(":");
      if (colon < 0 || line.slice(0, colon).trim() !== key) continue;
      const found = line.slice(colon + 1).trim();
      if (found !== "") return found;
    }
    return undefined;
  };
  const unquote = (item: string): string => item.trim().replace(/^["']|["']$/g, "");
  const id = value("id");
  if (id !== undefined) return [unquote(id)];
  const ids = value("ids");
  if (ids === undefined) return [];
  return ids
    .replace(/^\[|\]$/g, "")
    .split(",")
    .map(unquote)
    .filter((item) => item !== "");
}

function names(entry: string, run: ProgressRun): boolean {
  const slash = entry.indexOf("/");
  if (slash > 0) return run.agent === entry.slice(0, slash) && run.id === entry.slice(slash + 1);
  return run.id === entry;
}

// An RFC 3339 time as nanoseconds since the epoch, fraction digits and all (the server
// writes nine at most), so two reports within one millisecond still compare.
function instant(text: string): bigint {
  const match = /^(.*?)(?:\.(\d+))?(Z|[+-]\d\d:\d\d)$/.exec(text);
  if (match === null) return 0n;
  const wholeMs = Date.parse(`${match[1] ?? ""}${match[3] ?? ""}`);
  if (Number.isNaN(wholeMs)) return 0n;
  const fraction = (match[2] ?? "").padEnd(9, "0").slice(0, 9);
  return BigInt(wholeMs) * 1_000_000n + BigInt(fraction);
}

// Whether `incoming` is an earlier record than `shown` of the same run: the run as it
// was before (its last report older), or a run of that name started before.
function isOlderRun(incoming: ProgressRun, shown: ProgressRun): boolean {
  const started = instant(incoming.started_at) - instant(shown.started_at);
  if (started !== 0n) return started < 0n;
  return instant(incoming.updated_at) < instant(shown.updated_at);
}

function shownState(run: ProgressRun): string {
  return run.state === "running" && run.reconnecting != null ? "reconnecting" : run.state;
}

function seconds(from: string, to: string | undefined): number {
  const end = to === undefined ? Date.now() : Date.parse(to);
  return Math.max(0, Math.floor((end - Date.parse(from)) / 1000));
}

function duration(secs: number): string {
  return secs >= 60 ? `${Math.floor(secs / 60)}m ${secs % 60}s` : `${secs}s`;
}

// A line the runner writes for the run itself ("::progress 5/30 Step 5", "::fail what"):
// the block shows what it says, as the count, the current step and the failures, not
// the line.
function runnerDirective(text: string): boolean {
  const trimmed = text.trim();
  return trimmed.startsWith("::progress ") || trimmed.startsWith("::fail ");
}

function stepNode(step: ProgressStep): HTMLElement {
  const passed = step.passed ?? 0;
  const failed = step.failed ?? 0;
  const skipped = step.skipped ?? 0;
  // Until the step knows its total, the count of its last run stands as an approximate one.
  const of = step.total ?? step.expected;
  const meter = el("progress", { max: String(of ?? 0), value: String(passed + failed + skipped) });
  const total = step.total != null ? ` of ${step.total}` : step.expected != null ? ` of about ${step.expected}` : "";
  const counts = `${passed} passed, ${failed} failed, ${skipped} skipped${total}`;
  // The command line the step runs, unless the step is already named by it.
  const command = step.command != null && step.command !== step.title ? el("code", { class: "progress-command" }, step.command) : null;
  return el(
    "div",
    { class: "progress-step", "data-state": step.state },
    el("span", { class: "progress-step-title" }, step.title),
    command,
    of != null ? meter : null,
    el("span", { class: "progress-counts" }, counts),
    step.current != null ? el("span", { class: "progress-current" }, step.current) : null,
  );
}

class RunPanel {
  readonly node = el("section", { class: "progress-run" });
  private run: ProgressRun | undefined;
  private log: LogReader | undefined;

  constructor(
    readonly entry: string,
    private readonly documentId: string,
  ) {
    this.node.dataset["run"] = entry;
    this.draw();
  }

  show(run: ProgressRun): void {
    // `progress.show` and the events come side by side: an older record of the run
    // shown (an answer asked before its last event) never replaces a newer one.
    if (this.run !== undefined && isOlderRun(run, this.run)) return;
    // An ended run's event comes without its lines: keep the ones shown.
    this.run = run.lines === undefined && this.run?.lines !== undefined ? { ...run, lines: this.run.lines } : run;
    this.draw();
    void this.log?.follow();
  }

  private draw(): void {
    const run = this.run;
    if (run === undefined) {
      this.node.replaceChildren(el("div", { class: "progress-empty" }, `No run \`${this.entry}\` yet`));
      return;
    }
    const state = shownState(run);
    this.node.dataset["state"] = state;
    const elapsed = duration(seconds(run.started_at, run.ended_at ?? undefined));
    const timing = run.expected_secs != null ? `${elapsed} of about ${duration(run.expected_secs)}` : elapsed;
    const header = el(
      "header",
      { class: "progress-header" },
      el("span", { class: "progress-title" }, run.title),
      el("span", { class: "progress-state", "data-state": state }, state),
      el("span", { class: "progress-elapsed" }, timing),
    );
    if (run.state === "running" && run.stop == null) header.append(this.stopButton(run));
    if (run.log != null) header.append(this.logButton());
    const failures = (run.failures ?? []).map((failure) =>
      el(
        "details",
        { class: "progress-failure" },
        el("summary", {}, failure.file != null ? `${failure.name} (${failure.file})` : failure.name),
        failure.excerpt !== undefined ? el("pre", {}, failure.excerpt) : null,
        failure.line != null && failure.line > 0 && run.log != null
          ? this.aroundButton(failure.line)
          : null,
      ),
    );
    const lines = (run.lines ?? [])
      .filter((line) => !runnerDirective(line.text))
      .slice(-8)
      .map((line) => el("div", { class: "progress-line", "data-tone": line.tone ?? "note" }, line.text));
    const redraw = (): void => {
      this.node.replaceChildren();
      append(
        this.node,
        header,
        run.message != null ? el("div", { class: "progress-message" }, run.message) : null,
        ...run.steps.map(stepNode),
        failures.length > 0 ? el("div", { class: "progress-failures" }, ...failures) : null,
        lines.length > 0 ? el("div", { class: "progress-lines" }, ...lines) : null,
        this.log?.node,
      );
    };
    if (this.log === undefined) redraw();
    else this.log.keepingPlace(redraw);
  }

  private stopButton(run: ProgressRun): HTMLElement {
    const button = el("button", { type: "button", class: "ui-button progress-stop" }, "Stop");
    button.addEventListener("click", () => {
      void confirmStep(`Stop the run ${run.title}?`, "Stop").then(async (yes) => {
        if (!yes) return;
        // The run shown, by its owner and name: the block may name it without its agent.
        const id = run.agent != null ? `${run.agent}/${run.id}` : run.id;
        const answer = await attempt(() => call("progress.stop", { document: this.documentId, id }));
        if (answer !== undefined) this.show(answer.run);
      });
    });
    return button;
  }

  private logButton(): HTMLElement {
    const button = el("button", { type: "button", class: "ui-button progress-show-log" }, "Show log");
    button.addEventListener("click", () => void this.openLog({}));
    return button;
  }

  private aroundButton(line: number): HTMLElement {
    const button = el("button", { type: "button", class: "ui-button progress-show-log" }, `Show log at line ${line}`);
    button.addEventListener("click", () => void this.openLog({ around: line }));
    return button;
  }

  private async openLog(window: { around?: number }): Promise<void> {
    const log = new LogReader(this.documentId, this.entry);
    await log.open(window);
    this.log = log;
    this.draw();
  }
}

const panels = new Set<RunPanel>();

const sessionOf = new Map<string, Promise<string | undefined>>();

// The session a document belongs to, asked once per document.
export function documentSession(documentId: string): Promise<string | undefined> {
  let found = sessionOf.get(documentId);
  if (found === undefined) {
    found = listSessions().then(
      (sessions) => sessions.find((s) => s.documents.some((d) => d.id === documentId))?.id,
      () => undefined,
    );
    sessionOf.set(documentId, found);
  }
  return found;
}

// Turns the page's progress blocks into live panels.
export function mountProgressBlocks(content: HTMLElement, documentId: string): void {
  for (const block of content.querySelectorAll<HTMLElement>(".block[data-progress]")) {
    const entries = runEntries(block.dataset["progress"] ?? "");
    if (entries.length === 0) continue;
    const mine = entries.map((entry) => new RunPanel(entry, documentId));
    for (const panel of mine) panels.add(panel);
    block.replaceChildren(el("div", { class: "progress-block" }, ...mine.map((panel) => panel.node)));
    void documentSession(documentId)
      .then((session) => call("progress.show", session !== undefined ? { session } : {}))
      .then(
      (answer) => {
        for (const panel of mine) {
          const run = answer.runs.find((candidate) => names(panel.entry, candidate));
          if (run !== undefined) panel.show(run);
        }
      },
      () => undefined,
    );
  }
  // Panels of pages no longer shown stop listening.
  for (const panel of panels) {
    if (!panel.node.isConnected && !content.contains(panel.node)) panels.delete(panel);
  }
}

// A run's events reach every panel that names it.
// Each block that names the event's run shows it as it is now.
on(progressEventKinds, ({ run }) => {
  for (const panel of panels) {
    if (names(panel.entry, run)) panel.show(run);
  }
});
