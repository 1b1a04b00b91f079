// Moments of a page's recordings. Beside an audio or video player that has played, or
// been moved on, "Comment at 0:12" starts a conversation on that moment (a block anchor
// with its `time`, in tenths of a second); a thread about a moment shows it, and a click
// on it plays the recording from there.
import { el } from "../dom";
import { messagesOf, type Thread } from "./threads";

export interface Moment {
  page: string;
  block: string;
  start: number;
}

// 12.3 seconds as "0:12", an hour and more as "1:02:03".
export function momentText(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  const two = (n: number): string => String(n).padStart(2, "0");
  const hours = Math.floor(whole / 3600);
  const minutes = Math.floor((whole % 3600) / 60);
  return hours > 0 ? `${hours}:${two(minutes)}:${two(whole % 60)}` : `${minutes}:${two(whole % 60)}`;
}

const tenths = (seconds: number): number => Math.round(seconds * 10) / 10;

// The button beside each player of a block, shown once the player stands past its start.
export function decorateMedia(block: HTMLElement, comment: (start: number, label: string) => void): void {
  for (const player of block.querySelectorAll<HTMLMediaElement>("audio, video")) {
    const button = el("button", { type: "button", class: "ui-button zc-moment-comment", hidden: "" });
    const follow = (): void => {
      button.hidden = player.currentTime <= 0 && player.paused;
      button.textContent = `Comment at ${momentText(player.currentTime)}`;
    };
    for (const kind of ["timeupdate", "seeked", "play", "pause"]) player.addEventListener(kind, follow);
    button.addEventListener("click", () => {
      const start = tenths(player.currentTime);
      comment(start, `the moment ${momentText(start)}`);
    });
    player.after(button);
  }
}

// The moments a thread's messages point at, in their order.
export function threadMoments(thread: Thread): Moment[] {
  const moments: Moment[] = [];
  for (const message of messagesOf(thread)) {
    for (const ref of message.refs ?? []) {
      const anchor = ref.anchor;
      const start = anchor.type === "block" ? anchor.time?.start : undefined;
      if (anchor.type === "block" && start !== undefined && ref.page != null) {
        moments.push({ page: ref.page, block: anchor.block, start });
      }
    }
  }
  return moments;
}

// One button per moment, "▶ 0:12", that plays it.
export function momentsNode(moments: Moment[], play: (moment: Moment) => void): HTMLElement | null {
  if (moments.length === 0) return null;
  return el(
    "div",
    { class: "zc-moments" },
    ...moments.map((moment) => {
      const button = el("button", { type: "button", class: "ui-button zc-moment", "aria-label": `Play from ${momentText(moment.start)}` }, `▶ ${momentText(moment.start)}`);
      button.addEventListener("click", () => play(moment));
      return button;
    }),
  );
}

// Plays the recording of the block from the moment; false when the page has none.
export function playMoment(article: HTMLElement, moment: Moment): boolean {
  const block = Array.from(article.querySelectorAll<HTMLElement>("[data-block]")).find((node) => node.dataset["block"] === moment.block);
  const player = block?.querySelector<HTMLMediaElement>("audio, video");
  if (player === undefined || player === null) return false;
  player.scrollIntoView({ block: "center" });
  player.currentTime = moment.start;
  void player.play().catch(() => undefined);
  return true;
}
