// The parts of a drawn Mermaid diagram that a conversation can be about, each with the
// key the server's diagram readers give it: flowchart nodes and arrows, participants
// and messages of sequence diagrams, classes and relations of class diagrams, states
// and transitions of state diagrams. An arrow between the same two parts a second time
// gets an index, counted in drawing order.
import { diagramEdges, diagramNodes, edgeAnchor } from "./places";
import type { EdgeEnds } from "./places";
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

// The name inside an id Mermaid gives a node: "…classId-<name>-<n>", "…state-<name>-<n>".
function keyInId(id: string, kind: "classId" | "state"): string | undefined {
  const match = new RegExp(`(?:^|-)${kind}-(.+)-\\d+$`).exec(id);
  const key = match?.[1];
  if (key === undefined) return undefined;
  return kind === "state" && /^root_(start|end)$/.test(key) ? "[*]" : key;
}

function withIndexes(found: { shape: SVGGraphicsElement; ends: EdgeEnds }[]): DiagramArrow[] {
  const all = found.map((entry) => entry.ends);
  return found.map(({ shape, ends }) => ({ shape, anchor: edgeAnchor(ends, all) }));
}

function sequenceParts(svg: Element): DiagramParts {
  const nodes = Array.from(svg.querySelectorAll<SVGGElement>('g[data-et="participant"][data-id]')).map((shape) => ({
    key: shape.getAttribute("data-id") ?? "",
    shape,
  }));
  const messages = Array.from(svg.querySelectorAll<SVGGraphicsElement>('[data-et="message"][data-from][data-to]'));
  const found = messages.map((shape, index) => ({
    shape,
    ends: { from: shape.getAttribute("data-from") ?? "", to: shape.getAttribute("data-to") ?? "", index },
  }));
  return { nodes, arrows: withIndexes(found) };
}

function namedNodes(svg: Element, kind: "classId" | "state"): DiagramNode[] {
  const nodes: DiagramNode[] = [];
  for (const shape of svg.querySelectorAll<SVGGElement>("g.node")) {
    const key = keyInId(shape.id, kind);
    if (key !== undefined) nodes.push({ key, shape });
  }
  return nodes;
}

// A relation's id is "id_<from>_<to>_<n>"; names may hold underscores, so the split is
// the one whose both ends are classes of the diagram.
function classParts(svg: Element): DiagramParts {
  const nodes = namedNodes(svg, "classId");
  const keys = new Set(nodes.map((node) => node.key));
  const found: { shape: SVGGraphicsElement; ends: EdgeEnds }[] = [];
  for (const shape of svg.querySelectorAll<SVGPathElement>("path[data-edge]")) {
    const match = /^id_(.+)_(\d+)$/.exec(shape.getAttribute("data-id") ?? "");
    const middle = match?.[1];
    if (middle === undefined) continue;
    for (let cut = middle.indexOf("_"); cut >= 0; cut = middle.indexOf("_", cut + 1)) {
      const from = middle.slice(0, cut);
      const to = middle.slice(cut + 1);
      if (keys.has(from) && keys.has(to)) {
        found.push({ shape, ends: { from, to, index: Number(match?.[2]) } });
        break;
      }
    }
  }
  return { nodes, arrows: withIndexes(found) };
}

function screenBox(shape: SVGGraphicsElement): DOMRect {
  return shape.getBoundingClientRect();
}

function distanceTo(box: DOMRect, x: number, y: number): number {
  const dx = Math.max(box.left - x, 0, x - box.right);
  const dy = Math.max(box.top - y, 0, y - box.bottom);
  return Math.hypot(dx, dy);
}

function nearestNode(nodes: DiagramNode[], boxes: DOMRect[], x: number, y: number): string | undefined {
  let best: string | undefined;
  let bestDistance = Infinity;
  nodes.forEach((node, at) => {
    const box = boxes[at];
    if (box === undefined) return;
    const distance = distanceTo(box, x, y);
    if (distance < bestDistance) {
      best = node.key;
      bestDistance = distance;
    }
  });
  return best;
}

// A transition's id names neither end, so its ends are the states nearest to where the
// drawn path starts and ends.
function stateParts(svg: Element): DiagramParts {
  const nodes = namedNodes(svg, "state");
  const boxes = nodes.map((node) => screenBox(node.shape));
  const found: { shape: SVGGraphicsElement; ends: EdgeEnds }[] = [];
  Array.from(svg.querySelectorAll<SVGPathElement>("path[data-edge]")).forEach((shape, index) => {
    const matrix = shape.getScreenCTM();
    if (matrix === null) return;
    const length = shape.getTotalLength();
    const start = new DOMPoint(shape.getPointAtLength(0).x, shape.getPointAtLength(0).y).matrixTransform(matrix);
    const end = new DOMPoint(shape.getPointAtLength(length).x, shape.getPointAtLength(length).y).matrixTransform(matrix);
    const from = nearestNode(nodes, boxes, start.x, start.y);
    const to = nearestNode(nodes, boxes, end.x, end.y);
    if (from !== undefined && to !== undefined) found.push({ shape, ends: { from, to, index } });
  });
  return { nodes, arrows: withIndexes(found) };
}

function flowchartParts(svg: Element): DiagramParts {
  const byKey = diagramNodes(svg);
  const nodes = Array.from(byKey, ([key, shape]) => ({ key, shape }));
  const found = diagramEdges(svg, new Set(byKey.keys())).map(({ path, ends }) => ({ shape: path, ends }));
  return { nodes, arrows: withIndexes(found) };
}

export function diagramParts(svg: Element): DiagramParts {
  const role = svg.getAttribute("aria-roledescription") ?? "";
  if (role === "sequence") return sequenceParts(svg);
  if (role.startsWith("class")) return classParts(svg);
  if (role.startsWith("state")) return stateParts(svg);
  return flowchartParts(svg);
}

export function sameArrow(a: EdgeAnchor, b: EdgeAnchor): boolean {
  return a.from === b.from && a.to === b.to && (a.index ?? 0) === (b.index ?? 0);
}
