// Pictures from other hosts: loading one tells that host the page was opened, so the
// reader's `privacy.external_images` decides. Every piece of HTML the pages show is
// parsed here first, in a document of its own that loads nothing, and a picture on
// another host (its `src`, any `srcset` candidate, a `<picture>`'s sources, a video's
// poster, an SVG image, a `url(...)` in a style) is taken out before the nodes reach the
// page: with `ask` a placeholder puts it back on a click, with `block` a placeholder
// says it was not loaded.
import { readingSettings } from "./appearance";
import type { PicturePolicy } from "./appearance";
import { el } from "./dom";

// Whether an address leads to another host than the pages' own.
export function isOtherHost(address: string): boolean {
  const trimmed = address.trim();
  if (trimmed === "" || /^(data|blob):/i.test(trimmed)) return false;
  try {
    const url = new URL(trimmed, window.location.href);
    if (url.protocol !== "http:" && url.protocol !== "https:") return false;
    return url.host !== window.location.host;
  } catch {
    return false;
  }
}

// The addresses of a srcset: the first word of each candidate.
function srcsetAddresses(value: string): string[] {
  return value
    .split(/,(?=\s)|,$/)
    .map((candidate) => candidate.trim().split(/\s+/)[0] ?? "")
    .filter((address) => address !== "");
}

function pictureAddresses(node: Element): string[] {
  const addresses: string[] = [];
  for (const name of ["src", "poster", "href", "xlink:href"]) {
    const value = node.getAttribute(name);
    if (value !== null && (name === "src" || name === "poster" || node.namespaceURI === "http://www.w3.org/2000/svg")) addresses.push(value);
  }
  const srcset = node.getAttribute("srcset");
  if (srcset !== null) addresses.push(...srcsetAddresses(srcset));
  return addresses;
}

const loadsPicture = (node: Element): boolean => pictureAddresses(node).some(isOtherHost);

function hostOf(node: Element): string {
  const address = pictureAddresses(node).find(isOtherHost) ?? "";
  try {
    return new URL(address, window.location.href).host;
  } catch {
    return "another host";
  }
}

// A style's `url(...)` to another host, and every @import, become nothing.
function quietStyle(css: string): string {
  return css
    .replace(/@import[^;]*;?/gi, "")
    .replace(/url\(\s*(['"]?)(.*?)\1\s*\)/gi, (whole, _quote: string, address: string) => (isOtherHost(address) ? "none" : whole));
}

function placeholder(picture: Element, host: string, policy: PicturePolicy): HTMLElement {
  const alt = picture.getAttribute("alt") ?? picture.querySelector("img")?.getAttribute("alt") ?? "";
  const named = alt === "" ? `Picture from ${host}` : `${alt} (picture from ${host})`;
  if (policy === "block") {
    return el("span", { class: "picture-placeholder", "data-picture": "blocked", role: "img", "aria-label": named, title: named }, `${named}, not loaded`);
  }
  const button = el("button", { type: "button", class: "ui-button picture-placeholder", "data-picture": "ask", title: named }, `Load ${named}`);
  // The picture stays in the parsed document, which loads nothing, until the click
  // brings a copy of it into the page.
  button.addEventListener("click", () => button.replaceWith(document.importNode(picture, true)));
  return button;
}

function guardPictures(root: ParentNode, policy: PicturePolicy): void {
  for (const style of root.querySelectorAll("style")) style.textContent = quietStyle(style.textContent);
  for (const node of root.querySelectorAll("[style]")) node.setAttribute("style", quietStyle(node.getAttribute("style") ?? ""));
  for (const link of root.querySelectorAll("link")) link.remove();
  for (const video of root.querySelectorAll("video[poster]")) {
    if (isOtherHost(video.getAttribute("poster") ?? "")) video.removeAttribute("poster");
  }
  // A picture is put back whole: an <img> with its <picture> and every source.
  const pictures = new Set<Element>();
  for (const node of root.querySelectorAll("img, picture > source, image, feImage, input[type=image]")) {
    if (loadsPicture(node)) pictures.add(node.closest("picture") ?? node);
  }
  for (const picture of pictures) {
    const shown = picture.matches("picture") ? (Array.from(picture.querySelectorAll("source, img")).find(loadsPicture) ?? picture) : picture;
    picture.replaceWith(placeholder(picture, hostOf(shown), policy));
  }
}

// The nodes of `html` with the pictures of other hosts dealt with as the setting says.
export function guardedFragment(html: string, policy: PicturePolicy = readingSettings().pictures): DocumentFragment {
  // A parsed document has no window: nothing in it loads or runs.
  const parsed = new DOMParser().parseFromString(`<!doctype html><body>${html}`, "text/html").body;
  if (policy !== "load") guardPictures(parsed, policy);
  // Moved, not copied: the placeholders keep their clicks.
  const fragment = document.createDocumentFragment();
  fragment.append(...Array.from(parsed.childNodes));
  return fragment;
}

// Puts `html` as the children of `node`, its pictures guarded.
export function setGuardedHtml(node: Element, html: string): void {
  node.replaceChildren(guardedFragment(html));
}
