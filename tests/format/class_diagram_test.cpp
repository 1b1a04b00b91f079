/*
 * Feeds short class and state diagrams to the class reader and compares the outline, written out
 * as compact strings, with the expected nodes, edges and diagnostics. Every table entry gets a
 * fresh outline, so no case sees the nodes of another. The outline's kind has to be set before the
 * parse, because the reader's answer depends on it: a lone `}` is an error in a class diagram and
 * passes without one in a state diagram.
 */
#include <gtest/gtest.h>

#include "format/mermaid/class_diagram.hpp"
#include "outline_text.hpp"

namespace zenip::format::mermaid {
namespace {

// In the expected strings, `A=Label A@1` is id, label and line, `<...>` holds the annotation,
// `{...}` the namespace and `[...]` the members. The last two fields have defaults, so most
// entries name only text, nodes and edges.
struct ClassCase {
  std::string text;
  std::string nodes;
  std::string edges;
  std::string diagnostics = "";
  std::string kind = "class";
};

void expect_classes(const std::vector<ClassCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    model::DiagramOutline outline;
    outline.kind = c.kind;
    parse_class_diagram(outline, c.text);
    EXPECT_EQ(test::nodes_text(outline), c.nodes);
    EXPECT_EQ(test::edges_text(outline), c.edges);
    EXPECT_EQ(test::diagnostics_text(outline), c.diagnostics);
  }
}

// A label needs a blank before its colon, so `A --> B: owns` gives nothing at all. In `Zoo--Bar`
// the last `o` goes to the operator `o--`, which leaves the id `Zo`. Multiplicities in quotes are
// dropped from the ends.
TEST(ClassReader, Relations) {
  expect_classes({
      {"classDiagram\nAnimal <|-- Duck", "Animal@2, Duck@2", "Animal inheritance back Duck @2"},
      {"Duck --|> Animal", "Duck@1, Animal@1", "Duck inheritance Animal @1"},
      {"A --> B : owns", "A@1, B@1", "A association B |owns| @1"},
      {"A --> B: owns", "", ""},
      {"A-->B:owns", "", ""},
      {"Customer \"1\" --> \"*\" Ticket", "Customer@1, Ticket@1", "Customer association Ticket @1"},
      {"A *-- B\nA o-- C\nA <.. D\nA ..|> E\nA .. F\nA -- G",
       "A@1, B@1, C@2, D@3, E@4, F@5, G@6",
       "A composition B @1, A aggregation C @2, A dependency back D @3, A realization E @4, A dashed-link F @5, "
       "A link G @6"},
      // By row, not by position.
      {"Zoo--Bar", "Zo@1, Bar@1", "Zo aggregation Bar @1"},
      {"A -- B --> C", "", ""},
      {"A --> B;", "A@1, B@1", "A association B @1"},
      {"[*] --> Idle", "", "", "", "state"},
      {"Idle --> Working", "Idle@1, Working@1", "Idle association Working @1", "", "state"},
  });
}

// A body left open keeps the members read so far and is reported on its opening line. Later
// mentions with members stretch the node's lines, as in `Animal@1-2`. `Box~T~` and `Box` stay two
// nodes, since the id keeps its type parameter.
TEST(ClassReader, ClassesAndMembers) {
  expect_classes({
      {"class Animal {\n  +name\n  <<interface>>\n  +run()\n\n  -age\n}",
       "Animal<interface>@1-7 [+name; +run(); -age]", ""},
      {"class Animal {\n+name", "Animal@1-2 [+name]", "", "E unclosed class body, a `}` is missing@1"},
      {"Animal : +name\nAnimal : <<service>>", "Animal<service>@1 [+name]", ""},
      {"Animal : +name\nAnimal : +age", "Animal@1-2 [+name; +age]", ""},
      {"1bad : +y", "", ""},
      {"class Box~T~\nBox --> A", "Box~T~=Box@1, Box@2, A@2", "Box association A @2"},
      {"class A[\"Label A\"]", "A=Label A@1", ""},
      {"class Ünïcode\nÜnïcode --> Straße", "Ünïcode@1, Straße@2", "Ünïcode association Straße @2"},
      {"classDiagram\ndirection LR\nnote for A \"hi\"\n<<interface>> A", "", ""},
  });
}

TEST(ClassReader, Namespaces) {
  expect_classes({
      {"namespace Zoo {\nclass A\n}\nclass B", "A{Zoo}@2, B@4", ""},
      {"namespace Outer {\nnamespace Inner {\n}\nclass A\n}", "A@4", ""},
      {"}", "", "", "E a `}` with no class body or namespace to close@1"},
      {"}", "", "", "", "state"},
  });
}

// An empty annotation is still an annotation and gives an empty string, while brackets in the
// wrong order give no value. Callers have to tell the two apart.
TEST(ClassReader, Helpers) {
  EXPECT_EQ(read_annotation("<< interface >>"), "interface");
  EXPECT_EQ(read_annotation("<<>>"), "");
  EXPECT_EQ(read_annotation(">> <<"), std::nullopt);
  EXPECT_EQ(read_relation_end(" \"1\" B;; "), "B");
  EXPECT_EQ(read_relation_end("A \"many\""), "A");
  EXPECT_TRUE(is_class_name("_a.b~T~"));
  EXPECT_FALSE(is_class_name("a-b"));
  EXPECT_FALSE(is_class_name("9a"));
  EXPECT_FALSE(is_class_name(""));
}

}  // namespace
}  // namespace zenip::format::mermaid
