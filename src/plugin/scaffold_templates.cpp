/*
 * Holds the texts of a new plugin's files and fills in its id and fence. The manifest and the
 * README are put together piece by piece with fmt, while the browser module and style sheet are
 * whole texts in which the mark `__ID__` is replaced, since their many braces would clash with
 * fmt's placeholders. The pieces depend on each other: file names in the manifest, class names in
 * script and style sheet, and the fields passed from server half to browser half must stay in
 * step.
 */
#include "plugin/scaffold_templates.hpp"

#include <fmt/format.h>

#include "core/text.hpp"

namespace zenip::plugin {

namespace {

// Written in the `name: value` form that the server template parses, and used for both the
// manifest's example and the README. The final newline matters: both put their closing marks right
// after this text and need them on a line of their own.
constexpr std::string_view example_lines =
    "engine: ein Task, besitzt den Zustand\n"
    "renderer: zeichnet nur, was sich geändert hat\n";

constexpr std::string_view server_module_text = R"js(// The server half of a zenip plugin: one JSON request per line on stdin, one JSON answer per line on stdout.
import { createInterface } from "node:readline";

function slug(label) {
  return label
    .toLowerCase()
    .replace(/[^\p{L}\p{N}]+/gu, "-")
    .replace(/^-/, "")
    .replace(/-$/, "");
}

function render(params) {
  const items = [];
  const diagnostics = [];
  const lines = String(params.source ?? "").split("\n");
  lines.forEach((line, index) => {
    if (line.trim() === "") return;
    const colon = line.indexOf(":");
    if (colon < 0) {
      diagnostics.push({ severity: "warning", message: "expected `name: value`", line: index + 1 });
      return;
    }
    const label = line.slice(0, colon).trim();
    const value = line.slice(colon + 1).trim();
    items.push({ key: slug(label), label, value });
  });
  return {
    data: { items },
    parts: items.map(({ key, label }) => ({ key, label })),
    diagnostics,
  };
}

function handle(method, params) {
  if (method === "initialize") return {};
  if (method === "render") return render(params);
  throw new Error("unknown method " + method);
}

function write(message) {
  process.stdout.write(JSON.stringify(message) + "\n");
}

const lines = createInterface({ input: process.stdin });
lines.on("line", (line) => {
  let request;
  try {
    request = JSON.parse(line);
  } catch {
    return;
  }
  try {
    write({ id: request.id, result: handle(request.method, request.params ?? {}) });
  } catch (error) {
    const message = error && error.message !== undefined ? error.message : String(error);
    write({ id: request.id, error: { code: "plugin", message } });
  }
});
)js";

// draw empties the host first, so update can call it again without doubling the cards. The
// `data-zenip-part` value is the same key the server half lists in `parts`; if the two differ, a
// comment no longer finds its card. Labels and values go in through textContent, so markup in a
// block shows as plain text. Missing data draws an empty grid.
constexpr std::string_view browser_module_text = R"js(// The browser half of a zenip plugin. zenip imports this module and calls mount() once
// per block, and update() when the page changes on disk.

function draw(host, block) {
  host.replaceChildren();
  const grid = document.createElement("div");
  grid.className = "__ID__-cards";
  const items = (block.data && block.data.items) || [];
  for (const item of items) {
    const card = document.createElement("div");
    card.className = "__ID__-card";
    // Anything carrying data-zenip-part can be commented on.
    card.setAttribute("data-zenip-part", item.key);
    const label = document.createElement("strong");
    label.textContent = item.label;
    const value = document.createElement("span");
    value.textContent = item.value;
    card.append(label, value);
    grid.append(card);
  }
  host.append(grid);
}

export function mount(host, block, api) {
  draw(host, block);
  return {
    update(next) {
      draw(host, next);
    },
  };
}
)js";

// With id `cards` the classes become `.cards-cards` and `.cards-card`. The browser module builds
// the same names from the same mark, so a class renamed here must be renamed there.
constexpr std::string_view browser_style_text = R"css(/* Every class starts with the plugin id so that zenip's own rules never reach these
   elements; zenip keeps the rules of this file inside the block. */
.__ID__-cards {
  display: grid;
  grid-template-columns: repeat(auto-fill, minmax(180px, 1fr));
  gap: 10px;
}

.__ID__-card {
  display: flex;
  flex-direction: column;
  gap: 4px;
  padding: 12px 14px;
  border: 1px solid var(--line);
  border-radius: 10px;
  background: var(--surface);
}

.__ID__-card span {
  color: var(--muted);
}
)css";

}  // namespace

// The order of the parts is fixed by TOML: a key belongs to the table header above it, so id,
// name, description, version and fences must come before `[server]`, or the reader would take them
// for keys of that table.
std::string scaffold_manifest(std::string_view id, std::string_view fence) {
  std::string out;
  out += fmt::format("id = \"{}\"\n", id);
  out += fmt::format("name = \"{}\"\n", id);
  out += fmt::format("description = \"Draws ```{} blocks as cards\"\n", fence);
  out += "version = \"0.1.0\"\n";
  out += fmt::format("fences = [\"{}\"]\n", fence);
  out += "\n";
  out += "# Any program that reads one JSON request per line on stdin and answers on stdout will do.\n";
  out += "# It runs in this folder, without a shell.\n";
  // These names must match the files scaffold_plugin writes: `server.mjs` here, `browser.js` and
  // `browser.css` below.
  out += "[server]\ncommand = [\"node\", \"server.mjs\"]\n";
  out += "\n";
  out += "# An ES module the browser imports to draw the block.\n";
  out += "[browser]\nmodule = \"browser.js\"\nstyle = \"browser.css\"\n";
  out += "\n";
  out += "# How the / menu of the page editor offers the fence: a title, one line in the list,\n";
  out += "# a longer text on when to use it beside the list, and a picture the server half\n";
  out += "# draws from `example` (without one, from the first such block of the book).\n";
  out += "# Add one [[blocks]] entry per fence.\n";
  out += fmt::format("[[blocks]]\nfence = \"{}\"\n", fence);
  out += "title = \"Cards\"\n";
  out += "summary = \"Parts of a system side by side\"\n";
  out += "usage = \"One card per part, each with what it does. Comments go on single cards.\"\n";
  // TOML drops a newline that directly follows the opening quotes, so the example's value begins
  // with its first line and not with an empty one.
  out += fmt::format("example = \"\"\"\n{}\"\"\"\n", example_lines);
  return out;
}

// Has no `__ID__` to fill in, so it returns a view of the constant itself, which lives as long as
// the program.
std::string_view scaffold_server_module() { return server_module_text; }

std::string scaffold_browser_module(std::string_view id) {
  return text::replace_all_text(browser_module_text, "__ID__", id);
}

std::string scaffold_browser_style(std::string_view id) { return text::replace_all_text(browser_style_text, "__ID__", id); }

// Describes the behaviour of the server and browser templates above, so a change to their
// requests, fields or part keys belongs in this text too. Only the pieces that carry the id or the
// fence go through fmt::format.
std::string scaffold_readme(std::string_view id, std::string_view fence) {
  std::string out;
  out += fmt::format("# {}\n\n", id);
  out += fmt::format("A zenip plugin that draws fenced blocks written like this:\n\n```{}\n{}```\n\n", fence,
                     example_lines);
  out += "## Server half\n\n";
  out += "`server.mjs` answers two requests, one JSON object per line:\n\n";
  // Appended as plain text: the braces in these lines are meant literally, and fmt::format would
  // read them as placeholders.
  out += "- `initialize {protocol, zenip, plugin}`, answered with `{}`;\n";
  out += "- `render {lang, source, page, root}`, answered with `{html?, data?, parts?, diagnostics?}`.\n\n";
  out += "`parts` are the elements a comment can point at, `{key, label}`. `diagnostics` are "
         "`{severity, message, line}`, with `line` counted inside the block. Anything the server half writes to "
         "stderr ends up in ";
  out += fmt::format("`~/.config/zenip/logs/plugin-{}.log`.\n\n", id);
  out += "## The / menu\n\n";
  out += "`[[blocks]]` in `zenip-plugin.toml` says how the page editor offers the fence: `title`, `summary` for the "
         "list, `usage` for the text beside it, and `example`, which the server half draws as its picture.\n\n";
  out += "## Browser half\n\n";
  out += "`browser.js` exports `mount(host, block, api)`. `block` carries what the server half returned plus "
         "`source`, `lang`, `page` and `key`. Every element with a `data-zenip-part` attribute (its value a part's "
         "key) can be commented on: zenip adds the click handling and the badges with the numbers of its threads, "
         "and a thread whose part is not drawn stands in the margin beside the block. `api.comment(part)` opens the "
         "comment composer from the plugin's own controls, and `api.number(comment)` names the number a thread "
         "carries on the page. A block that the reader may change in place calls `api.update(source)` with the new "
         "body of the fence; zenip writes it into the page like a human's edit, merged with what changed meanwhile, "
         "and draws the block again from the page.\n\n";
  out += "## Styling\n\n";
  // Formatted for the one `{}` that takes the id: with `cards` the sentence reads "starts with
  // `cards-`", the prefix the templates give their classes.
  out += fmt::format(
      "With zenip's CSS variables the block follows the light and the dark theme: `--surface`, `--surface-2`, "
      "`--line`, `--text`, `--muted`, `--accent`. Every class and id starts with `{}-`: zenip keeps `browser.css` "
      "inside the block, but only the prefix keeps zenip's own rules off the plugin's elements.\n",
      id);
  return out;
}

}  // namespace zenip::plugin
