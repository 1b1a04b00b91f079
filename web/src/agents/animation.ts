// The small animation beside a working agent. Where the desktop app of the agent's
// maker is installed, the server may serve that app's own animation module under
// /api/agent-assets/<agent>/<name>; its sheets belong to the app and are not drawn
// here, so the pages draw their own animation, and say which one they draw.
//
// The server reads those apps from their install places, and this build's server knows
// none (src/agent/animation_assets.hpp: the apps are made for another platform), so
// its route answers 404 to every agent. The pages ask it nothing: each question was a
// failed load in the browser's console on every page that showed a working agent.
import { el } from "../dom";

export function agentAnimation(): HTMLElement {
  return el(
    "span",
    { class: "agent-animation", "data-source": "own", "data-app": "absent", "aria-hidden": "true" },
    el("i", {}),
    el("i", {}),
    el("i", {}),
  );
}
