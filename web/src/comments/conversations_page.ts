// The shown page's side of the conversations: the places on it a new conversation can
// be about (selected words, a block by its margin button, a figma layer or a plugin's
// part, a moment of a recording, a region of a picture, a node or arrow of a diagram),
// the picking of a place for a message (`pick`), and the page-wide clicks and keys that
// open a thread from its mark or its address.
import type { BlockChecksums } from "./changed_places";
import type { PageView } from "../generated/records";
import { placeSelectionBar, selectionBar } from "../selection_bar";
import { el, isTyping } from "../dom";
import { pluginPartLabel } from "../plugins/plugin_block";
import { decorateMedia } from "./media_moments";
import { framePicture } from "./picture_frame";
import { diagramParts } from "./diagram_parts";
import { blockOf, wordsOfSelection } from "./places";
import { messageBlockAt } from "./message_places";
import { eventTarget, inPage, pictureSvg } from "../svg_picture";
import { svgParts } from "../svg_parts";
import { keepPartStyle } from "./part_marks";
import type { Spot } from "./threads";
import { threadAddressOf } from "./conversations_model";
import type { ThreadAddress } from "./conversations_model";

export interface ShownPage {
  document: string;
  view: PageView;
  article: HTMLElement;
  // diagram id -> key of the block that shows it
  diagrams: Map<string, string>;
  // block key -> the block's checksum now
  checksums: BlockChecksums;
}

// A node's label as the drawn diagram shows it, without the markup a label may carry;
// the node's key when it has no words of its own.
export function nodeName(view: PageView | undefined, diagram: string | undefined, key: string): string {
  const node = view?.diagrams.find((entry) => entry.id === diagram)?.outline.nodes?.find((entry) => entry.key === key);
  const words = (node?.label ?? "").replace(/<[^>]*>/g, " ").replace(/\s+/g, " ").trim();
  return words === "" ? key : words;
}

// What a node of the diagram is called: an SVG picture has parts, a diagram nodes.
export function nodeWord(view: PageView | undefined, diagram: string | undefined): "part" | "node" {
  return view?.diagrams.find((entry) => entry.id === diagram)?.format === "svg" ? "part" : "node";
}

// Whether an element stands in a drawn diagram or picture of the page.
function inPageDiagram(target: Element): boolean {
  const host = inPage(target);
  if (host !== target) return host.closest("article.page .diagram") !== null;
  return target.closest("article.page .diagram svg") !== null;
}

// What the page's side asks of the panel.
export interface PageHost {
  shown(): ShownPage | undefined;
  openNew(spot: Spot, body: string, focus: boolean): void;
  openThread(id: string): void;
  goToThread(address: ThreadAddress): void;
  // A place picked (`pick`): for the open thread's reply, or a new conversation.
  takePicked(spot: Spot): void;
}

export class ConversationsOnPage {
  private readonly selectionButton: HTMLButtonElement;
  private readonly choosers = new WeakMap<Element, () => Spot | undefined>();
  // Ends the picking of a place (`pick`) under way; none while nothing is picked.
  private stopPicking: (() => void) | undefined;

  constructor(private readonly host: PageHost) {
    this.selectionButton = el("button", { type: "button", class: "ui-button zc-comment-selection", hidden: "" }, "Comment");
    // Keeps the selection while the button is pressed.
    this.selectionButton.addEventListener("mousedown", (event) => event.preventDefault());
    this.selectionButton.addEventListener("click", () => this.commentOnSelection());
    selectionBar().append(this.selectionButton);
    this.listen();
  }

  spotHere(anchor: Spot["anchor"], label: string, diagram?: string): Spot | undefined {
    const shown = this.host.shown();
    if (shown === undefined) return undefined;
    return { page: shown.view.id, anchor, label, ...(diagram === undefined ? {} : { diagram }) };
  }

  private startOn(spot: Spot | undefined): void {
    if (spot !== undefined) this.host.openNew(spot, "", true);
  }

  private commentOnSelection(): void {
    const words = wordsOfSelection(window.getSelection());
    this.selectionButton.hidden = true;
    if (words === undefined) return;
    this.startOn(this.spotHere(words.anchor, `“${words.anchor.quote ?? ""}”`));
  }

  // ---- the page's places

  decorateBlocks(article: HTMLElement): void {
    // The blocks of a run of the page's own HTML stand inside its first (html_runs.ts).
    for (const block of article.querySelectorAll<HTMLElement>(".page-content > [data-block], .page-content > .block-html-run [data-block]")) {
      const key = block.dataset["block"] ?? "";
      const kind = /block-(\S+)/.exec(block.className)?.[1] ?? "block";
      const margin = el("button", { type: "button", class: "ui-button zc-margin", "aria-label": `Comment on this ${kind}` });
      margin.addEventListener("click", () => this.startOn(this.spotHere({ type: "block", block: key }, `this ${kind}`)));
      block.prepend(margin);
      // A figma block's layers: each is a part of the block a conversation can name.
      for (const layer of block.querySelectorAll<HTMLElement>(".figma-layer[data-part]")) {
        layer.addEventListener("click", () => {
          const part = layer.dataset["part"] ?? "";
          this.startOn(this.spotHere({ type: "block", block: key, part }, `layer ${layer.textContent}`));
        });
      }
      // A plugin's parts: a click on one, or the plugin's own `comment`, starts a
      // conversation on that part.
      block.addEventListener("zenip-plugin-comment", (event) => {
        const part = (event as CustomEvent<{ part: string }>).detail.part;
        this.startOn(this.spotHere({ type: "block", block: key, part }, `part ${pluginPartLabel(block, part)}`));
      });
      if (kind === "audio" || kind === "video") {
        decorateMedia(block, (start, label) => this.startOn(this.spotHere({ type: "block", block: key, time: { start } }, label)));
      }
      if (kind !== "image") continue;
      for (const image of block.querySelectorAll("img")) {
        framePicture(image, (region) => {
          // While picking, the place in the picture goes where the pick goes.
          const picking = this.stopPicking;
          const label = region.w === undefined ? "a point of the picture" : "a region of the picture";
          const spot = this.spotHere({ type: "block", block: key, regions: [region] }, label);
          if (spot === undefined) return;
          if (picking === undefined) {
            this.host.openNew({ ...spot, picture: image.src }, "", true);
            return;
          }
          picking();
          this.host.takePicked({ ...spot, picture: image.src });
        });
      }
    }
  }

  // The parts of drawn Mermaid diagrams (nodes, participants, classes, states and the
  // arrows between them) and of drawn SVG pictures answer clicks and Enter.
  decorateDiagrams(article: HTMLElement): void {
    const shown = this.host.shown();
    if (shown === undefined) return;
    for (const [diagram, key] of shown.diagrams) {
      const block = Array.from(article.querySelectorAll<HTMLElement>("[data-block]")).find((b) => b.dataset["block"] === key);
      if (block !== undefined && nodeWord(shown.view, diagram) === "part") {
        this.decoratePicture(block, diagram);
        continue;
      }
      const svg = block?.querySelector(".diagram svg");
      if (svg === undefined || svg === null) continue;
      const parts = diagramParts(svg);
      for (const { key: nodeKey, shape } of parts.nodes) {
        const name = nodeName(shown.view, diagram, nodeKey);
        this.makeChoosable(shape, `Comment on node ${name}`, () => this.spotHere({ type: "node", key: nodeKey }, `node ${name}`, diagram));
      }
      for (const { shape, anchor } of parts.arrows) {
        const from = nodeName(shown.view, diagram, anchor.from);
        const to = nodeName(shown.view, diagram, anchor.to);
        this.makeChoosable(shape, `Comment on the arrow ${from} to ${to}${anchor.index == null ? "" : ` (${anchor.index + 1})`}`, () =>
          this.spotHere(anchor, `arrow ${from} → ${to}`, diagram),
        );
      }
    }
  }

  // The parts of a drawn SVG picture, by the names its outline gives them.
  private decoratePicture(block: HTMLElement, diagram: string): void {
    const shown = this.host.shown();
    const svg = pictureSvg(block);
    if (shown === undefined || svg === undefined) return;
    keepPartStyle(svg);
    const drawn = svgParts(svg);
    const nodes = shown.view.diagrams.find((entry) => entry.id === diagram)?.outline.nodes ?? [];
    for (const { key } of nodes) {
      const part = drawn.get(key);
      if (!(part instanceof SVGElement || part instanceof HTMLElement)) continue;
      const name = nodeName(shown.view, diagram, key);
      this.makeChoosable(part, `Comment on part ${name}`, () => this.spotHere({ type: "node", key }, `part ${name}`, diagram));
    }
  }

  private makeChoosable(node: HTMLElement | SVGElement, label: string, spot: () => Spot | undefined): void {
    node.classList.add("zc-choosable");
    node.setAttribute("tabindex", "0");
    node.setAttribute("aria-label", label);
    this.choosers.set(node, spot);
    node.addEventListener("keydown", (event) => {
      if (event instanceof KeyboardEvent && event.key === "Enter" && eventTarget(event) === node) {
        event.preventDefault();
        this.choose(node);
      }
    });
  }

  private choose(node: Element): void {
    this.startOn(this.choosers.get(node)?.());
  }

  // A drawn diagram takes the pointer for panning, so its clicks end on the frame: a
  // press and release at one place on a node, an arrow or a number counts as a click.
  private diagramClick(pressed: Element): void {
    const mark = pressed.closest("[data-thread]");
    if (mark !== null) {
      this.host.openThread(mark.getAttribute("data-thread") ?? "");
      return;
    }
    const node = pressed.closest(".zc-choosable");
    if (node !== null) this.choose(node);
  }

  // ---- picking a place (`pick`)

  // Selected words are taken at once; else the next click on a block of the page, a
  // place in a picture (or a frame dragged on it), a node of a diagram or a block of a
  // message is the place (Escape gives up). It goes to the open thread's reply, or
  // begins a new conversation on it.
  pickPlace(): void {
    const words = wordsOfSelection(window.getSelection());
    const chosen = words === undefined ? undefined : this.spotHere(words.anchor, `“${words.anchor.quote ?? ""}”`);
    if (chosen !== undefined) {
      this.host.takePicked(chosen);
      return;
    }
    if (this.host.shown() === undefined) return;
    this.stopPicking?.();
    document.body.classList.add("zc-picking");
    const stop = (): void => {
      this.stopPicking = undefined;
      document.body.classList.remove("zc-picking");
      document.removeEventListener("click", onClick, true);
      document.removeEventListener("keydown", onKey, true);
    };
    this.stopPicking = stop;
    const onKey = (event: KeyboardEvent): void => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      stop();
    };
    const onClick = (event: MouseEvent): void => {
      const target = eventTarget(event);
      const spot = target === null ? undefined : this.spotAt(target);
      if (spot === undefined) return;
      event.preventDefault();
      event.stopPropagation();
      stop();
      this.host.takePicked(spot);
    };
    document.addEventListener("click", onClick, true);
    document.addEventListener("keydown", onKey, true);
  }

  private spotAt(target: Element): Spot | undefined {
    const node = target.closest(".zc-choosable");
    if (node !== null) return this.choosers.get(node)?.();
    const said = messageBlockAt(target);
    if (said !== undefined) return said;
    const block = inPage(target).closest<HTMLElement>("article.page .page-content > [data-block], article.page .page-content > .block-html-run [data-block]");
    if (block === null) return undefined;
    const kind = /block-(\S+)/.exec(block.className)?.[1] ?? "block";
    return this.spotHere({ type: "block", block: block.dataset["block"] ?? "" }, `this ${kind}`);
  }

  // ---- events of the whole page

  private listen(): void {
    const openFrom = (target: Element | null): boolean => {
      if (target === null) return false;
      const mark = target.closest("[data-thread]");
      if (mark === null || inPage(mark).closest("article.page") === null) return false;
      const id = mark.getAttribute("data-thread");
      if (id === null) return false;
      this.host.openThread(id);
      return true;
    };
    document.addEventListener("click", (event) => {
      if (openFrom(eventTarget(event))) {
        event.stopPropagation();
        return;
      }
      const link = event.target instanceof Element ? event.target.closest("a[href]") : null;
      if (!(link instanceof HTMLAnchorElement) || event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey) return;
      const url = new URL(link.href);
      const address = url.origin === window.location.origin ? threadAddressOf(url.pathname) : undefined;
      if (address === undefined) return;
      event.preventDefault();
      event.stopPropagation();
      this.host.goToThread(address);
    }, true);
    document.addEventListener("keydown", (event) => {
      if ((event.key === "Enter" || event.key === " ") && !isTyping(event.target) && openFrom(eventTarget(event))) {
        event.preventDefault();
        event.stopPropagation();
        return;
      }
      if (event.key === "c" && !isTyping(event.target) && !event.ctrlKey && !event.metaKey && !event.altKey) {
        if (wordsOfSelection(window.getSelection()) !== undefined) {
          event.preventDefault();
          this.commentOnSelection();
        }
      }
    }, true);
    let pressed: { target: Element; x: number; y: number } | undefined;
    // A finger has no hover: the block it taps shows its "+" as a target a finger can
    // take, and the words it selects offer their steps as soon as they are chosen.
    let touching = false;
    document.addEventListener("pointerdown", (event) => {
      touching = event.pointerType === "touch";
      if (!touching || !(event.target instanceof Element) || event.target.closest(".zc-margin") !== null) return;
      const block = event.target.closest("article.page [data-block]");
      for (const other of document.querySelectorAll("article.page [data-touched]")) if (other !== block) delete (other as HTMLElement).dataset["touched"];
      if (block instanceof HTMLElement && block.querySelector(":scope > .zc-margin") !== null) block.dataset["touched"] = "";
    }, true);
    document.addEventListener("pointerdown", (event) => {
      const target = eventTarget(event);
      // A diagram whose nodes are being renamed takes its clicks for that.
      const onDiagram = target !== null && inPageDiagram(target) && target.closest(".diagram-renaming") === null;
      pressed = onDiagram ? { target, x: event.clientX, y: event.clientY } : undefined;
    }, true);
    document.addEventListener("pointerup", (event) => {
      const start = pressed;
      pressed = undefined;
      if (start !== undefined && Math.hypot(event.clientX - start.x, event.clientY - start.y) < 5) this.diagramClick(start.target);
    }, true);
    const placeButton = (): void => {
      const selection = window.getSelection();
      const words = wordsOfSelection(selection);
      if (words === undefined || selection === null) {
        this.selectionButton.hidden = true;
        return;
      }
      this.selectionButton.hidden = false;
      placeSelectionBar(selection.getRangeAt(0).getBoundingClientRect());
    };
    document.addEventListener("selectionchange", () => {
      if (blockOf(window.getSelection()?.anchorNode ?? null) === null) this.selectionButton.hidden = true;
      else if (touching) window.setTimeout(placeButton, 0);
    });
    document.addEventListener("mouseup", () => window.setTimeout(placeButton, 0));
    document.addEventListener("keyup", (event) => {
      if (event.shiftKey) placeButton();
    });
  }
}
