// "Pick on the page": the conversations register how picking starts; until they do, the
// key does nothing and keeps whatever else it means.
let startPicking: (() => boolean) | undefined;

export function onPickKey(start: () => boolean): void {
  startPicking = start;
}

export function pickKey(): boolean {
  return startPicking?.() ?? false;
}
