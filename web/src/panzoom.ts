// Pan and zoom for a drawn diagram: drag to move it, Control (or Command) with the wheel
// or the buttons to zoom, the reset button to fit it back. The picture is moved with a
// CSS transform, so the SVG itself is never redrawn.
import { el } from "./dom";

const smallest = 0.2;
const largest = 8;

export function panZoom(picture: Element): HTMLElement {
  const canvas = el("div", { class: "diagram-canvas" });
  canvas.appendChild(picture);
  const viewport = el("div", { class: "diagram-viewport" }, canvas);
  let scale = 1;
  let x = 0;
  let y = 0;
  const apply = (): void => {
    canvas.style.transform = `translate(${x}px, ${y}px) scale(${scale})`;
    viewport.dataset["zoom"] = scale.toFixed(2);
  };
  const zoomBy = (factor: number): void => {
    scale = Math.min(largest, Math.max(smallest, scale * factor));
    apply();
  };
  viewport.addEventListener(
    "wheel",
    (event) => {
      if (!event.ctrlKey && !event.metaKey) return;
      event.preventDefault();
      zoomBy(event.deltaY < 0 ? 1.1 : 1 / 1.1);
    },
    { passive: false },
  );
  viewport.addEventListener("pointerdown", (start) => {
    if (start.button !== 0) return;
    const from = { x: start.clientX - x, y: start.clientY - y };
    viewport.setPointerCapture(start.pointerId);
    viewport.classList.add("panning");
    const move = (event: PointerEvent): void => {
      x = event.clientX - from.x;
      y = event.clientY - from.y;
      apply();
    };
    const stop = (): void => {
      viewport.classList.remove("panning");
      viewport.removeEventListener("pointermove", move);
      viewport.removeEventListener("pointerup", stop);
      viewport.removeEventListener("pointercancel", stop);
    };
    viewport.addEventListener("pointermove", move);
    viewport.addEventListener("pointerup", stop);
    viewport.addEventListener("pointercancel", stop);
  });
  const button = (label: string, title: string, action: () => void): HTMLButtonElement => {
    const node = el("button", { type: "button", class: "ui-button diagram-tool", title, "aria-label": title }, label);
    node.addEventListener("click", action);
    return node;
  };
  const tools = el(
    "div",
    { class: "diagram-tools" },
    button("+", "Zoom in", () => zoomBy(1.25)),
    button("−", "Zoom out", () => zoomBy(0.8)),
    button("⟲", "Reset the view", () => {
      scale = 1;
      x = 0;
      y = 0;
      apply();
    }),
  );
  const scroller = el("div", { class: "diagram-scroller" }, viewport);
  showWhereItScrolls(scroller, viewport, canvas);
  return el("div", { class: "diagram-frame" }, tools, scroller);
}

// A diagram wider than its frame is cut at the frame's edge: a shade with an arrow on
// each side where more of it lies says that it scrolls, and goes once the reader has
// scrolled to that end.
function showWhereItScrolls(scroller: HTMLElement, viewport: HTMLElement, canvas: HTMLElement): void {
  const mark = (): void => {
    const more: string[] = [];
    if (viewport.scrollLeft > 1) more.push("left");
    if (viewport.scrollLeft + viewport.clientWidth < viewport.scrollWidth - 1) more.push("right");
    if (more.length > 0) scroller.dataset["more"] = more.join(" ");
    else delete scroller.dataset["more"];
  };
  viewport.addEventListener("scroll", mark, { passive: true });
  const sizes = new ResizeObserver(mark);
  sizes.observe(viewport);
  sizes.observe(canvas);
  mark();
}
