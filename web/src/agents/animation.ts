// The small animation beside a working agent. When the desktop app of the agent's
// maker is installed, the server serves that app's own animation module under
// /api/agent-assets/<agent>/<name>; its sheets belong to the app and are not drawn
// here, so the pages draw their own animation, and say which one they draw.
import { el } from "../dom";

// Which module the maker's app would give, by the agent's kind.
function assetOf(kind: string | undefined): string | undefined {
  const tool = (kind ?? "").toLowerCase();
  if (tool === "claude" || tool === "") return "/api/agent-assets/claude/spark.js";
  if (tool === "codex") return "/api/agent-assets/codex/local_context.js";
  return undefined;
}

// Asked once per page: the route answers 404 where the app is not installed.
const asked = new Map<string, Promise<boolean>>();

function installed(asset: string): Promise<boolean> {
  let answer = asked.get(asset);
  if (answer === undefined) {
    answer = fetch(asset, { method: "GET" }).then(
      (response) => response.ok,
      () => false,
    );
    asked.set(asset, answer);
  }
  return answer;
}

export function agentAnimation(kind: string | undefined): HTMLElement {
  const node = el(
    "span",
    { class: "agent-animation", "data-source": "own", "aria-hidden": "true" },
    el("i", {}),
    el("i", {}),
    el("i", {}),
  );
  const asset = assetOf(kind);
  if (asset !== undefined) {
    void installed(asset).then((found) => (node.dataset["app"] = found ? "installed" : "absent"));
  } else {
    node.dataset["app"] = "absent";
  }
  return node;
}
