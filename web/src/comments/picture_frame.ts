// A picture of a page in a frame where the human marks a region: dragged with the
// pointer (a click is a point), or with the keyboard. The region is given in shares
// of the picture's size, so it holds at any size the picture is shown.
import { el } from "../dom";
import { clampShare, regionOf } from "./places";
import type { Region } from "./threads";

// A picture takes a frame in which its regions are drawn and dragged, in shares of
// the picture's size.
export function framePicture(image: HTMLImageElement, chosen: (region: Region) => void): void {
  const frame = el("span", { class: "zc-picture-frame" });
  image.replaceWith(frame);
  frame.append(image);
  image.draggable = false;
  let start: { x: number; y: number } | undefined;
  const rubber = el("span", { class: "zc-rubber", hidden: "" });
  frame.append(rubber);
  const share = (event: PointerEvent): { x: number; y: number } => {
    const box = image.getBoundingClientRect();
    return { x: clampShare((event.clientX - box.left) / box.width), y: clampShare((event.clientY - box.top) / box.height) };
  };
  frame.addEventListener("pointerdown", (event) => {
    if (event.button !== 0 || event.target !== image) return;
    event.preventDefault();
    frame.setPointerCapture(event.pointerId);
    start = share(event);
  });
  frame.addEventListener("pointermove", (event) => {
    if (start === undefined) return;
    const now = share(event);
    drawRubber(Math.min(start.x, now.x), Math.min(start.y, now.y), Math.abs(now.x - start.x), Math.abs(now.y - start.y));
  });
  const choose = (x0: number, y0: number, x1: number, y1: number): void => {
    rubber.hidden = true;
    chosen(regionOf(x0, y0, x1, y1));
  };
  const drawRubber = (x: number, y: number, w: number, h: number): void => {
    rubber.hidden = false;
    rubber.style.left = `${x * 100}%`;
    rubber.style.top = `${y * 100}%`;
    rubber.style.width = `${w * 100}%`;
    rubber.style.height = `${h * 100}%`;
  };
  frame.addEventListener("pointerup", (event) => {
    if (start === undefined) return;
    const end = share(event);
    const from = start;
    start = undefined;
    choose(from.x, from.y, end.x, end.y);
  });
  // The keyboard's way: Enter puts a frame in the middle, the arrows move it, with
  // Shift they size it, Enter comments on it and Escape drops it.
  frame.tabIndex = 0;
  frame.setAttribute("role", "button");
  frame.setAttribute("aria-label", "Mark a region of the picture: Enter, then the arrows (with Shift to size), then Enter");
  let keyed: { x: number; y: number; w: number; h: number } | undefined;
  const step = 0.05;
  frame.addEventListener("keydown", (event) => {
    if (event.target !== frame) return;
    const moves: Record<string, [number, number]> = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, -step], ArrowDown: [0, step] };
    const move = moves[event.key];
    if (event.key === "Enter") {
      if (keyed === undefined) keyed = { x: 0.4, y: 0.4, w: 0.2, h: 0.2 };
      else {
        const { x, y, w, h } = keyed;
        keyed = undefined;
        choose(x, y, x + w, y + h);
        event.preventDefault();
        return;
      }
    } else if (event.key === "Escape" && keyed !== undefined) {
      keyed = undefined;
      rubber.hidden = true;
      event.preventDefault();
      return;
    } else if (move !== undefined && keyed !== undefined) {
      if (event.shiftKey) {
        keyed.w = Math.min(1 - keyed.x, Math.max(step, keyed.w + move[0]));
        keyed.h = Math.min(1 - keyed.y, Math.max(step, keyed.h + move[1]));
      } else {
        keyed.x = clampShare(Math.min(1 - keyed.w, keyed.x + move[0]));
        keyed.y = clampShare(Math.min(1 - keyed.h, keyed.y + move[1]));
      }
    } else return;
    event.preventDefault();
    drawRubber(keyed.x, keyed.y, keyed.w, keyed.h);
  });
}
