// The parts of a drawn Mermaid diagram that a conversation can be about, each with the
// key the server's diagram readers give it: flowchart nodes and arrows, participants
// and messages of sequence diagrams, classes and relations of class diagrams, states
// and transitions of state diagrams. An arrow between the same two parts a second time
// gets an index, counted in drawing order.
//
// Mermaid marks each part it draws with what it stands for, in `data-ast`: "n:<key>" a
// node (a flowchart's node, a class, a state), "p:<key>" a participant, "e:<from>><to>"
// an arrow and "m:<from>><to>" a message, the ends followed by "#<n>" for the nth arrow
// between the same two. A state diagram's start and end are "[*]start" and "[*]end",
// inside a composite state "<state>/[*]start": the server's key for each is "[*]".
import type { EdgeAnchor } from "./threads";

export interface DiagramNode {
  key: string;
  shape: SVGGraphicsElement;
}

export interface DiagramArrow {
  shape: SVGGraphicsElement;
  anchor: EdgeAnchor;
}

export interface DiagramParts {
  nodes: DiagramNode[];
  arrows: DiagramArrow[];
}

interface Marked {
  name: string;
  shape: SVGGraphicsElement;
}

// The parts whose mark starts with `kind` and a colon, with the name the mark gives.
function marked(svg: Element, selector: string, kind: string): Marked[] {
  const found: Marked[] = [];
  for (const shape of svg.querySelectorAll<SVGGraphicsElement>(`${selector}[data-ast^="${kind}:"]`)) {
    found.push({ name: (shape.getAttribute("data-ast") ?? "").slice(kind.length + 1), shape });
  }
  return found;
}

const stateKey = (name: string): string => (/(?:^|\/)\[\*\](?:start|end)$/.test(name) ? "[*]" : name);

// The two ends an arrow's mark names: names may hold ">", so the cut is the one whose
// both sides are parts of the diagram.
function endsOf(name: string, parts: Set<string>): [string, string] | undefined {
  const between = name.replace(/#\d+$/, "");
  for (let cut = between.indexOf(">"); cut >= 0; cut = between.indexOf(">", cut + 1)) {
    const from = between.slice(0, cut);
    const to = between.slice(cut + 1);
    if (parts.has(from) && parts.has(to)) return [from, to];
  }
  return undefined;
}

// An arrow is drawn as a group of its line and its heads: the line is the shape that
// takes the pointer and carries the thread's number.
function lineOf(group: SVGGraphicsElement): SVGGraphicsElement {
  return group.querySelector<SVGGraphicsElement>(":scope > path:not(.marker), :scope > line") ?? group;
}

// The nth arrow between the same two parts; the first is index 0, left out of anchors.
function arrowsBetween(found: { shape: SVGGraphicsElement; from: string; to: string }[]): DiagramArrow[] {
  const seen = new Map<string, number>();
  return found.map(({ shape, from, to }) => {
    const pair = `${from}\n${to}`;
    const index = seen.get(pair) ?? 0;
    seen.set(pair, index + 1);
    return { shape, anchor: index > 0 ? { type: "edge", from, to, index } : { type: "edge", from, to } };
  });
}

// The nodes of `nodeSelector` and the arrows of `arrowSelector` (marked `arrowKind`),
// with keys by `keyOf`.
function markedParts(
  svg: Element,
  nodes: { selector: string; kind: string },
  arrows: { selector: string; kind: string },
  keyOf: (name: string) => string = (name) => name,
): DiagramParts {
  const drawn = marked(svg, nodes.selector, nodes.kind);
  const names = new Set(drawn.map((node) => node.name));
  const found: { shape: SVGGraphicsElement; from: string; to: string }[] = [];
  for (const { name, shape } of marked(svg, arrows.selector, arrows.kind)) {
    const ends = endsOf(name, names);
    if (ends !== undefined) found.push({ shape: lineOf(shape), from: keyOf(ends[0]), to: keyOf(ends[1]) });
  }
  return {
    nodes: drawn.map(({ name, shape }) => ({ key: keyOf(name), shape })),
    arrows: arrowsBetween(found),
  };
}

export function diagramParts(svg: Element): DiagramParts {
  const role = svg.getAttribute("aria-roledescription") ?? "";
  if (role === "sequence") return markedParts(svg, { selector: "g.participant", kind: "p" }, { selector: "g.message", kind: "m" });
  const nodes = { selector: "g.node", kind: "n" };
  const arrows = { selector: "g", kind: "e" };
  return role.startsWith("state") ? markedParts(svg, nodes, arrows, stateKey) : markedParts(svg, nodes, arrows);
}

export function sameArrow(a: EdgeAnchor, b: EdgeAnchor): boolean {
  return a.from === b.from && a.to === b.to && (a.index ?? 0) === (b.index ?? 0);
}
