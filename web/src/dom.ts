// Builds DOM nodes from trusted structure and untrusted text: every text goes in as a
// text node, never as markup. The only markup the pages insert is the server's own
// sanitized block HTML (see page.ts).

type Attributes = Record<string, string | undefined>;
type Child = Node | string | null | undefined | false;

export function el<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  attributes: Attributes = {},
  ...children: Child[]
): HTMLElementTagNameMap[K] {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (value !== undefined) node.setAttribute(name, value);
  }
  append(node, ...children);
  return node;
}

export function append(parent: Node, ...children: Child[]): void {
  for (const child of children) {
    if (child === null || child === undefined || child === false) continue;
    parent.appendChild(typeof child === "string" ? document.createTextNode(child) : child);
  }
}

export function byId(id: string): HTMLElement {
  const node = document.getElementById(id);
  if (node === null) throw new Error(`the page lacks #${id}`);
  return node;
}

// A keyboard shortcut must not fire while the reader types into a field.
export function isTyping(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName);
}

// Notes the focus held inside `within` and, in a text field, its caret; the answer puts
// both back. Moving a node in the page drops the focus held inside it, so whoever
// reorders nodes the human may be typing in calls the answer once they stand again.
export function heldFocus(within: Node): () => void {
  const active = document.activeElement;
  if (!(active instanceof HTMLElement) || !within.contains(active)) return () => undefined;
  const field = active instanceof HTMLTextAreaElement || active instanceof HTMLInputElement ? active : undefined;
  const start = field?.selectionStart ?? null;
  const end = field?.selectionEnd ?? null;
  return () => {
    if (!active.isConnected || document.activeElement === active) return;
    active.focus({ preventScroll: true });
    if (field !== undefined && start !== null && end !== null) field.setSelectionRange(start, end);
  };
}
