// The log of a run as the human reads it below the run's panel: one unbroken stretch of
// the log's lines, which opens at the end (or around a failure's line) and grows a
// window at a time towards the start with "Earlier lines" and towards the end with
// "Later lines". While it reaches the log's end it follows the lines the run goes on
// writing. The server hands out at most 500 lines a request.
import { call } from "../api";
import { el } from "../dom";
import type { ProgressLogLine, ProgressLogPage } from "../generated/records";

const windowLines = 500;

export class LogReader {
  readonly node: HTMLElement;
  private readonly lines = el("pre", { class: "progress-log" });
  private readonly earlier = el("button", { type: "button", class: "ui-button ui-quiet progress-log-earlier" }, "Earlier lines");
  private readonly later = el("button", { type: "button", class: "ui-button ui-quiet progress-log-later" }, "Later lines");
  // The numbers of the first and last line shown, the log's line count as last read and
  // the byte offset just after its last complete line, from which new lines are read.
  private first = 0;
  private last = 0;
  private total = 0;
  private offset = 0;
  // No line before the first shown is kept (the log's start, or its older output dropped).
  private atStart = false;
  private busy = false;
  private followAgain = false;

  constructor(
    private readonly documentId: string,
    private readonly runId: string,
  ) {
    this.node = el("div", { class: "progress-log-reader" }, this.earlier, this.lines, this.later);
    this.earlier.addEventListener("click", () => void this.step(() => this.readEarlier()));
    this.later.addEventListener("click", () => void this.step(() => this.readLater()));
    this.mark();
  }

  private ask(window: { around?: number; after?: number; offset?: number }): Promise<ProgressLogPage> {
    return call("progress.log", { document: this.documentId, id: this.runId, ...window });
  }

  // One read at a time: a follow and a click at once would show a line twice. A follow
  // asked for meanwhile comes after it, so the run's last lines are not missed.
  private async step(read: () => Promise<void>): Promise<void> {
    if (this.busy) return;
    this.busy = true;
    try {
      await read();
    } finally {
      this.busy = false;
      this.mark();
    }
    if (this.followAgain) {
      this.followAgain = false;
      await this.follow();
    }
  }

  async open(window: { around?: number }): Promise<void> {
    await this.step(async () => {
      const answer = await this.ask(window);
      this.lines.replaceChildren(...answer.lines.map(lineNode));
      this.first = answer.lines[0]?.n ?? 0;
      this.last = answer.lines.at(-1)?.n ?? 0;
      this.atStart = this.first <= 1;
      this.learn(answer);
    });
  }

  // The lines the run wrote since the last read, while the reader shows the log's end.
  follow(): Promise<void> {
    if (this.busy) {
      this.followAgain = true;
      return Promise.resolve();
    }
    if (this.last < this.total) return Promise.resolve();
    return this.step(async () => {
      const answer = await this.ask({ after: this.total, offset: this.offset });
      this.appendLines(answer.lines);
      this.learn(answer);
    });
  }

  // The window of lines just before the first shown; where the reader stood stays in view.
  private async readEarlier(): Promise<void> {
    const start = Math.max(1, this.first - windowLines);
    // A window "around" a line starts five lines before it.
    const answer = await this.ask({ around: start < 6 ? 1 : start + 5 });
    const earlier = answer.lines.filter((line) => line.n < this.first);
    if (earlier.length === 0) {
      this.atStart = true;
      return;
    }
    const height = this.lines.scrollHeight;
    this.lines.prepend(...earlier.map(lineNode));
    this.lines.scrollTop += this.lines.scrollHeight - height;
    this.first = earlier[0]?.n ?? this.first;
    this.atStart = this.first <= 1;
    // The count and offset stay those of the last line shown, from which the reader
    // follows on: the log may have grown since.
  }

  private async readLater(): Promise<void> {
    const answer = await this.ask({ around: this.last + 6 });
    this.appendLines(answer.lines);
    this.learn(answer);
  }

  private appendLines(lines: ProgressLogLine[]): void {
    const after = lines.filter((line) => line.n > this.last);
    if (after.length === 0) return;
    if (this.first === 0) this.first = after[0]?.n ?? 0;
    this.lines.append(...after.map(lineNode));
    this.last = after.at(-1)?.n ?? this.last;
  }

  private learn(answer: ProgressLogPage): void {
    this.total = answer.total;
    this.offset = answer.offset;
  }

  // The panel above is drawn anew at each report of the run, taking the reader out of
  // the page and back: where its lines were scrolled to stays.
  keepingPlace(redraw: () => void): void {
    const top = this.lines.scrollTop;
    redraw();
    this.lines.scrollTop = top;
  }

  private mark(): void {
    this.earlier.hidden = this.atStart || this.first === 0;
    this.later.hidden = this.last >= this.total;
  }
}

function lineNode(line: ProgressLogLine): HTMLElement {
  return el("div", { class: "progress-log-line", "data-n": String(line.n) }, `${line.n}  ${line.text}`);
}
