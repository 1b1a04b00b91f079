// How many agents wait on the server with `zenip wait` and follow what the human does:
// the count the channel's greeting carries (its `status`) and each `listeners_changed`
// announces. A message no pushed agent takes still reaches such an agent.
//
// An agent that waits in a loop is away from the server for a moment after each wait
// returns, while it reads what came and before it waits again: for that long after the
// last wait ended it still counts as following along.
import { on } from "../events";

export const followGraceMs = 15_000;

let listening = 0;
let lastLeft: number | undefined;
let graceTimer: ReturnType<typeof setTimeout> | undefined;
// Told once the grace after the last wait has passed with none begun.
const graceWatchers: (() => void)[] = [];
// Told whenever the count changes, by the greeting of a channel as by an announcement.
const countWatchers: (() => void)[] = [];

export function setListeners(count: unknown): void {
  if (typeof count !== "number" || count < 0) return;
  if (count === 0 && listening > 0) lastLeft = Date.now();
  const changed = count !== listening;
  listening = count;
  if (graceTimer !== undefined) clearTimeout(graceTimer);
  graceTimer = undefined;
  if (count === 0 && lastLeft !== undefined && graceWatchers.length > 0) {
    graceTimer = setTimeout(
      () => {
        for (const watcher of graceWatchers) watcher();
      },
      Math.max(0, lastLeft + followGraceMs - Date.now()) + 50,
    );
  }
  if (changed) for (const watcher of countWatchers) watcher();
}

// `watcher` runs each time the count of waiting agents changes.
export function whenListenersChange(watcher: () => void): void {
  countWatchers.push(watcher);
}

// `watcher` runs each time the grace after the last wait has passed with none begun.
export function whenGraceEnds(watcher: () => void): void {
  graceWatchers.push(watcher);
}

// The count each event announces is taken before the parts that draw from it hear the
// event: they import this module, so its handler subscribed before theirs.
on("listeners_changed", (event) => setListeners(event.count));

// The agents that follow along: those waiting now, else one whose wait ended within
// the grace.
export function listeners(): number {
  if (listening > 0) return listening;
  return lastLeft !== undefined && Date.now() - lastLeft < followGraceMs ? 1 : 0;
}
