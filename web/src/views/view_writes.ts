// What a view writes through the server: a page's property into its front matter, and
// a key of the block's YAML (the settings of the gear, a table's widths and sort, the
// pages of a `from` list) into the block's lines of the holding page.
import { call, MethodError } from "../api";
import type { ViewHost } from "./view_model";
import { notice } from "./page_steps";

// A write the server refused is told at the bottom of the window, and still fails.
export function told<T>(written: Promise<T>): Promise<T> {
  return written.catch((error: unknown) => {
    notice(error instanceof MethodError || error instanceof Error ? error.message : String(error));
    throw error;
  });
}

export function writeProperty(document: string, page: string, name: string, value: string | null): Promise<unknown> {
  return told(call("page.property", { document, page, name, value, author: "user" }));
}

// A text as YAML reads it back: quoted when YAML would read it otherwise (a comment, a
// list, a quote, a key).
export function yamlText(text: string): string {
  return /^[\s#&*!|>'"%@`[\]{},]|^-(\s|$)|: |\s#|:$|\s$/.test(text) ? JSON.stringify(text) : text;
}

const keyLine = (key: string): RegExp => new RegExp(`^${key}[ \\t]*:`);
// A line that belongs to the key above it: indented, or an item of its list.
const continues = (line: string): boolean => /^[ \t]+\S/.test(line) || /^-(\s|$)/.test(line);

// The YAML text with the top-level key set to `value` (the text after "key: "), with
// `below` as its indented lines; every other occurrence of the key is taken out, and a
// key the text lacks is added at its end.
export function withYamlKey(source: string, key: string, value: string, below: string[] = []): string {
  const lines = source.replace(/\n$/, "").split("\n");
  const written = [value === "" ? `${key}:` : `${key}: ${value}`, ...below.map((line) => `  ${line}`)];
  const out: string[] = [];
  let placed = false;
  for (let at = 0; at < lines.length; at++) {
    const line = lines[at] ?? "";
    if (!keyLine(key).test(line)) {
      out.push(line);
      continue;
    }
    while (at + 1 < lines.length && continues(lines[at + 1] ?? "")) at++;
    if (!placed) out.push(...written);
    placed = true;
  }
  if (!placed) {
    while (out.length > 0 && out.at(-1)?.trim() === "") out.pop();
    out.push(...written);
  }
  return `${out.join("\n")}\n`;
}

// Whether the view's YAML can be written: a block of a page, not one of a message.
export const canWriteSpec = (host: ViewHost): boolean => host.page !== undefined && host.block !== undefined;

export function writeSpecKey(host: ViewHost, key: string, value: string, below: string[] = []): Promise<unknown> {
  if (host.page === undefined || host.block === undefined) return Promise.reject(new Error("this view is not on a page"));
  const base = host.source;
  const source = withYamlKey(base, key, value, below);
  const written = told(call("block.update", { document: host.document, page: host.page, block: host.block, base, source }));
  // A second write before the page is drawn again starts from this one.
  host.source = source;
  return written.catch((error: unknown) => {
    if (host.source === source) host.source = base;
    throw error;
  });
}

// A setting changed from the page: a refusal is told, nothing more is waited for.
export function changeSpec(host: ViewHost, key: string, value: string, below: string[] = []): void {
  writeSpecKey(host, key, value, below).catch(() => undefined);
}
