// Settings › Integrations › Git: which git the server uses (the "git" report of
// `config.list`) and a path field that picks a program (`settings.git_check`).
import { call } from "../api";
import { el } from "../dom";
import type { GitProgram, GitReport, GitState } from "../generated/records";

const stateText: Record<GitState, string> = {
  none: "No git program was found on this computer. zenip reads repositories itself; reviews and pull requests need git.",
  found: "zenip uses the git program it found.",
  builtin: "zenip reads repositories itself and never starts a git program (git.mode = \"builtin\").",
  chosen: "zenip uses the git program you chose.",
  chosen_missing: "The git program you chose is not there any more; zenip uses the one it found instead.",
};

function programText(program: GitProgram): string {
  return program.version == null ? `${program.path} (${program.line})` : `${program.path}, version ${program.version}`;
}

function row(label: string, value: string, key: string): HTMLElement {
  return el("div", { class: "git-row", "data-git": key }, el("dt", {}, label), el("dd", {}, value));
}

function drawReport(report: GitReport): HTMLElement {
  const rows = el(
    "dl",
    { class: "git-report" },
    row("Mode", report.mode, "mode"),
    row("Program", report.program == null ? "none" : programText(report.program), "program"),
    row("Reads repositories too", report.reads_too ? "yes" : "no, zenip reads them itself", "reads-too"),
  );
  if (report.chosen != null) rows.appendChild(row("Chosen path", report.chosen, "chosen"));
  const found = el("ul", { class: "git-candidates" });
  for (const candidate of report.candidates) found.appendChild(el("li", {}, programText(candidate)));
  const parts: HTMLElement[] = [
    el("p", { class: "git-state", "data-state": report.state }, stateText[report.state]),
    rows,
    el("h3", {}, "Git programs on this computer"),
    report.candidates.length === 0 ? el("p", { class: "git-none" }, "None.") : found,
  ];
  if (report.state === "none") {
    parts.push(
      el("p", { class: "git-install" }, "Install Git from ", el("a", { href: report.install, target: "_blank", rel: "noreferrer" }, report.install), "."),
    );
  }
  return el("div", { class: "git-status" }, ...parts);
}

function drawCheck(onChosen: () => void): HTMLElement {
  const input = el("input", { type: "text", class: "ui-field git-path", placeholder: "/usr/bin/git, or a folder holding git", "aria-label": "Git program" });
  const button = el("button", { type: "submit", class: "ui-button git-choose" }, "Use this git");
  const answer = el("p", { class: "git-answer", role: "status" });
  const form = el("form", { class: "git-check" }, input, button, answer);
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    button.disabled = true;
    answer.textContent = "Checking…";
    delete answer.dataset["ok"];
    call("settings.git_check", { path: input.value })
      .then((checked) => {
        answer.dataset["ok"] = String(checked.ok);
        if (!("reason" in checked)) {
          answer.replaceChildren(`zenip now uses ${checked.path}`, checked.version == null ? "." : `, version ${checked.version}.`);
          onChosen();
        } else {
          answer.replaceChildren(
            el("span", { class: "git-refusal" }, checked.error),
            " ",
            el("span", { class: "git-looked" }, `Looked at: ${checked.looked_for}`),
          );
        }
      })
      .catch((error: unknown) => {
        answer.dataset["ok"] = "false";
        answer.textContent = error instanceof Error ? error.message : String(error);
      })
      .finally(() => (button.disabled = false));
  });
  return form;
}

// The Git panel; after a program was chosen the report is fetched again and redrawn,
// the answer to the check staying in view.
export function drawGitPanel(report: GitReport, reload: () => Promise<GitReport>): HTMLElement {
  let status = drawReport(report);
  const refresh = (): void => {
    void reload().then((fresh) => {
      const next = drawReport(fresh);
      status.replaceWith(next);
      status = next;
    });
  };
  return el(
    "section",
    { class: "settings-panel", id: "settings-git" },
    el("h2", {}, "Git"),
    status,
    el("h3", {}, "Choose a git program"),
    drawCheck(refresh),
  );
}
