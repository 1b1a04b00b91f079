// Links of pages and messages as chips that open their preview card. The links drawn
// together are first named to the server at once (`link.kinds`): only those it looks up
// are asked for (`link.unfurl`), again while the answer is pending; a link the server
// does not look up stays a plain link, a failed lookup a muted chip with the reason on
// hover. The card's Refresh asks with `fresh` so the kept answer is dropped.
import { call, MethodError } from "../api";
import { el } from "../dom";
import { readingSettings } from "../appearance";
import { isOtherHost } from "../pictures";
import type { CardFact, UnfurlResult } from "../generated/records";
import "./links.css";

const factIcons: Record<string, string> = {
  person: "👤", time: "🕒", branch: "⎇", diff: "±", checks: "✓", review: "👁", label: "🏷", comments: "💬",
  files: "📎", kind: "◆", size: "⤢",
};
// A card's picture is the server's kept copy; one that still names another host is
// shown only where the reader loads such pictures.
const mayShow = (address: string | null | undefined): boolean =>
  address != null && (!isOtherHost(address) || readingSettings().pictures === "load");

const toneWords = new Set(["open", "merged", "closed", "draft", "done", "failed", "progress", "todo", "neutral"]);

// Whether the server looks a link up, by link, until the settings change.
const lookedUp = new Map<string, Promise<boolean>>();
let batch: { urls: string[]; kinds: Promise<(string | null)[]> } | undefined;

// The links asked in one turn of the page go to the server in one call, once no move
// holds the previews (see holdPreviews): a page's links are looked up once it is at rest.
function looksUp(url: string): Promise<boolean> {
  const known = lookedUp.get(url);
  if (known !== undefined) return known;
  if (batch === undefined) {
    const urls: string[] = [];
    const kinds = new Promise<void>((turned) => queueMicrotask(turned)).then(untilReleased).then(async () => {
      batch = undefined;
      return (await call("link.kinds", { urls })).kinds;
    });
    batch = { urls, kinds };
  }
  const at = batch.urls.push(url) - 1;
  const answer = batch.kinds.then(
    (kinds) => typeof kinds[at] === "string",
    () => {
      // Unanswered, the link stays plain, and is asked again when drawn again.
      lookedUp.delete(url);
      return false;
    },
  );
  lookedUp.set(url, answer);
  return answer;
}

// A switched integration or preview setting changes which links are looked up.
export function forgetLinkKinds(): void {
  lookedUp.clear();
}

// At most this many previews are asked at once. A browser keeps only a few
// connections to the server, and an answer may be held back while a slow host is
// looked up: more such calls would leave a page's own calls (its text, a save, a
// message) waiting behind them. A preview may arrive late; the page never waits.
const previewsAtOnce = 2;
let previewsAsked = 0;
const previewQueue: (() => void)[] = [];
// While a move to a page is on its way, and until the page drawn is at rest, no link is
// looked up nor preview asked: the page's own fetch and drawing go first, and the
// previews of the page left, no longer on it once the new one is drawn, are dropped in
// their turn instead of asked.
let holds = 0;
let released: (() => void)[] = [];

// Holds the previews until the returned function is called (once the page moved to is
// drawn and at rest, or the move was given up).
export function holdPreviews(): () => void {
  holds += 1;
  let done = false;
  return () => {
    if (done) return;
    done = true;
    holds -= 1;
    if (holds === 0) {
      const waiting = released;
      released = [];
      for (const go of waiting) go();
    }
    nextTurn();
  };
}

// Resolves once no move holds the previews.
function untilReleased(): Promise<void> {
  return holds === 0 ? Promise.resolve() : new Promise((go) => released.push(go));
}

// Runs `ask` once a place among the calls is free; `wanted` says, when its turn comes,
// whether it is still worth asking (a link of a page left behind is not).
function inTurn<T>(ask: () => Promise<T>, wanted: () => boolean, skipped: T): Promise<T> {
  return new Promise<T>((done, failed) => {
    const turn = (): void => {
      if (!wanted()) {
        done(skipped);
        nextTurn();
        return;
      }
      previewsAsked += 1;
      ask().then(done, failed).finally(() => {
        previewsAsked -= 1;
        nextTurn();
      });
    };
    previewQueue.push(turn);
    nextTurn();
  });
}

function nextTurn(): void {
  while (holds === 0 && previewsAsked < previewsAtOnce && previewQueue.length > 0) previewQueue.shift()?.();
}

const stillPending: UnfurlResult = { pending: true };

// The server holds each call until its lookup answers or for a good while (its lookup
// has a time limit of its own): one call mostly suffices. One answered "pending" is
// asked again after a pause that grows, a few times at most, so that links whose host
// never answers do not keep the calls busy.
const previewPausesMs = [1000, 3000, 9000];

const pause = (ms: number): Promise<void> => new Promise((done) => setTimeout(done, ms));

// Asks until the answer is no longer pending, each round in its turn; none for a link
// the server does not look up. `wanted` false drops the asking (pending stays).
export async function unfurlLink(url: string, fresh = false, wanted: () => boolean = () => true): Promise<UnfurlResult | null> {
  if (!(await looksUp(url))) return null;
  let ask_fresh = fresh;
  for (let round = 0; round <= previewPausesMs.length; round += 1) {
    if (round > 0) {
      await pause(previewPausesMs[round - 1] ?? 0);
      if (!wanted()) return stillPending;
    }
    try {
      const answer = await inTurn(() => call("link.unfurl", { url, fresh: ask_fresh }), wanted, stillPending);
      if (!wanted()) return stillPending;
      ask_fresh = false;
      if (answer.pending !== true) return answer;
    } catch (error) {
      if (error instanceof MethodError && error.code === "unsupported_link") return null;
      throw error;
    }
  }
  return { error: "the lookup did not finish" };
}

// "3 hours ago" for a timestamp; the text itself when it is no time.
export function relativeTime(text: string, now = Date.now()): string {
  const at = Date.parse(text);
  if (Number.isNaN(at)) return text;
  const seconds = Math.round((now - at) / 1000);
  const units: [number, string][] = [[31536000, "year"], [2592000, "month"], [86400, "day"], [3600, "hour"], [60, "minute"]];
  for (const [size, name] of units) {
    const count = Math.floor(Math.abs(seconds) / size);
    if (count >= 1) return seconds >= 0 ? `${count} ${name}${count > 1 ? "s" : ""} ago` : `in ${count} ${name}${count > 1 ? "s" : ""}`;
  }
  return "just now";
}

function toneOf(result: UnfurlResult): string {
  const word = result.card?.tone ?? result.state ?? "neutral";
  if (toneWords.has(word)) return word;
  if (/^(success|approved|published|completed)$/.test(word)) return "done";
  if (/^(failure|cancelled|canceled|timed_out)$/.test(word)) return "failed";
  if (/^(in_progress|queued|running|pending|opened)$/.test(word)) return word === "opened" ? "open" : "progress";
  return "neutral";
}

function factNode(fact: CardFact): HTMLElement {
  const text = fact.kind === "time" ? relativeTime(fact.text) : fact.text;
  const node = el("span", { class: "link-fact", "data-kind": fact.kind, title: fact.text },
    el("span", { class: "link-fact-icon" }, factIcons[fact.kind] ?? "•"), text);
  if (fact.color != null) {
    if (fact.kind === "label" && /^#[0-9a-fA-F]{3,8}$/.test(fact.color)) node.style.setProperty("--label", fact.color);
    else node.dataset["tone"] = fact.color;
  }
  return node;
}

export function drawCard(url: string, result: UnfurlResult, refresh: () => void): HTMLElement {
  const card = result.card ?? {};
  const head = el("div", { class: "link-card-head" },
    mayShow(card.icon) ? el("img", { class: "link-card-icon", src: card.icon ?? "", alt: "" }) : null,
    el("a", { class: "link-card-title", href: url, target: "_blank", rel: "noopener noreferrer" }, result.title ?? url),
    result.state != null ? el("span", { class: "link-card-state", "data-tone": toneOf(result) }, result.state) : null);
  const refreshButton = el("button", { class: "ui-button link-card-refresh", type: "button", title: "Look again" }, "↻");
  refreshButton.addEventListener("click", (event) => {
    event.preventDefault();
    refresh();
  });
  return el("div", { class: "link-card", "data-url": url },
    head,
    card.place != null ? el("div", { class: "link-card-place" }, card.place) : null,
    (card.facts ?? []).length > 0 ? el("div", { class: "link-card-facts" }, ...(card.facts ?? []).map(factNode)) : null,
    card.body != null ? el("p", { class: "link-card-body" }, card.body) : null,
    (card.jobs ?? []).length > 0
      ? el("ul", { class: "link-card-jobs" }, ...(card.jobs ?? []).map((job) => el("li", { "data-result": job.result }, job.name)))
      : null,
    mayShow(card.image) ? el("img", { class: "link-card-image", src: card.image ?? "", alt: "" }) : null,
    refreshButton);
}

// The cards the human opened, by the place their link stands in (an element marked
// `data-card-place`, a message) and its address. A message is drawn again whenever its
// thread changes, and its rendered text replaces its plain one once it comes: a card
// opened before stays open through both.
const openCards = new Set<string>();

function cardKey(link: HTMLAnchorElement, url: string): string | null {
  const place = link.closest<HTMLElement>("[data-card-place]")?.dataset["cardPlace"];
  return place === undefined ? null : JSON.stringify([place, url]);
}

// Turns a link element into a chip: pending (spinner) until its answer; then the
// title and state badge, the card opening on click.
export function chipLink(link: HTMLAnchorElement): void {
  const url = link.href;
  if (link.dataset["chip"] !== undefined) return;
  // A chip's end padding before a full stop or a comma reads as a space: it hugs the mark.
  if (/^[.,;:!?)\]]/.test(link.nextSibling?.textContent ?? "")) link.dataset["beforeStop"] = "";
  // A link stays plain until the server says it looks it up: only then is it a chip
  // waiting for its answer (with previews off, most links never are).
  link.dataset["chip"] = "asking";
  const show = (fresh: boolean): void => {
    link.dataset["chip"] = "pending";
    link.classList.add("link-chip");
    // A link no longer on the page (the reader moved on) asks no more; drawn again, it
    // is a new element and asks afresh.
    unfurlLink(url, fresh, () => link.isConnected).then(
      (result) => {
        if (result?.pending === true) {
          // Put back as it was, so that drawn in again it is chipped again.
          delete link.dataset["chip"];
          link.classList.remove("link-chip");
          return;
        }
        settle(link, url, result, () => show(true));
      },
      () => settle(link, url, null, () => show(true)),
    );
  };
  looksUp(url).then(
    (known) => (known ? show(false) : settle(link, url, null, () => show(true))),
    () => settle(link, url, null, () => show(true)),
  );
}

function settle(link: HTMLAnchorElement, url: string, result: UnfurlResult | null, refresh: () => void): void {
  const shown = link.nextElementSibling;
  if (shown instanceof HTMLElement && shown.classList.contains("link-card")) shown.remove();
  if (result === null) {
    link.classList.remove("link-chip");
    link.dataset["chip"] = "plain";
    return;
  }
  if (result.error != null) {
    link.dataset["chip"] = "error";
    link.title = result.error;
    return;
  }
  link.dataset["chip"] = "ready";
  link.dataset["tone"] = toneOf(result);
  if (result.title != null && link.textContent === url) link.textContent = result.title;
  link.onclick = (event) => {
    if (event.metaKey || event.ctrlKey) return;
    event.preventDefault();
    const key = cardKey(link, url);
    const open = link.nextElementSibling;
    if (open instanceof HTMLElement && open.classList.contains("link-card")) {
      open.remove();
      if (key !== null) openCards.delete(key);
      return;
    }
    link.after(drawCard(url, result, refresh));
    if (key !== null) openCards.add(key);
  };
  const key = cardKey(link, url);
  if (key !== null && openCards.has(key)) link.after(drawCard(url, result, refresh));
}

// Every outside link of a drawn block becomes a chip.
export function chipLinks(root: HTMLElement): void {
  for (const link of root.querySelectorAll<HTMLAnchorElement>("a[href^='http://'], a[href^='https://']")) chipLink(link);
}

const linkPattern = /https?:\/\/[^\s<>"'`]+/g;

// A message's text with its links as chips; everything else stays text.
export function linkedText(text: string): (string | HTMLElement)[] {
  const out: (string | HTMLElement)[] = [];
  let at = 0;
  for (const match of text.matchAll(linkPattern)) {
    let url = match[0];
    while (/[.,;:!?)\]]$/.test(url)) url = url.slice(0, -1);
    const start = match.index;
    if (start > at) out.push(text.slice(at, start));
    const link = el("a", { href: url, target: "_blank", rel: "noopener noreferrer" }, url);
    chipLink(link);
    out.push(link);
    at = start + url.length;
  }
  if (at < text.length) out.push(text.slice(at));
  return out;
}
