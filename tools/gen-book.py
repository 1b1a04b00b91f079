#!/usr/bin/env python3
"""Writes the benchmark book: PAGES pages (1,000 unless told) and a glossary page.

Usage: gen-book.py OUTDIR [PAGES] [--shape real|listings]

Each page page-NNNN.md has front matter (title, order, status), a title and six
sections; a section holds three paragraphs of 40 words, each ending in a link to
another page, inline code and bold text, then a task list, a table and a Mermaid
flowchart; one section of each page holds a code block. glossary.md defines terms
that the pages use. The pages come from a generator of this script's own, seeded
with one number: every run, on every machine and with every Python, writes the
same book, so that figures of different runs are comparable.

With --shape real the book is shaped as a real guide is instead: PAGES pages (240
unless told) in folders up to four levels deep, each folder with its home page
(index.md), numbered names in reading order, and a pictures folder of sixteen figures
of some tens of KiB. Most pages hold a few sections of prose, one in six runs long;
sections have sub-sections, many outside links and links to other pages, code blocks
in several languages, wide tables, pictures, lists, quotes and, on one page in four (as
in books that draw some), Mermaid flowcharts and sequence diagrams.

With --shape listings the book is the real-shaped one written as books with HTML of
their own are: each code block inside a listing's tags (<Listing number="1-1"
file-name="main.rs" caption="...">, the fenced code, </Listing>, each on lines of its
own between blank lines), the paragraphs of every third section inside a <div> of a
note's class, and each section's first paragraph naming a file in a <span> of its
own."""
import os
import posixpath
import struct
import sys
import zlib

WORDS = "zenip book page agent diagram comment review render server state record event anchor".split()
STATUSES = ("draft", "review", "done")
SECTIONS = 6
PARAGRAPHS = 3
WORDS_PER_PARAGRAPH = 40

GLOSSARY = """---
title: Glossary
---

# Glossary

## Anchor (anchors)
The place in a page that a comment or a link points at.

## Record (records)
One entry of the server's store, written and read through its field table.

## Section (sections)
A part of a page under a second-level heading.

## Flowchart
A diagram of boxes joined by arrows.

## Task list
A list whose items carry a box that is ticked when the task is done.
"""

CODE_BLOCKS = (
    ("cpp", ["int pages(const Book& book) {", "  return static_cast<int>(book.pages.size());", "}"]),
    ("python", ["def pages(book):", "    return len(book.pages)"]),
    ("json", ['{"page": %d, "status": "draft", "links": [1, 2, 3]}']),
    ("bash", ["zenip open . --session bench", "zenip page list d1 | head -n %d"]),
)


class Seeded:
    """A 64-bit linear congruential generator (Knuth's MMIX constants): small, and the
    same everywhere, unlike a library's generator that may change between versions."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFFFFFFFFFF

    def below(self, n):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) & 0xFFFFFFFFFFFFFFFF
        return (self.state >> 33) % n


def page_text(i, pages, rng):
    lines = ["---", "title: Page %d" % i, "order: %d" % i, "status: %s" % STATUSES[i % len(STATUSES)], "---", "",
             "# Page %d" % i, ""]
    code_section = i % SECTIONS
    for s in range(SECTIONS):
        lines += ["## Section %d" % s, ""]
        for _ in range(PARAGRAPHS):
            words = " ".join(WORDS[rng.below(len(WORDS))] for _ in range(WORDS_PER_PARAGRAPH))
            lines += [words + " [link](page-%04d.md) `code` **bold**" % rng.below(pages), ""]
        lines += ["- [ ] task one", "- [x] task two", "", "| a | b |", "|---|---|", "| %d | %d |" % (s, i), ""]
        lines += ["```mermaid", "flowchart TD", "  A%d-->B%d" % (s, s), "```", ""]
        if s == code_section:
            language, body = CODE_BLOCKS[i % len(CODE_BLOCKS)]
            lines += ["```" + language] + [line.replace("%d", str(i)) for line in body] + ["```", ""]
    return "\n".join(lines)


# The real-shaped book: what documentation sites hold, in the proportions seen in
# programming books (mostly prose, a code block every few paragraphs, a table and a
# picture now and then, a diagram in some sections).
REAL_WORDS = ("the a value type function call returns borrow owner thread reference memory "
              "compiler error module crate trait lifetime closure iterator string vector "
              "pattern match struct enum method field test build release signal worker "
              "queue history version change request answer").split()
REAL_SECTIONS = 10
REAL_CODE = (
    ("rust", ["fn main() {", "    let mut total = 0;", "    for (i, word) in text.split_whitespace().enumerate() {",
              "        if word.len() > %d { total += i; }", "    }", "    println!(\"{total}\");", "}"]),
    ("python", ["import json", "", "def load(path: str) -> dict:", "    with open(path, encoding=\"utf-8\") as f:",
                "        data = json.load(f)", "    return {k: v for k, v in data.items() if v > %d}"]),
    ("typescript", ["export async function pages(book: string): Promise<string[]> {",
                    "  const answer = await fetch(`/api/${book}?limit=%d`);",
                    "  if (!answer.ok) throw new Error(answer.statusText);", "  return (await answer.json()).pages;", "}"]),
    ("bash", ["set -euo pipefail", "for file in docs/*.md; do", "  wc -w \"$file\" | awk '$1 > %d'", "done"]),
    ("toml", ["[package]", "name = \"book\"", "version = \"0.%d.0\"", "edition = \"2021\"", "", "[dependencies]",
              "serde = { version = \"1\", features = [\"derive\"] }"]),
    ("cpp", ["#include <vector>", "", "int sum(const std::vector<int>& values) {", "  int total = %d;",
             "  for (int value : values) total += value;", "  return total;", "}"]),
    ("go", ["package main", "", "import \"fmt\"", "", "func main() {", "\tfor i := 0; i < %d; i++ {",
            "\t\tfmt.Println(i)", "\t}", "}"]),
    ("json", ["{", "  \"name\": \"book\",", "  \"pages\": %d,", "  \"tags\": [\"guide\", \"reference\"]", "}"]),
)
REAL_SITES = ("docs.example.org", "blog.example.com", "wiki.example.net", "specs.example.org", "forum.example.com")
# The file a listing of each language's code is named after.
LISTING_FILES = {"rust": "src/main.rs", "python": "load.py", "typescript": "pages.ts", "bash": "count.sh", "toml": "Cargo.toml",
                 "cpp": "sum.cpp", "go": "main.go", "json": "book.json"}


def real_words(rng, count):
    return " ".join(REAL_WORDS[rng.below(len(REAL_WORDS))] for _ in range(count))


def real_paragraph(rng, links):
    """`links`: the link texts to other pages of the book that a sentence may end in."""
    sentences = []
    for _ in range(4 + rng.below(3)):
        sentence = real_words(rng, 10 + rng.below(10))
        kind = rng.below(6)
        if kind in (0, 5):
            site = REAL_SITES[rng.below(len(REAL_SITES))]
            sentence += " [%s](https://%s/%s/%d)" % (real_words(rng, 2), site, REAL_WORDS[rng.below(len(REAL_WORDS))], rng.below(1000))
        elif kind == 1:
            sentence += " `%s_%d()`" % (REAL_WORDS[rng.below(len(REAL_WORDS))], rng.below(100))
        elif kind == 2:
            sentence += " [the page on %s](%s)" % (REAL_WORDS[rng.below(len(REAL_WORDS))], links[rng.below(len(links))])
        elif kind == 3:
            sentence += " *%s*" % real_words(rng, 2)
        sentences.append(sentence[0].upper() + sentence[1:] + ".")
    return " ".join(sentences)


PICTURES = 16


def real_page_text(i, path, plan, rng, listings):
    """Page `i` of the plan, at `path` (its id): a title, a lead and some sections (most
    pages a few, one in six long), some with sub-sections; code, tables, pictures, lists,
    quotes and on one page in four Mermaid diagrams, as real guides hold them.
    `listings`: with HTML of the book's own around its code and notes (--shape listings)."""
    folder = posixpath.dirname(path)
    relative = lambda target: posixpath.relpath(target, folder or ".")
    links = [relative(plan[rng.below(len(plan))] + ".md") for _ in range(6)]
    title = real_words(rng, 3).capitalize()
    lines = ["---", "title: %s" % title, "---", "", "# %s" % title, ""]
    lines += [real_paragraph(rng, links), ""]
    sections = 12 + rng.below(8) if rng.below(6) == 0 else 2 + rng.below(5)
    # Drawn from the generator, not from the page's number: a reader of every tenth page
    # meets diagrams and pictures as often as one of every page.
    draws = rng.below(4) == 0
    opens_with_picture = rng.below(3) == 0
    for s in range(sections):
        lines += ["## %d.%d %s" % (i, s, real_words(rng, 3).capitalize()), ""]
        noted = listings and s % 3 == 2
        if noted:
            lines += ['<div class="warning">', ""]
        for p in range(2 + rng.below(3)):
            if p == 2 and rng.below(2) == 0:
                lines += ["### %s" % real_words(rng, 4).capitalize(), ""]
            paragraph = real_paragraph(rng, links)
            if listings and p == 0:
                paragraph += ' See <span class="filename">%s</span>.' % LISTING_FILES[REAL_CODE[(i + s) % len(REAL_CODE)][0]]
            lines += [paragraph, ""]
            if p == 1:
                language, body = REAL_CODE[(i + s) % len(REAL_CODE)]
                code = ["```" + language] + [line.replace("%d", str(i * 10 + s)) for line in body] + ["```", ""]
                if listings:
                    caption = real_words(rng, 4).capitalize()
                    code = ['<Listing number="%d-%d" file-name="%s" caption="%s">' % (i, s + 1, LISTING_FILES[language], caption), ""] + code + ["</Listing>", ""]
                lines += code
        if noted:
            lines += ["</div>", ""]
        if s % 3 == 1:
            lines += ["| Name | Kind | Since | Default | Meaning |", "|---|---|---|---|---|"]
            for r in range(6):
                lines.append("| `%s_%d` | %s | 1.%d | `%d` | %s |" % (REAL_WORDS[rng.below(len(REAL_WORDS))], r, REAL_WORDS[rng.below(len(REAL_WORDS))], rng.below(80), rng.below(100), real_words(rng, 8)))
            lines.append("")
        if s % 4 == 2 or (s == 0 and opens_with_picture):
            lines += ["![%s](%s)" % (real_words(rng, 3), relative("pictures/figure-%02d.png" % rng.below(PICTURES))), ""]
        if s % 5 == 0:
            lines += ["- " + real_words(rng, 8) for _ in range(4)] + [""]
        if draws and s % 4 == 3:
            if s % 8 == 3:
                lines += ["```mermaid", "flowchart LR", "  A%d[%s] --> B%d{%s}" % (s, real_words(rng, 2), s, real_words(rng, 1)),
                          "  B%d -->|yes| C%d[%s]" % (s, s, real_words(rng, 2)), "  B%d -->|no| D%d[%s]" % (s, s, real_words(rng, 2)),
                          "  C%d --> E%d[%s]" % (s, s, real_words(rng, 2)), "  D%d --> E%d" % (s, s), "```", ""]
            else:
                lines += ["```mermaid", "sequenceDiagram", "  participant Reader", "  participant Server",
                          "  Reader->>Server: %s" % real_words(rng, 3), "  Server-->>Reader: %s" % real_words(rng, 3),
                          "  Reader->>Server: %s" % real_words(rng, 2), "```", ""]
        lines += ["> " + real_paragraph(rng, links), ""] if s % 6 == 5 else []
    return "\n".join(lines)


def real_plan(pages, rng):
    """The page ids of a real-shaped book of `pages` pages: a home page, then eight parts,
    each a folder with its own home page, holding pages and folders, three levels of them
    at most under the part (numbered names, in the order they are read)."""
    plan = ["index"]

    def name(n):
        return "%02d-%s-%s" % (n, REAL_WORDS[rng.below(len(REAL_WORDS))], REAL_WORDS[rng.below(len(REAL_WORDS))])

    def folder(prefix, depth, budget):
        plan.append(prefix + "index")
        used = 1
        n = 1
        while used < budget:
            left = budget - used
            if depth < 4 and left >= 5 and rng.below(3) == 0:
                used += folder(prefix + name(n) + "/", depth + 1, min(left, 4 + rng.below(10)))
            else:
                plan.append(prefix + name(n))
                used += 1
            n += 1
        return used

    parts = min(8, pages - 1)
    left = pages - 1
    for part in range(parts):
        budget = left // (parts - part)
        folder(name(part + 1) + "/", 1, budget)
        left -= budget
    return plan


def png(width, height, shade, noise):
    """A figure of bands in one hue with a grain over it (`noise`, random bytes rows are cut
    from): a file about the size a book's figure has, some tens of KiB."""
    grain_rows = (height + 3) // 4
    def row(y):
        base = bytes(((shade + (y // 20) * 12) % 256, 120, (200 - shade) % 256)) * width
        start = (y // 4 * 7919) % (len(noise) - width * 3)
        return bytes(b ^ (n & 1) for b, n in zip(base, noise[start:start + width * 3]))
    rows = b"".join(b"\x00" + row(y) for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def write_real_book(out, pages, listings):
    rng = Seeded(2)
    os.makedirs(os.path.join(out, "pictures"), exist_ok=True)
    noise = bytes(rng.below(256) for _ in range(1 << 16))
    for n in range(PICTURES):
        with open(os.path.join(out, "pictures", "figure-%02d.png" % n), "wb") as f:
            f.write(png(720 - (n % 5) * 60, 260 + (n % 4) * 60, n * 37, noise))
    plan = real_plan(pages, rng)
    for i, path in enumerate(plan):
        file = os.path.join(out, *path.split("/")) + ".md"
        os.makedirs(os.path.dirname(file), exist_ok=True)
        with open(file, "w", encoding="utf-8", newline="\n") as f:
            f.write(real_page_text(i, path, plan, rng, listings))


def main(argv):
    if len(argv) < 2 or argv[1].startswith("-"):
        print(__doc__)
        return 0 if len(argv) > 1 and argv[1] in ("-h", "--help") else 2
    shape = argv[argv.index("--shape") + 1:argv.index("--shape") + 2] if "--shape" in argv else []
    real = shape in (["real"], ["listings"])
    argv = [arg for arg in argv if arg not in ("--shape", "real", "listings")]
    out = argv[1]
    pages = int(argv[2]) if len(argv) > 2 else (240 if real else 1000)
    if pages < 1:
        print("gen-book.py: PAGES must be at least 1", file=sys.stderr)
        return 2
    os.makedirs(out, exist_ok=True)
    if real:
        write_real_book(out, pages, shape == ["listings"])
        return 0
    rng = Seeded(1)
    for i in range(pages):
        with open(os.path.join(out, "page-%04d.md" % i), "w", encoding="utf-8", newline="\n") as f:
            f.write(page_text(i, pages, rng))
    with open(os.path.join(out, "glossary.md"), "w", encoding="utf-8", newline="\n") as f:
        f.write(GLOSSARY)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
