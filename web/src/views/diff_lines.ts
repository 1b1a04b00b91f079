// How the lines of a diff block are numbered, the same way the server's book check
// counts them: a mark in a diff counts by the new version, so it never sits on a
// removed line.

// A line the change removes: any non-empty line that starts with "-", a lone "-"
// (a removed empty line) included.
export function isRemovedLine(line: string): boolean {
  return line.startsWith("-");
}

const largestNumber = 4294967295;

// The number of each line of the block, or none for a hunk header, a removed line or
// a line after a header that gives no number.
export function lineNumbers(lines: string[], start: number, diff: boolean): (number | undefined)[] {
  if (!diff) return lines.map((_, at) => start + at);
  let next = start;
  let on = true;
  return lines.map((line) => {
    if (line.startsWith("@@")) {
      // The new version's first line: the digits right after the header's first "+".
      const plus = line.indexOf("+");
      const digits = plus < 0 ? null : /^\d+/.exec(line.slice(plus + 1));
      const number = digits === null ? NaN : Number(digits[0]);
      on = number <= largestNumber;
      if (on) next = number;
      return undefined;
    }
    if (isRemovedLine(line)) return undefined;
    const number = next;
    next += 1;
    return on ? number : undefined;
  });
}
