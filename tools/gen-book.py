#!/usr/bin/env python3
"""Writes the benchmark book: PAGES pages (1,000 unless told) and a glossary page.

Usage: gen-book.py OUTDIR [PAGES]

Each page page-NNNN.md has front matter (title, order, status), a title and six
sections; a section holds three paragraphs of 40 words, each ending in a link to
another page, inline code and bold text, then a task list, a table and a Mermaid
flowchart; one section of each page holds a code block. glossary.md defines terms
that the pages use. The pages come from a generator of this script's own, seeded
with one number: every run, on every machine and with every Python, writes the
same book, so that figures of different runs are comparable."""
import os
import sys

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


def main(argv):
    if len(argv) < 2 or argv[1].startswith("-"):
        print(__doc__)
        return 0 if len(argv) > 1 and argv[1] in ("-h", "--help") else 2
    out = argv[1]
    pages = int(argv[2]) if len(argv) > 2 else 1000
    if pages < 1:
        print("gen-book.py: PAGES must be at least 1", file=sys.stderr)
        return 2
    os.makedirs(out, exist_ok=True)
    rng = Seeded(1)
    for i in range(pages):
        with open(os.path.join(out, "page-%04d.md" % i), "w", encoding="utf-8", newline="\n") as f:
            f.write(page_text(i, pages, rng))
    with open(os.path.join(out, "glossary.md"), "w", encoding="utf-8", newline="\n") as f:
        f.write(GLOSSARY)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
