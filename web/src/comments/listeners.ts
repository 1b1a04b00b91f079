// How many agents wait on the server with `zenip wait` and follow what the human does:
// the count the channel's greeting carries (its `status`) and each `listeners_changed`
// announces. A message no pushed agent takes still reaches such an agent.
let listening = 0;

export function setListeners(count: unknown): void {
  if (typeof count === "number" && count >= 0) listening = count;
}

export function listeners(): number {
  return listening;
}
