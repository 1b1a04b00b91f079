// The page's table of contents at the side, the heading under the scroll position
// marked as the reader scrolls.
import type { TocEntry } from "../api";
import { el } from "../dom";
import { partNotLaidOut } from "./served_page";

// A heading counts as the one being read once its top passes this line of the window.
const readingLine = 96;

export function drawToc(entries: TocEntry[]): HTMLElement {
  const aside = el("aside", { class: "page-toc", "aria-label": "On this page" });
  if (entries.length === 0) return aside;
  const top = Math.min(...entries.map((entry) => entry.level));
  const links = entries.map((entry) =>
    el(
      "li",
      { class: `toc-level-${Math.min(entry.level - top, 3)}` },
      el("a", { href: `#${encodeURIComponent(entry.id)}`, "data-heading": entry.id }, entry.text),
    ),
  );
  aside.append(el("h2", { class: "toc-title" }, "On this page"), el("ul", { class: "toc-list" }, ...links));
  return aside;
}

// The heading the address names, when the page stands at its end with that heading
// below the reading line and in the window: a page that cannot scroll further leaves
// the last headings short of the line, so the one the reader went to is the one read.
function namedAtTheEnd(links: HTMLAnchorElement[]): HTMLAnchorElement | undefined {
  const scroller = document.scrollingElement ?? document.documentElement;
  if (window.location.hash === "" || window.scrollY + window.innerHeight < scroller.scrollHeight - 1) return undefined;
  let named: string;
  try {
    named = decodeURIComponent(window.location.hash.slice(1));
  } catch {
    return undefined;
  }
  const link = links.find((each) => each.dataset["heading"] === named);
  const top = document.getElementById(named)?.getBoundingClientRect().top;
  return link !== undefined && top !== undefined && top > readingLine && top < window.innerHeight ? link : undefined;
}

// Marks the entry of the last heading above the reading line; the first when none is,
// and the one the address names where the page's end stops it short of the line. A
// heading in a part not laid out above the line is above it, unmeasured (partNotLaidOut).
export function markReading(aside: HTMLElement): void {
  const links = Array.from(aside.querySelectorAll<HTMLAnchorElement>("a[data-heading]"));
  let reading: HTMLAnchorElement | undefined = links[0];
  for (const link of links) {
    const heading = document.getElementById(link.dataset["heading"] ?? "");
    if (heading === null) continue;
    const part = partNotLaidOut(heading);
    const top = part !== null && part.getBoundingClientRect().bottom <= readingLine ? -Infinity : heading.getBoundingClientRect().top;
    if (top <= readingLine) reading = link;
    else break;
  }
  reading = namedAtTheEnd(links) ?? reading;
  for (const link of links) {
    if (link === reading) link.setAttribute("aria-current", "true");
    else link.removeAttribute("aria-current");
  }
}
