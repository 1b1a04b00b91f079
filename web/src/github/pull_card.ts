// A `github` block of a page: the card of the pull request it names. The server fills
// the block's data ({pull, refresh_ms, snapshot}) from its cache without waiting for
// GitHub; without a fresh snapshot the card shows "checking…" and asks `github.pull`.
// An error is shown and asked again after `refresh_ms`; the card refreshes on its own
// timer, and at once when `github.head` reports that the local clone's head of the
// branch differs from the card's `local_head`. "Ask about failing checks" opens a
// conversation through `github.ask`.
import { call, type ParamsOf } from "../api";
import { el } from "../dom";
import type { CheckRun, PagePull, PullBlockData, PullName, PullStatus, Reviewer } from "../generated/records";
import "./github.css";
import type { PluginRender } from "../generated/records";

// What the card reads of a block's drawing: a page's pull cards have only the data.
type PullBlock = Pick<PluginRender, "plugin" | "data">;

// Opens the conversation the card started; given by the conversations.
export type OpenThread = (document: string, thread: string) => void;

const stateLabels: Record<string, string> = {
  draft: "Draft",
  ready: "Open",
  approved: "Approved",
  changes_requested: "Changes requested",
  merged: "Merged",
  closed: "Closed",
};

// The server's PullBlockData, passed through as the block's data.
function dataOf(plugin: PullBlock): PullBlockData | undefined {
  const data = plugin.data;
  if (typeof data !== "object" || data === null || !("refresh_ms" in data)) return undefined;
  return data as unknown as PullBlockData;
}

function link(href: string | null | undefined, text: string, className: string): HTMLElement {
  if (href == null || !/^https?:\/\//.test(href)) return el("span", { class: className }, text);
  return el("a", { class: className, href, target: "_blank", rel: "noopener noreferrer" }, text);
}

function reviewerNode(reviewer: Reviewer): HTMLElement {
  const node = el("li", { class: `pull-reviewer reviewer-${reviewer.state}`, "data-reviewer": reviewer.name });
  node.append(link(reviewer.url, reviewer.name, "pull-reviewer-name"), el("span", { class: "pull-reviewer-state" }, reviewer.state.replace("_", " ")));
  if (reviewer.bot) node.classList.add("bot");
  if (reviewer.team) node.classList.add("team");
  return node;
}

function checkNode(check: CheckRun): HTMLElement {
  const label = check.workflow == null ? check.name : `${check.workflow} / ${check.name}`;
  return el(
    "li",
    { class: `pull-check check-${check.state}`, "data-check": check.name },
    el("span", { class: "pull-check-state" }, check.state),
    link(check.url, label, "pull-check-name"),
  );
}

function cardNodes(status: PullStatus, ask: () => void): HTMLElement[] {
  const failing = status.checks.some((check) => check.state === "failure" || check.state === "cancelled");
  const nodes: HTMLElement[] = [
    el(
      "div",
      { class: "pull-title" },
      el("span", { class: `pull-state state-${status.status}` }, stateLabels[status.status] ?? status.status),
      link(status.url, `#${status.number} ${status.title}`, "pull-link"),
    ),
    el(
      "div",
      { class: "pull-branches" },
      status.author == null ? "" : `${status.author}: `,
      el("code", {}, status.head),
      " → ",
      el("code", {}, status.base),
    ),
  ];
  if (status.reviewers.length > 0) nodes.push(el("ul", { class: "pull-reviewers" }, ...status.reviewers.map(reviewerNode)));
  // The server sorts the checks failures first.
  if (status.checks.length > 0) nodes.push(el("ul", { class: "pull-checks" }, ...status.checks.map(checkNode)));
  if (failing) {
    const button = el("button", { class: "ui-button pull-ask", type: "button" }, "Ask about failing checks");
    button.addEventListener("click", ask);
    nodes.push(button);
  }
  return nodes;
}

class PullCard {
  private timer: number | undefined;
  private shown: PullStatus | null = null;

  constructor(
    private readonly node: HTMLElement,
    private readonly pull: PullName,
    private readonly refreshMs: number,
    private readonly document: string,
    private readonly page: string,
    private readonly open: OpenThread,
  ) {}

  start(snapshot: PullStatus | null): void {
    if (snapshot !== null && snapshot.age_ms < this.refreshMs) {
      this.show(snapshot);
      this.later(() => void this.watchHead(), this.refreshMs - snapshot.age_ms);
    } else {
      void this.fetch(this.refreshMs);
    }
  }

  private alive(): boolean {
    return this.node.isConnected;
  }

  private later(step: () => void, ms: number): void {
    window.clearTimeout(this.timer);
    this.timer = window.setTimeout(() => {
      if (this.alive()) step();
    }, Math.max(1000, Math.min(ms, 2_147_000_000)));
  }

  private show(status: PullStatus): void {
    this.shown = status;
    this.node.dataset["state"] = status.status;
    this.node.replaceChildren(...cardNodes(status, () => void this.ask()));
  }

  private async fetch(maxAge: number): Promise<void> {
    if (this.shown === null) {
      this.node.dataset["state"] = "checking";
      this.node.replaceChildren(el("div", { class: "pull-checking" }, `${this.pull.repo}#${this.pull.number}: checking…`));
    }
    try {
      const status = await call("github.pull", { url: this.pull.url, max_age_ms: maxAge, document: this.document });
      if (!this.alive()) return;
      this.show(status);
      this.later(() => void this.watchHead(), this.refreshMs);
    } catch (error) {
      if (!this.alive()) return;
      this.shown = null;
      this.node.dataset["state"] = "failed";
      this.node.replaceChildren(
        el("div", { class: "pull-failed" }, `${this.pull.repo}#${this.pull.number}: ${(error as Error).message}`),
      );
      this.later(() => void this.fetch(this.refreshMs), this.refreshMs);
    }
  }

  // On its timer: a card whose branch moved locally is fetched anew, else refreshed.
  private async watchHead(): Promise<void> {
    const shown = this.shown;
    if (shown !== null && shown.head !== "") {
      try {
        const answer = await call("github.head", { url: this.pull.url, branch: shown.head, document: this.document });
        // Either side may be null or left out: both mean no local head.
        if ((answer.head ?? null) !== (shown.local_head ?? null)) {
          await this.fetch(0);
          return;
        }
      } catch {
        // No local view of the branch: the ordinary refresh below.
      }
    }
    await this.fetch(this.refreshMs);
  }

  private async ask(): Promise<void> {
    const block = this.node.dataset["block"];
    const params: ParamsOf<"github.ask"> = { document: this.document, page: this.page, url: this.pull.url };
    if (block !== undefined) params["block"] = block;
    const answer = await call("github.ask", params);
    this.open(this.document, answer.comment.id);
  }
}

// The cards of the pull requests a page's properties name, each under the property
// and value that named it; none when the page names none.
export function pagePullsNode(pulls: PagePull[] | undefined, document: string, page: string, open: OpenThread): HTMLElement | null {
  const items = (pulls ?? []).map((entry) => {
    const card = el("div", { class: "pull-block page-pull" });
    pullCardNode(card, entry, document, page, open);
    const label = `${entry.property}: ${entry.value}`;
    return el("li", { class: "page-pull-item" }, el("div", { class: "page-pull-label" }, label), card);
  });
  if (items.length === 0) return null;
  return el("ul", { class: "page-pulls", "aria-label": "Pull requests" }, ...items);
}

// Draws the block's card and keeps it fresh while the block is on the page.
export function pullBlockNode(node: HTMLElement, plugin: PullBlock, document: string, page: string, open: OpenThread): void {
  pullCardNode(node, dataOf(plugin), document, page, open);
}

function pullCardNode(node: HTMLElement, data: PullBlockData | undefined, document: string, page: string, open: OpenThread): void {
  node.classList.add("pull-block");
  const pull = data?.pull;
  if (data === undefined || pull == null) {
    node.replaceChildren(el("div", { class: "pull-none" }, "name a pull request, `owner/name#12` or its link"));
    return;
  }
  node.dataset["pull"] = `${pull.repo}#${pull.number}`;
  new PullCard(node, pull, data.refresh_ms, document, page, open).start(data.snapshot ?? null);
}
