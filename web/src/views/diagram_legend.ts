// What the agent declared about a diagram's colours and lines (`%% legend` lines), drawn
// in a corner of the drawn diagram: a node swatch in its fill and stroke, a line swatch
// in its colour and pattern, each with its label.
import { el } from "../dom";
import "./diagram_legend.css";
import type { LegendEntry } from "../generated/records";

// Only colours a style may hold: names, #hex, rgb()/hsl() forms.
const colour = (value: string | null | undefined): string | undefined =>
  value != null && /^(#[0-9a-f]{3,8}|[a-z]+|(rgb|hsl)a?\([0-9.,%\s]+\))$/i.test(value) ? value : undefined;

function swatch(entry: LegendEntry): HTMLElement {
  const node = el("span", { class: "legend-swatch", "data-swatch": entry.swatch });
  if (entry.swatch === "line") {
    node.style.borderTopColor = colour(entry.stroke) ?? "currentColor";
    node.style.borderTopStyle = entry.pattern === "dashed" || entry.pattern === "dotted" ? entry.pattern : "solid";
  } else {
    node.style.background = colour(entry.fill) ?? "transparent";
    node.style.borderColor = colour(entry.stroke) ?? "currentColor";
  }
  return node;
}

export function diagramLegend(entries: LegendEntry[] | undefined): HTMLElement | null {
  if (entries === undefined || entries.length === 0) return null;
  return el(
    "ul",
    { class: "diagram-legend", "aria-label": "Legend" },
    ...entries.map((entry) => el("li", {}, swatch(entry), el("span", { class: "legend-label" }, entry.label))),
  );
}
