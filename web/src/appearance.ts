// How the pages read: the appearance settings (faces, sizes, column width, motion,
// glossary marks), how pictures from other hosts are treated and whether ligatures are
// drawn. Read from the server at the start and again whenever the settings change; the
// faces, sizes and width land on the root element as data attributes and custom
// properties that the style sheets follow, the rest is asked for by the code that draws.
import { settingValue } from "./settings/values";
import "./faces.css";
import "./appearance.css";

export type PicturePolicy = "load" | "ask" | "block";

// How the pages read as the appearance settings say, gathered from the settings list.
export interface ReadingSettings {
  pageFont: string;
  chatFont: string;
  pageSize: string;
  chatSize: string;
  pageWidth: string;
  motion: string;
  glossary: boolean;
  pageProgress: boolean;
  favoriteChildren: boolean;
  sections: string[] | undefined;
  pictures: PicturePolicy;
  ligatures: boolean;
}

const defaults: ReadingSettings = {
  pageFont: "jakarta",
  chatFont: "jakarta",
  pageSize: "medium",
  chatSize: "medium",
  pageWidth: "medium",
  motion: "system",
  glossary: true,
  pageProgress: false,
  favoriteChildren: true,
  sections: undefined,
  pictures: "load",
  ligatures: true,
};

// Until the settings are read, a picture from another host waits for a click.
let reading: ReadingSettings = { ...defaults, pictures: "ask" };
let first = true;
const listeners: (() => void)[] = [];

export function readingSettings(): ReadingSettings {
  return reading;
}

export function onReadingChange(listener: () => void): void {
  listeners.push(listener);
}

// The pages treat no value as `load`, and anything but `load` and `ask` as `block`.
export function picturePolicyOf(value: unknown): PicturePolicy {
  if (value === undefined || value === null || value === "load") return "load";
  return value === "ask" ? "ask" : "block";
}

const pixels = {
  page: { small: "14.5px", medium: "16px", large: "18px" },
  chat: { small: "13px", medium: "14.5px", large: "16px" },
  width: { narrow: "680px", medium: "780px", wide: "960px" },
} as const;

function sizeOf<T extends Record<string, string>>(table: T, value: string, fallback: keyof T): string {
  return table[value] ?? table[fallback] ?? "";
}

function fontOf(value: string): string {
  return ["jakarta", "system", "serif", "mono"].includes(value) ? value : "jakarta";
}

// Only what changed is written: each write to the root restyles the whole document,
// the same value too, and the settings are applied again as each answer comes.
function apply(): void {
  const root = document.documentElement;
  const data = (attribute: string, value: string | undefined): void => {
    if (root.getAttribute(attribute) === (value ?? null)) return;
    if (value === undefined) root.removeAttribute(attribute);
    else root.setAttribute(attribute, value);
  };
  const style = (name: string, value: string): void => {
    if (root.style.getPropertyValue(name) !== value) root.style.setProperty(name, value);
  };
  data("data-page-font", fontOf(reading.pageFont));
  data("data-chat-font", fontOf(reading.chatFont));
  style("--page-text", sizeOf(pixels.page, reading.pageSize, "medium"));
  style("--chat-text", sizeOf(pixels.chat, reading.chatSize, "medium"));
  style("--page-width", sizeOf(pixels.width, reading.pageWidth, "medium"));
  data("data-motion", reading.motion === "reduced" ? "reduced" : undefined);
  data("data-ligatures", reading.ligatures ? "on" : "off");
}

// The appearance as the root took it from the settings read, kept in this browser for
// the next load of the pages: web/index.html puts it on the root before the first
// frame, so that a page drawn before the settings are read again (the page the server
// drew into the HTML) is set as it will stand.
const keptKey = "zenip-appearance";
function keepApplied(): void {
  const root = document.documentElement;
  const kept = {
    data: Object.fromEntries(["pageFont", "chatFont", "motion", "ligatures"].map((name) => [name, root.dataset[name] ?? null])),
    style: Object.fromEntries(["--page-text", "--chat-text", "--page-width"].map((name) => [name, root.style.getPropertyValue(name)])),
  };
  try {
    window.localStorage.setItem(keptKey, JSON.stringify(kept));
  } catch {
    // A browser without storage sets the page in the style sheets' own sizes first.
  }
}

// What the drawing of a page follows; faces, sizes and widths are the style sheets' alone.
const drawnBy = (settings: ReadingSettings): string =>
  JSON.stringify([settings.glossary, settings.pageProgress, settings.favoriteChildren, settings.sections, settings.pictures]);

const valueOf = settingValue;

const text = (value: unknown, fallback: string): string => (typeof value === "string" ? value : fallback);
const flag = (value: unknown, fallback: boolean): boolean => (typeof value === "boolean" ? value : fallback);

async function load(): Promise<void> {
  const keys = [
    "appearance.page_font",
    "appearance.chat_font",
    "appearance.page_size",
    "appearance.chat_size",
    "appearance.page_width",
    "appearance.motion",
    "appearance.glossary",
    "appearance.page_progress",
    "appearance.favorite_children",
    "appearance.sections",
    "privacy.external_images",
    "flags.ligatures",
  ];
  const [pageFont, chatFont, pageSize, chatSize, pageWidth, motion, glossary, pageProgress, favoriteChildren, sections, pictures, ligatures] =
    await Promise.all(keys.map(valueOf));
  const before = drawnBy(reading);
  reading = {
    pageFont: text(pageFont, defaults.pageFont),
    chatFont: text(chatFont, defaults.chatFont),
    pageSize: text(pageSize, defaults.pageSize),
    chatSize: text(chatSize, defaults.chatSize),
    pageWidth: text(pageWidth, defaults.pageWidth),
    motion: text(motion, defaults.motion),
    glossary: flag(glossary, defaults.glossary),
    pageProgress: flag(pageProgress, defaults.pageProgress),
    favoriteChildren: flag(favoriteChildren, defaults.favoriteChildren),
    sections: Array.isArray(sections) ? sections.filter((name): name is string => typeof name === "string") : undefined,
    pictures: picturePolicyOf(pictures),
    ligatures: flag(ligatures, defaults.ligatures),
  };
  apply();
  keepApplied();
  // The first reading comes before anything is drawn; later ones redraw what changed.
  const changed = !first && drawnBy(reading) !== before;
  first = false;
  if (changed) for (const listener of listeners) listener();
}

let loaded: Promise<void> | undefined;

// Resolves once the settings were read (or could not be): pages wait for it before
// they draw, so that no picture is asked for before its setting is known.
export function readingLoaded(): Promise<void> {
  loaded ??= load();
  return loaded;
}

export function reloadReadingSettings(): void {
  loaded = load();
}

// The faces the pages' text is set in, each loaded once: a page is drawn in them, not
// in a fallback face that its own face would wrap anew a moment later. The italic face
// only for a page that sets text in italics (the marks the server looks for when it
// leaves that face out of a first page's head, first_page.cpp): loaded for a page
// without any, it would come after the page has shown, for nothing on it. A face that
// cannot be loaded leaves the fallback.
const faceLoads = new Map<string, Promise<unknown>>();
const slanted = /<(?:em|i|cite|dfn|var|address)[\s>]|hljs-comment|hljs-quote/;
export function facesLoaded(page?: { readonly blocks: readonly { readonly html?: string | undefined }[] }): Promise<void> {
  const italic = page === undefined || page.blocks.some((block) => slanted.test(block.html ?? ""));
  const faces = ['1em "Plus Jakarta Sans Latin"', '1em "JetBrains Mono Latin"', ...(italic ? ['italic 1em "Plus Jakarta Sans Latin"'] : [])];
  return Promise.all(
    faces.map((face) => {
      let loading = faceLoads.get(face);
      if (loading === undefined) {
        loading = document.fonts.load(face).catch(() => []);
        faceLoads.set(face, loading);
      }
      return loading;
    }),
  ).then(() => undefined);
}

export function startAppearance(): void {
  // The upright faces at once; the italic one once a page shows italics.
  void facesLoaded({ blocks: [] });
  apply();
  void readingLoaded();
}
