// New names for the nodes of a Mermaid diagram's source, as the human gives them on the
// drawn diagram. A node whose drawn name is its key (`Stop`, a class `Order`) is
// renamed everywhere the source names it, and the rename is recorded so conversations
// on it follow; a node drawn with a label of its own (`A["Start"]`) keeps its key and
// takes the new label.

// Text in brackets, quotes, pipes or after a colon is a label, never a key.
const openers: Record<string, string> = { "[": "]", "(": ")", "{": "}", '"': '"', "|": "|" };

function isKeyChar(char: string | undefined): boolean {
  return char !== undefined && /[\p{L}\p{N}_-]/u.test(char);
}

// The source with every key `from` outside labels and comments written as `to`.
export function renameKey(source: string, from: string, to: string): string {
  return source
    .split("\n")
    .map((line) => {
      if (line.trim().startsWith("%%")) return line;
      let out = "";
      let at = 0;
      const closers: string[] = [];
      while (at < line.length) {
        const char = line[at] as string;
        if (closers.length > 0) {
          if (char === closers.at(-1)) closers.pop();
          else if (char !== '"' && openers[char] !== undefined && closers.at(-1) !== '"') closers.push(openers[char]);
          out += char;
          at += 1;
          continue;
        }
        if (char === ":") return out + line.slice(at);
        if (openers[char] !== undefined) {
          closers.push(openers[char]);
          out += char;
          at += 1;
          continue;
        }
        // A dash run is an arrow, not part of a key, when it follows a space or a key's end.
        if (line.startsWith(from, at) && !isKeyChar(line[at - 1]) && !isKeyChar(line[at + from.length])) {
          out += to;
          at += from.length;
          continue;
        }
        out += char;
        at += 1;
      }
      return out;
    })
    .join("\n");
}

// The source with the label of node `key` written as `label`; none when the source
// gives the node no label of its own.
export function relabel(source: string, key: string, label: string): string | undefined {
  const escaped = key.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  const pattern = new RegExp(`(^|[^\\p{L}\\p{N}_-])(${escaped})(\\(\\[|\\[\\[|\\[\\(|\\(\\(|\\[|\\(|\\{\\{|\\{|>)("?)([^\\]\\)\\}"]*)("?)`, "u");
  const match = pattern.exec(source);
  if (match === null) return undefined;
  const quoted = match[4] === '"' || /[^\p{L}\p{N} _-]/u.test(label);
  const start = match.index + (match[1] ?? "").length + key.length + (match[3] ?? "").length;
  const end = start + (match[4] ?? "").length + (match[5] ?? "").length + (match[6] ?? "").length;
  const text = quoted ? `"${label.replace(/"/g, "#quot;")}"` : label;
  return source.slice(0, start) + text + source.slice(end);
}
