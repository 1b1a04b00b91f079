// The checker's entry: `ZenipMermaid.check(text)` resolves to {ok: true, diagramType}
// when Mermaid parses the text and its layout can take it, else to {ok: false,
// message}. It never rejects for a diagram's fault, so a rejection always means the
// engine itself went wrong.
import './prelude.js';
import mermaid from 'mermaid';

const describe = (thrown) =>
  String(thrown !== null && thrown !== undefined && thrown.message !== undefined && thrown.message !== null
             ? thrown.message
             : thrown);

// Some flowcharts parse and then do not draw. The engine here has no document to draw
// into, so the checks the layout fails on are made on the layout's own data instead:
//
// - Subgraphs are clusters nested in one graph, which refuses a cluster placed inside
//   itself; parents are set in the order the layout sets them, with its message.
// - In a top-down or bottom-up flowchart, a labelled edge at a node with a blank label
//   that a style sizes to zero gets no place for its label (Mermaid 11 fails with
//   "Could not find a suitable point for the given distance").
const mayNotDraw = (text) => /subgraph/i.test(text) || /(width|height)\s*:\s*0/i.test(text);

const cycleOfClusters = (nodes) => {
  const parents = new Map();
  for (const node of nodes) {
    if (!node.parentId) continue;
    for (let ancestor = node.parentId; ancestor !== undefined; ancestor = parents.get(ancestor)) {
      if (ancestor === node.id) return `Setting ${node.parentId} as parent of ${node.id} would create a cycle`;
    }
    parents.set(node.id, node.parentId);
  }
  return null;
};

const sizedToZero = (styles) =>
  (styles ?? []).some((style) => {
    const colon = String(style).indexOf(':');
    if (colon < 0) return false;
    const name = String(style).slice(0, colon).trim().toLowerCase();
    return (name === 'width' || name === 'height') && parseFloat(String(style).slice(colon + 1)) === 0;
  });

const labelWithoutPlace = (nodes, edges, direction) => {
  if (!['TB', 'TD', 'BT'].includes(direction)) return null;
  const unsized = new Set(
      nodes.filter((node) => String(node.label ?? '').trim() === '' &&
                             (sizedToZero(node.cssStyles) || sizedToZero(node.cssCompiledStyles)))
          .map((node) => node.id));
  const edge = edges.find((e) => String(e.label ?? '').trim() !== '' && (unsized.has(e.start) || unsized.has(e.end)));
  if (edge === undefined) return null;
  const node = unsized.has(edge.start) ? edge.start : edge.end;
  return `the label of the edge from ${edge.start} to ${edge.end} has no place, node ${node} has no label and no size`;
};

const layoutProblem = async (text, diagramType) => {
  if (!diagramType.startsWith('flowchart') || !mayNotDraw(text)) return null;
  const diagram = await mermaid.mermaidAPI.getDiagramFromText(text);
  const data = diagram.db.getData?.();
  if (!data || !Array.isArray(data.nodes) || !Array.isArray(data.edges)) return null;
  return cycleOfClusters(data.nodes) ?? labelWithoutPlace(data.nodes, data.edges, diagram.db.getDirection?.());
};

globalThis.ZenipMermaid = {
  async check(text) {
    try {
      const parsed = await mermaid.parse(text);
      const problem = await layoutProblem(text, parsed.diagramType);
      if (problem !== null) return {ok: false, message: `This diagram does not draw: ${problem}`};
      return {ok: true, diagramType: parsed.diagramType};
    } catch (thrown) {
      return {ok: false, message: describe(thrown)};
    }
  },
};
