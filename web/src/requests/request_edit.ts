// One request of a `.http` text taken apart for the card's form (method, URL, headers,
// body) and put back: only the request line, its header lines and its body are
// rewritten; the separator, the comments, the `@name`, the lines that continue the URL
// and the scripts after the body stay as they were, and so do the other requests.

export interface RequestFields {
  method: string;
  url: string;
  // What follows the URL on the request line (an HTTP version), kept as written.
  version: string;
  headers: string;
  body: string;
}

// Where each piece of one request stands, in lines from 0 (ends exclusive).
interface RequestSpan {
  line: number;
  headersStart: number;
  headersEnd: number;
  bodyStart: number;
  bodyEnd: number;
}

const methodLine = /^(GET|POST|PUT|PATCH|DELETE|HEAD|OPTIONS|TRACE|CONNECT)\s+\S/;
const headerLine = /^[!#$%&'*+.^_`|~0-9A-Za-z-]+\s*:/;
// A response script or a response reference ends the body.
const afterBody = /^(>\s*\{%|>\s*\S|<>\s)/;

function linesOf(source: string): string[] {
  return source.split("\n").map((line) => line.replace(/\r$/, ""));
}

// The request lines of the text, in order, as the card numbers them.
function requestLines(lines: string[]): number[] {
  const found: number[] = [];
  let taken = false;
  lines.forEach((line, at) => {
    if (line.startsWith("###")) taken = false;
    else if (!taken && (methodLine.test(line) || /^https?:\/\//.test(line))) {
      found.push(at);
      taken = true;
    }
  });
  return found;
}

function spanOf(lines: string[], index: number): RequestSpan | undefined {
  const line = requestLines(lines)[index];
  if (line === undefined) return undefined;
  let at = line + 1;
  // Lines that continue the URL (indented query parts) belong to the request line.
  while (at < lines.length && /^\s+[?&]/.test(lines[at] ?? "")) at++;
  const headersStart = at;
  while (at < lines.length && headerLine.test(lines[at] ?? "")) at++;
  const headersEnd = at;
  let end = at;
  while (end < lines.length && !(lines[end] ?? "").startsWith("###") && !afterBody.test(lines[end] ?? "")) end++;
  let bodyStart = headersEnd;
  while (bodyStart < end && (lines[bodyStart] ?? "").trim() === "") bodyStart++;
  let bodyEnd = end;
  while (bodyEnd > bodyStart && (lines[bodyEnd - 1] ?? "").trim() === "") bodyEnd--;
  return { line, headersStart, headersEnd, bodyStart, bodyEnd };
}

// The fields of the request numbered `index` (from 0), none when the text has no such request.
export function requestFields(source: string, index: number): RequestFields | undefined {
  const lines = linesOf(source);
  const span = spanOf(lines, index);
  if (span === undefined) return undefined;
  const requestLine = lines[span.line] ?? "";
  const words = requestLine.trim().split(/\s+/);
  const hasMethod = methodLine.test(requestLine);
  const method = hasMethod ? (words[0] ?? "GET") : "GET";
  const rest = hasMethod ? words.slice(1) : words;
  const last = rest.at(-1) ?? "";
  const versioned = rest.length > 1 && /^HTTP\/\S+$/.test(last);
  return {
    method,
    url: (versioned ? rest.slice(0, -1) : rest).join(" "),
    version: versioned ? last : "",
    headers: lines.slice(span.headersStart, span.headersEnd).join("\n"),
    body: lines.slice(span.bodyStart, span.bodyEnd).join("\n"),
  };
}

// The text with the request numbered `index` made of `fields`; the text as it was when
// it has no such request.
export function withRequest(source: string, index: number, fields: RequestFields): string {
  const crlf = source.includes("\r\n");
  const lines = linesOf(source);
  const span = spanOf(lines, index);
  if (span === undefined) return source;
  const requestLine = [fields.method, fields.url.trim(), fields.version].filter((word) => word !== "").join(" ");
  const headers = fields.headers.split("\n").map((line) => line.trimEnd()).filter((line) => line !== "");
  const body = fields.body.replace(/\s+$/, "");
  const after = lines.slice(span.bodyEnd);
  const rebuilt = [
    ...lines.slice(0, span.line),
    requestLine,
    ...lines.slice(span.line + 1, span.headersStart),
    ...headers,
    ...(body === "" ? [] : ["", ...body.split("\n")]),
    // What followed the body (a blank line, the next request, a script) keeps its place.
    ...(after.length > 0 && (after[0] ?? "").trim() !== "" ? [""] : []),
    ...after,
  ];
  // A text that ended with a line feed still does.
  if (lines.at(-1) === "" && rebuilt.at(-1) !== "") rebuilt.push("");
  return rebuilt.join(crlf ? "\r\n" : "\n");
}
