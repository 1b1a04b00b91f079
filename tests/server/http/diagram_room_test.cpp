// The room the page the server draws keeps for a Mermaid diagram before the pages draw
// it, reckoned from the diagram's outline: its ranks, its messages, its classes.
#include <gtest/gtest.h>

#include <string>

#include "format/mermaid/mermaid.hpp"
#include "server/http/diagram_room.hpp"

namespace zenip::server::http {
namespace {

model::DiagramEntry mermaid(const std::string& source) {
  model::DiagramEntry entry;
  entry.format = "mermaid";
  entry.source = source;
  entry.outline = format::mermaid::prepare_mermaid(source);
  return entry;
}

TEST(DiagramRoom, ARankMoreDownThePageIsTallerAndAcrossItWider) {
  const auto two = diagram_room(mermaid("flowchart TD\n  a[One] --> b[Two]\n"));
  const auto four = diagram_room(mermaid("flowchart TD\n  a[One] --> b[Two]\n  b --> c[Six]\n  c --> d[Ten]\n"));
  const auto across = diagram_room(mermaid("flowchart LR\n  a[One] --> b[Two]\n  b --> c[Six]\n  c --> d[Ten]\n"));
  ASSERT_TRUE(two && four && across);
  EXPECT_GT(four->height, two->height);
  EXPECT_EQ(four->width, two->width);
  EXPECT_GT(across->width, across->height);
  EXPECT_LT(across->height, four->height);
}

TEST(DiagramRoom, AMessageMoreIsTallerAndACycleStillEnds) {
  const auto one = diagram_room(mermaid("sequenceDiagram\n  A->>B: ask\n"));
  const auto three = diagram_room(mermaid("sequenceDiagram\n  A->>B: ask\n  B-->>A: answer\n  A->>B: thanks\n"));
  ASSERT_TRUE(one && three);
  EXPECT_GT(three->height, one->height);
  const auto cycle = diagram_room(mermaid("flowchart TD\n  a --> b\n  b --> c\n  c --> a\n"));
  ASSERT_TRUE(cycle);
  EXPECT_EQ(cycle->height, diagram_room(mermaid("flowchart TD\n  a --> b\n  b --> c\n"))->height);
}

TEST(DiagramRoom, WhatTheOutlineDoesNotMeasureHasNone) {
  EXPECT_FALSE(diagram_room(mermaid("pie\n  \"a\" : 1\n")));
  auto picture = mermaid("flowchart TD\n  a --> b\n");
  picture.format = "svg";
  EXPECT_FALSE(diagram_room(picture));
}

}  // namespace
}  // namespace zenip::server::http
