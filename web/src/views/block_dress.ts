// What the pages add to a block's HTML as the server rendered it, in a page and in a
// conversation's message alike: code coloured with a copy button, and outside links
// opened in a new tab.
import { el } from "../dom";
import { highlightCode } from "../highlight";
import { markCode, numberMarks, whenShown } from "./code_marks";
import type { MarkNumbers } from "./code_marks";

function copyButton(code: HTMLElement): HTMLButtonElement {
  const button = el("button", { type: "button", class: "ui-button copy-code", "aria-label": "Copy the code" }, "Copy");
  button.addEventListener("click", () => {
    const text = code.textContent;
    void navigator.clipboard.writeText(text).then(
      () => {
        button.textContent = "Copied";
        window.setTimeout(() => (button.textContent = "Copy"), 1500);
      },
      () => {
        button.textContent = "Copy failed";
      },
    );
  });
  return button;
}

// `numbers`: the mark numbers of the page the block stands in (a block alone numbers its own).
export function dressCode(block: HTMLElement, numbers: MarkNumbers = { next: 1 }): void {
  for (const pre of block.querySelectorAll("pre")) {
    const code = pre.querySelector("code");
    if (code === null) continue;
    pre.classList.add("code-block");
    pre.appendChild(copyButton(code));
    numberMarks(pre, numbers);
    void highlightCode(code).then(() => whenShown(pre, () => markCode(pre, code)));
  }
}

export function dressLinks(block: HTMLElement): void {
  for (const link of block.querySelectorAll("a[href]")) {
    const href = link.getAttribute("href");
    if (href !== null && /^[a-z][a-z0-9+.-]*:/i.test(href)) {
      link.setAttribute("target", "_blank");
      link.setAttribute("rel", "noopener noreferrer");
    }
  }
}
