// Settings › Experimental › Questions from GitHub: pairing the browser extension.
// Pair shows the new key once, with Copy; the server keeps only its digest. Unpair
// forgets it.
import { call } from "../api";
import { el } from "../dom";
import "./links.css";
import { localTime } from "../dates";
import type { ExtensionStatus } from "../generated/records";

export function drawExtensionPairing(): HTMLElement {
  const state = el("p", { class: "extension-state" });
  const keyBox = el("div", { class: "extension-key-box" });
  const fail = (error: unknown): void => {
    state.textContent = error instanceof Error ? error.message : String(error);
  };
  const showState = (answer: ExtensionStatus): void => {
    state.textContent = answer.paired_at == null ? "Not paired." : `Paired since ${localTime(answer.paired_at)}.`;
  };
  const pair = el("button", { type: "button", class: "ui-button extension-pair" }, "Pair");
  const unpair = el("button", { type: "button", class: "ui-button extension-unpair" }, "Unpair");
  pair.addEventListener("click", () => {
    call("github_extension.pair").then((answer) => {
      showState(answer);
      const key = answer.key;
      const copy = el("button", { type: "button", class: "ui-button extension-copy" }, "Copy");
      copy.addEventListener("click", () => {
        void navigator.clipboard.writeText(key);
        copy.textContent = "Copied";
      });
      keyBox.replaceChildren(
        el("p", {}, "Paste this key into the extension's options. It is shown only now."),
        el("code", { class: "extension-key" }, key),
        copy,
      );
    }, fail);
  });
  unpair.addEventListener("click", () => {
    call("github_extension.unpair").then((answer) => {
      keyBox.replaceChildren();
      showState(answer);
    }, fail);
  });
  call("github_extension.status").then(showState, fail);
  return el("section", { class: "extension-pairing" },
    el("h2", { class: "settings-group" }, "Questions from GitHub"), state, el("div", {}, pair, unpair), keyBox);
}
