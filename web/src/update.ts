// The desktop app's update window: where an update stands (its phase, the download's
// progress, the last error) with the buttons that move it on, or, with
// ?view=whats-new, the releases since the previous version. The state comes from the
// app (`update_state` once, then every `zenip-update` event); outside the app there is
// nothing to update.
import { appBridge, type AppBridge } from "./app_bridge";
import { append, byId, el } from "./dom";
import { changelogText } from "./changelog_text";
import { installEmptyMenu } from "./menu";

interface Release {
  version?: string;
  date?: string;
  name?: string;
  intro?: string;
  entries?: { type?: string; title?: string; text?: string }[];
}

interface UpdateState {
  phase: string;
  installed: string;
  version: string | null;
  changelog: unknown;
  notes: string | null;
  downloaded: number;
  total: number | null;
  error: string | null;
  whats_new: { from?: string; version?: string; changelog?: unknown } | null;
}

const busyPhases = ["downloading", "installing", "restarting"];
const whatsNew = new URLSearchParams(location.search).get("view") === "whats-new";

// Versions as the app orders them: the first three numbers of the dotted text.
export function compareVersions(a: string, b: string): number {
  const pieces = (v: string): number[] =>
    v
      .split(/[.+-]/)
      .slice(0, 3)
      .map((p) => (/^\+?\d+$/.test(p) ? Number(p) : 0));
  const x = pieces(a);
  const y = pieces(b);
  for (let i = 0; i < Math.min(x.length, y.length); i++) {
    if (x[i] !== y[i]) return (x[i] ?? 0) < (y[i] ?? 0) ? -1 : 1;
  }
  return x.length === y.length ? 0 : x.length < y.length ? -1 : 1;
}

function releases(value: unknown): Release[] {
  return Array.isArray(value) ? value.filter((r): r is Release => typeof r === "object" && r !== null) : [];
}

async function close(bridge: AppBridge): Promise<void> {
  try {
    if ((await bridge.invoke("update_close")) === false) window.close();
  } catch {
    window.close();
  }
}

function button(label: string, action: () => void): HTMLButtonElement {
  const node = el("button", { class: "ui-button", type: "button" }, label);
  node.addEventListener("click", action);
  return node;
}

function renderUpdate(root: HTMLElement, state: UpdateState, bridge: AppBridge): void {
  const call = (command: string) => () => void bridge.invoke(command).catch(() => undefined);
  const lines: (Node | string)[] = [];
  const offered = state.version ?? "";
  switch (state.phase) {
    case "checking":
      lines.push(el("p", {}, "Checking for updates…"));
      break;
    case "available":
      lines.push(el("p", {}, `zenip ${offered} is available (you have ${state.installed}).`));
      if (state.notes) lines.push(el("p", { class: "notes" }, state.notes));
      lines.push(button("Install and restart", call("update_install")), button("Later", () => void close(bridge)));
      break;
    case "current":
      lines.push(el("p", {}, `zenip ${state.installed} is the newest version.`), button("OK", () => void close(bridge)));
      break;
    case "offline":
      lines.push(el("p", {}, "zenip could not check for updates."), el("pre", {}, state.error ?? ""));
      lines.push(button("Try again", call("update_check")), button("OK", () => void close(bridge)));
      break;
    case "downloading": {
      const total = state.total ?? 0;
      const progress = el("progress", { max: String(total || 1), value: String(total ? state.downloaded : 0) });
      lines.push(el("p", {}, `Downloading zenip ${offered}…`), progress);
      break;
    }
    case "installing":
      lines.push(el("p", {}, `Installing zenip ${offered}…`));
      break;
    case "restarting":
      lines.push(el("p", {}, "Restarting zenip…"));
      break;
    case "failed":
      lines.push(el("p", {}, "The update failed."), el("pre", {}, state.error ?? ""));
      lines.push(button("Try again", call("update_install")), button("OK", () => void close(bridge)));
      break;
    default:
      lines.push(el("p", {}, `zenip ${state.installed}`), button("Check for updates", call("update_check")));
  }
  root.replaceChildren(el("h1", {}, "Update zenip"), ...lines);
  root.dataset["phase"] = state.phase;
}

function renderWhatsNew(root: HTMLElement, state: UpdateState, bridge: AppBridge): void {
  const record = state.whats_new;
  const heading = el("h1", {}, "What's new in zenip");
  if (record === null) {
    root.replaceChildren(heading, el("p", {}, "Nothing new since the last update."));
    return;
  }
  const own = releases(record.changelog);
  const shown = (own.length > 0 ? own : releases(state.changelog)).filter(
    (r) => typeof r.version === "string" && compareVersions(r.version, record.version ?? "") <= 0,
  );
  const list = el("ol", { class: "releases" });
  for (const release of shown) {
    const fresh = compareVersions(release.version ?? "", record.from ?? "") > 0;
    const item = el("li", { class: fresh ? "release new" : "release" });
    append(item, el("h2", {}, [release.version, release.name].filter(Boolean).join(" · ")));
    if (release.intro) append(item, el("p", {}, release.intro));
    const entries = el("ul", {});
    for (const entry of release.entries ?? []) {
      const line = el("li", { "data-type": entry.type ?? "" }, el("strong", {}, entry.title ?? ""), " ");
      append(line, ...changelogText(entry.text ?? ""));
      append(entries, line);
    }
    append(item, entries);
    append(list, item);
  }
  const done = button("Done", () => {
    void bridge
      .invoke("update_dismiss")
      .catch(() => undefined)
      .then(() => close(bridge));
  });
  root.replaceChildren(heading, list, done);
}

function start(): void {
  installEmptyMenu();
  document.title = whatsNew ? "What's new in zenip" : "Update zenip";
  const root = byId("update");
  const bridge = appBridge();
  if (bridge === undefined) {
    root.replaceChildren(el("p", {}, "zenip runs outside its app, there is nothing to update here."));
    root.dataset["ready"] = "true";
    return;
  }
  let phase = "idle";
  const render = (state: UpdateState): void => {
    phase = state.phase;
    if (whatsNew) renderWhatsNew(root, state, bridge);
    else renderUpdate(root, state, bridge);
    root.dataset["ready"] = "true";
  };
  window.addEventListener("zenip-update", (event) => render((event as CustomEvent<UpdateState>).detail));
  window.addEventListener("keydown", (event) => {
    if (event.key === "Escape" && !busyPhases.includes(phase)) void close(bridge);
  });
  bridge.invoke("update_state").then(
    (state) => render(state as UpdateState),
    () => undefined,
  );
}

start();
