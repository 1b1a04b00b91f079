// The agents of the session on screen: a tree in the order `agent.list` gives (colour,
// name, role, state, task, context left, a warning after a failed push, and what each
// says it works on), those that
// left greyed below; live on `session_updated`. A name opens the text its terminal
// pane shows (`agent.screen`), which can be read again. A session without agents shows
// the panel only when the human asks to start one.
import { call, MethodError } from "../api";
import { on } from "../events";
import type { EventOf } from "../events";
import { el } from "../dom";
import { Latest } from "../latest";
import { boxDrawn, foldingHeading } from "../float_dock";
import { ActivityMarks } from "./activity_marks";
import { viewAgentsChanged } from "../views/view_facts";
import { agentAnimation } from "./animation";
import { drawControls } from "./controls";
import { drawStartForm } from "./start_form";
import type { ActivityMark } from "./activity_marks";
import { listeners, whenGraceEnds, whenListenersChange } from "../comments/listeners";
import { followingText } from "../comments/statuses";
import "./panel.css";
import type { Activity, AgentIdentity as Identity, Collaborator, Notifier, SessionResult } from "../generated/records";

// What herdr says the agent does, in the human's words; a state nobody reported is
// "unknown". An agent outside herdr (no pane) has none to report: while an agent waits
// with `zenip wait` it follows along, else it is not waiting.
const stateWords: Record<string, string> = {
  asking: "waiting on a dialog",
  blocked: "waiting on a dialog",
  following: "following along",
  "not-waiting": "not waiting",
};

function stateWord(state: string | undefined): string {
  return state === undefined || state === "" ? "unknown" : stateWords[state] ?? state;
}

// The pane herdr reports the agent's state for; none outside herdr.
function paneOf(agent: Collaborator): string | undefined {
  return agent.agent?.pane ?? agent.channel?.target ?? undefined;
}

// Whether a terminal pane can be brought to the front for the agent: the server reaches
// an agent through its own channel, else through the first parent that has one (a
// subagent runs in its parent's pane). An agent attached outside herdr has none.
function reachesPane(agent: Collaborator, list: Collaborator[]): boolean {
  let current: Collaborator | undefined = agent;
  for (let steps = 0; current !== undefined && steps <= list.length; steps += 1) {
    if (current.channel != null) return true;
    const parent: string | null | undefined = current.parent;
    if (parent == null) return false;
    current = list.find((one) => one.name === parent && one.left_at == null);
  }
  return false;
}

const present = (part: string | null | undefined): part is string => part != null;

// The identity shown when the human hovers over the agent: what the tool, its model,
// its terminal and its folder say, then the pairs the agent gave with `--info`, one a
// line, in the order they are held.
function identityText(agent: Identity | undefined): string {
  if (agent === undefined) return "";
  const tool = [agent.label ?? agent.kind, agent.version].filter(present).join(" ");
  const model = [agent.model, agent.effort == null ? undefined : `${agent.effort} effort`].filter(present).join(", ");
  const where = [agent.terminal, agent.workspace, agent.tab, agent.pane == null ? undefined : `pane ${agent.pane}`]
    .filter(present)
    .join(" · ");
  const work = [agent.cwd, agent.repo == null ? undefined : `${agent.repo}${agent.branch == null ? "" : ` (${agent.branch})`}`]
    .filter(present)
    .join(" · ");
  const told = Object.entries(agent.extra ?? {}).map(([key, value]) => `${key}=${value}`);
  return [tool, model, where, work, ...told].filter((line) => line !== "").join("\n");
}

// The session's notifier: how pushes reach its lead. The number in parentheses is the
// agents the panel lists as attached, the pushes that reached the lead follow in words:
// a count of deliveries read there as a count of agents.
function notifierText(notifier: Notifier | null | undefined, attached: number): string {
  if (notifier == null) return "";
  if ((notifier.failures ?? 0) > 0 && notifier.last_error != null) return `Delivery failing: ${notifier.last_error}`;
  const delivered = notifier.delivered ?? 0;
  return `Agent attached (${attached}) · ${delivered} ${delivered === 1 ? "push" : "pushes"} delivered`;
}

// How deep an agent stands under the agents listed before it.
function depths(list: Collaborator[]): Map<Collaborator, number> {
  const depth = new Map<Collaborator, number>();
  const seen = new Map<string, number>();
  for (const agent of list) {
    const parent = agent.parent == null ? undefined : seen.get(agent.parent);
    const mine = parent === undefined ? 0 : Math.min(parent + 1, 8);
    depth.set(agent, mine);
    if (!seen.has(agent.name) || agent.left_at == null) seen.set(agent.name, mine);
  }
  return depth;
}

// The colour goes through the style object, which takes only a valid colour.
function dot(color: string): HTMLElement {
  const node = el("span", { class: "agent-dot", "aria-hidden": "true" });
  node.style.backgroundColor = color;
  return node;
}

// What a page of a document is called, when the pages know it.
export type PageTitle = (document: string, page: string) => string | undefined;

// Where the agent works, by the names a reader sees: the page's title, else the
// document's title.
function activityLine(activity: Activity, titles: Map<string, string>, pageTitle: PageTitle): HTMLElement {
  const page = activity.page == null ? undefined : pageTitle(activity.document_id, activity.page) ?? activity.page;
  const where = page ?? titles.get(activity.document_id) ?? activity.document_id;
  return el("div", { class: "agent-activity", "data-document": activity.document_id }, `on ${where}: ${activity.note}`);
}

// The activities of agents that have not left and that name a page.
function pageMarks(list: Collaborator[], activities: Activity[]): ActivityMark[] {
  const marks: ActivityMark[] = [];
  for (const activity of activities) {
    if (activity.page == null) continue;
    // An agent that reports without being a collaborator of the session (no name
    // there) is still shown, by what its identity calls it.
    const agent = activity.collaborator == null ? undefined : list.find((one) => one.name === activity.collaborator);
    if (agent?.left_at != null || (agent === undefined && activity.collaborator != null)) continue;
    marks.push({
      document: activity.document_id,
      page: activity.page,
      agent: agent?.name ?? activity.agent?.label ?? activity.agent?.kind ?? "An agent",
      color: agent?.color ?? "#6e7781",
      note: activity.note,
    });
  }
  return marks;
}

export class AgentPanel {
  readonly root = el("aside", { class: "agent-panel", "aria-label": "Agents", hidden: "" });
  private readonly tree = el("ul", { class: "agent-tree" });
  private readonly notifier = el("p", { class: "agent-notifier", role: "status" });
  // Someone following along with `zenip wait` whom no row of the tree stands for: an
  // agent that never attached, or one in herdr whose own state its row shows.
  private readonly follower = el("p", { class: "agent-follower", role: "status", hidden: "" }, followingText);
  // The states herdr reported live (`agent_status`), by pane; "" for the agent that
  // gets the session's pushes.
  private readonly live = new Map<string, string>();
  private last: { list: Collaborator[]; answer: SessionResult } | undefined;
  private readonly screen = el("section", { class: "agent-screen", hidden: "" });
  private session: string | undefined;
  private screenOf: string | undefined;
  private readonly drawings = new Latest();
  private readonly marks = new ActivityMarks(viewAgentsChanged);
  private readonly heading = foldingHeading(this.root, "agents", "Agents");
  private readonly start = drawStartForm(() => ({
    session: this.session,
    document: this.document(),
    sessionDocument: this.last?.answer.id === this.session ? this.last?.answer.documents[0]?.id : undefined,
    first: this.tree.querySelector('.agent:not(.left)[data-role="lead"]') === null,
  }));
  // The human asked to start an agent: the panel stays even while it lists none.
  private offered = false;

  // `document`: the document on screen, in which a first agent is started; `pageTitle`:
  // the names of its pages, once its outline is known (then `titlesKnown`).
  constructor(
    private readonly document: () => string | undefined,
    private readonly pageTitle: PageTitle = () => undefined,
  ) {
    this.root.append(this.heading, this.notifier, this.follower, this.tree, this.start.box, this.screen);
    on(["session_updated", "agent_status"], (event) => this.onEvent(event));
    // An agent outside herdr follows along while a wait is on, and so does one that
    // never attached: its row, or the box's line, says so from the count the page
    // first hears on, and no longer once the grace after the last wait has passed.
    whenListenersChange(() => this.redrawTree());
    whenGraceEnds(() => this.redrawTree());
  }

  // The pages' titles came: the activities name their pages by them.
  titlesKnown(): void {
    this.redrawTree();
  }

  // The tree drawn again from the agents last fetched.
  private redrawTree(): void {
    if (this.last !== undefined) this.drawTree(this.last.list, this.last.answer);
  }

  // Shows the agents of that session (none: the panel hides).
  show(session: string | undefined): void {
    if (session === this.session) return;
    this.session = session;
    this.offered = false;
    this.live.clear();
    this.closeScreen();
    void this.draw();
  }

  private onEvent(event: EventOf<"session_updated" | "agent_status">): void {
    if (event.kind === "session_updated" && event.session_id != null && event.session_id === this.session) {
      // The stored states are as new as any heard live before.
      this.live.clear();
      void this.draw();
    }
    if (event.kind === "agent_status" && event.session_id != null && event.session_id === this.session) {
      this.live.set(event.pane ?? "", event.status);
      this.redrawTree();
    }
  }

  // The live state of an agent when herdr reported one for its pane (or, for the lead,
  // for the session's pushes), else its stored state.
  private stateOf(agent: Collaborator): string | undefined {
    const pane = paneOf(agent);
    const live = pane === undefined ? undefined : this.live.get(pane);
    if (live !== undefined) return live;
    if (agent.role === "lead" && this.live.has("")) return this.live.get("");
    const stored = agent.state ?? undefined;
    if (stored !== undefined || pane !== undefined) return stored;
    return listeners() > 0 ? "following" : "not-waiting";
  }

  private async draw(): Promise<void> {
    const latest = this.drawings.begin();
    const session = this.session;
    if (session === undefined) {
      this.root.hidden = true;
      this.marks.set([]);
      return;
    }
    try {
      const [list, answer] = await Promise.all([
        call("agent.list", { session }),
        call("session.get", { target: session }),
      ]);
      if (!latest()) return;
      this.drawTree(list.collaborators, answer);
    } catch {
      if (latest()) this.root.hidden = true;
    }
    if (latest()) boxDrawn("agents");
  }

  // Brings the agent's terminal pane to the front (`session.reveal`); a failure shows on
  // its row, in place of the one before. An agent without a pane has none to show, which
  // is no failure: it is attached all the same.
  private async reveal(name: string, row: HTMLElement, pane: boolean): Promise<void> {
    const session = this.session;
    if (session === undefined) return;
    row.querySelector(".agent-reveal-said")?.remove();
    if (!pane) {
      row.append(el("span", { class: "agent-note agent-reveal-said", role: "status" }, "no herdr pane to show"));
      return;
    }
    let failure: string | undefined;
    try {
      // herdr's own failure (a gone pane, a silent transport) comes inside the answer.
      const answer = await call("session.reveal", { target: session, name });
      if (!answer.focused) failure = answer.error ?? "the pane could not be focused";
    } catch (error) {
      failure = error instanceof MethodError ? error.message : String(error);
    }
    if (failure !== undefined) row.append(el("span", { class: "agent-warning agent-reveal-said", role: "status" }, failure));
  }

  private drawTree(list: Collaborator[], answer: SessionResult): void {
    this.last = { list, answer };
    const attached = list.filter((agent) => agent.left_at == null).length;
    this.notifier.textContent = notifierText(answer.notifier, attached);
    this.notifier.hidden = this.notifier.textContent === "";
    const titles = new Map(answer.documents.map((document) => [document.id, document.title]));
    const depth = depths(list);
    const rows = list.map((agent) => {
      const left = agent.left_at != null;
      const name = el("button", { type: "button", class: "ui-button agent-name" }, agent.name);
      name.addEventListener("click", () => void this.openScreen(agent.name));
      const row = el(
        "li",
        {
          class: left ? "agent left" : "agent",
          "data-name": agent.name,
          "data-role": agent.role,
          style: `--depth: ${depth.get(agent) ?? 0}`,
        },
        dot(agent.color),
        name,
        el("span", { class: "agent-role" }, agent.role),
      );
      if (!left) {
        const state = this.stateOf(agent);
        row.append(el("span", { class: "agent-state", "data-state": state === undefined || state === "" ? "unknown" : state }, stateWord(state)));
        if (state === "working") row.append(agentAnimation());
        const reveal = el("button", { type: "button", class: "ui-button ui-quiet agent-reveal", "aria-label": `Bring ${agent.name}'s terminal to the front` }, "Terminal");
        const pane = reachesPane(agent, list);
        reveal.addEventListener("click", () => void this.reveal(agent.name, row, pane));
        row.append(reveal);
      }
      const identity = identityText(agent.agent);
      if (identity !== "") row.title = identity;
      if (left) row.append(el("span", { class: "agent-state" }, "left"));
      if (agent.task != null) row.append(el("span", { class: "agent-task" }, agent.task));
      if (!left && agent.context_left != null) {
        row.append(el("span", { class: "agent-context" }, `${agent.context_left}% context left`));
      }
      const failed = agent.channel?.last_error;
      if (!left && failed != null && (agent.channel?.failures ?? 0) > 0) {
        row.append(el("span", { class: "agent-warning", role: "status" }, `push failed: ${failed}`));
      }
      if (!left) {
        for (const activity of answer.activities ?? []) {
          if (activity.collaborator === agent.name) row.append(activityLine(activity, titles, this.pageTitle));
        }
      }
      return row;
    });
    this.tree.replaceChildren(...rows);
    this.follower.hidden = listeners() === 0 || this.tree.querySelector('.agent-state[data-state="following"]') !== null;
    const badge = this.heading.querySelector("button");
    if (badge !== null) badge.textContent = `Agents (${attached})`;
    this.root.hidden = list.length === 0 && !this.offered && this.follower.hidden;
    this.marks.set(pageMarks(list, answer.activities ?? []));
  }

  // Shows the panel unfolded with the form that starts an agent in the session on screen.
  offerStart(): void {
    if (this.session === undefined) return;
    this.offered = true;
    this.root.hidden = false;
    if (this.root.dataset["folded"] !== undefined) this.heading.querySelector("button")?.click();
    this.start.open();
  }

  private closeScreen(): void {
    this.screenOf = undefined;
    this.screen.hidden = true;
    this.screen.replaceChildren();
  }

  private async openScreen(name: string): Promise<void> {
    const session = this.session;
    if (session === undefined) return;
    this.screenOf = name;
    const text = el("pre", { class: "agent-screen-text" }, "reading the pane…");
    const refresh = el("button", { type: "button", class: "ui-button agent-screen-refresh" }, "Refresh");
    const close = el("button", { type: "button", class: "ui-button agent-screen-close", "aria-label": "Close" }, "×");
    refresh.addEventListener("click", () => void this.readScreen(session, name, text));
    close.addEventListener("click", () => this.closeScreen());
    const controls = el("div", { class: "agent-controls-slot" });
    this.screen.replaceChildren(el("header", {}, el("h3", {}, name), refresh, close), controls, text);
    this.screen.hidden = false;
    void drawControls(session, name).then((drawn) => {
      if (this.screenOf === name) controls.replaceChildren(drawn);
    });
    await this.readScreen(session, name, text);
  }

  private async readScreen(session: string, name: string, into: HTMLElement): Promise<void> {
    try {
      const answer = await call("agent.screen", { session, name });
      if (this.screenOf !== name) return;
      into.dataset["state"] = answer.screen == null ? "failed" : "read";
      into.textContent = answer.screen ?? answer.error ?? "nothing to show";
    } catch (error) {
      into.dataset["state"] = "failed";
      into.textContent = error instanceof MethodError ? error.message : String(error);
    }
  }
}
