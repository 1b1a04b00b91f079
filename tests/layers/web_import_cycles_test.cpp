// The pages' modules (web/src) import one another without a circle: a module never
// reaches itself again through its imports, type-only imports included (a type's
// home that imports its user is the same knot, and the next value import closes it).
// Read from the import and export lines themselves, so a circle fails here with its
// modules in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace stdfs = std::filesystem;

std::string read_all(const stdfs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The quoted text starting at `at` (a quote), or empty.
std::string quoted_at(const std::string& text, std::size_t at) {
  if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) return {};
  const auto close = text.find(text[at], at + 1);
  return close == std::string::npos ? std::string() : text.substr(at + 1, close - at - 1);
}

std::size_t skip_space(const std::string& text, std::size_t at) {
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  return at;
}

// The relative module names a module's text imports: `import ... from "./x"`,
// `import "./x"`, `export { ... } from "./x"`, `export * from "./x"` and `import("./x")`.
std::vector<std::string> imported_names(const std::string& text) {
  std::vector<std::string> names;
  auto keep = [&](const std::string& name) {
    if (name.starts_with("./") || name.starts_with("../")) names.push_back(name);
  };
  std::size_t line = 0;
  while (line < text.size()) {
    const auto start = skip_space(text, line);
    const auto next = text.find('\n', line);
    const bool imports = text.compare(start, 7, "import ") == 0 || text.compare(start, 7, "import{") == 0;
    const bool exports = text.compare(start, 7, "export ") == 0 &&
                         (text.compare(skip_space(text, start + 7), 1, "{") == 0 ||
                          text.compare(skip_space(text, start + 7), 1, "*") == 0 ||
                          text.compare(skip_space(text, start + 7), 6, "type {") == 0);
    if (imports || exports) {
      const auto end = std::min(text.find(';', start), text.size());
      const std::string statement = text.substr(start, end - start);
      const auto bare = skip_space(statement, 6);
      if (imports && (statement[bare] == '"' || statement[bare] == '\'')) {
        keep(quoted_at(statement, bare));
      } else if (const auto from = statement.rfind("from"); from != std::string::npos) {
        keep(quoted_at(statement, skip_space(statement, from + 4)));
      }
    }
    if (next == std::string::npos) break;
    line = next + 1;
  }
  for (auto at = text.find("import("); at != std::string::npos; at = text.find("import(", at + 7)) {
    keep(quoted_at(text, skip_space(text, at + 7)));
  }
  return names;
}

using Graph = std::map<std::string, std::set<std::string>>;

// Each module of `root` (its path relative to root) with the modules of root it imports.
Graph import_graph(const stdfs::path& root) {
  Graph graph;
  std::set<std::string> modules;
  for (const auto& entry : stdfs::recursive_directory_iterator(root)) {
    const auto name = entry.path().filename().string();
    if (!entry.is_regular_file() || name.ends_with(".d.ts")) continue;
    if (name.ends_with(".ts") || name.ends_with(".tsx")) modules.insert(entry.path().lexically_relative(root).generic_string());
  }
  for (const auto& module : modules) {
    auto& imports = graph[module];
    const stdfs::path folder = stdfs::path(module).parent_path();
    for (const auto& name : imported_names(read_all(root / module))) {
      std::string base = (folder / name).lexically_normal().generic_string();
      if (base.ends_with(".js")) base.resize(base.size() - 3);
      for (const auto& candidate : {base, base + ".ts", base + ".tsx", base + "/index.ts"}) {
        if (modules.contains(candidate)) {
          imports.insert(candidate);
          break;
        }
      }
    }
  }
  return graph;
}

// One circle of the graph as its modules in order (the first again at the end); none
// when there is none.
std::vector<std::string> some_circle(const Graph& graph) {
  std::map<std::string, int> mark;  // 1 on the path now, 2 done
  std::vector<std::string> path;
  std::vector<std::string> circle;
  auto walk = [&](auto& self, const std::string& module) -> bool {
    mark[module] = 1;
    path.push_back(module);
    if (const auto found = graph.find(module); found != graph.end()) {
      for (const auto& to : found->second) {
        if (mark[to] == 1) {
          circle.assign(std::find(path.begin(), path.end(), to), path.end());
          circle.push_back(to);
          return true;
        }
        if (mark[to] == 0 && self(self, to)) return true;
      }
    }
    path.pop_back();
    mark[module] = 2;
    return false;
  };
  for (const auto& [module, ignored] : graph) {
    if (mark[module] == 0 && walk(walk, module)) return circle;
  }
  return {};
}

std::string joined(const std::vector<std::string>& circle) {
  std::string text;
  for (const auto& module : circle) text += (text.empty() ? "" : " -> ") + module;
  return text;
}

TEST(WebImports, ThePagesModulesFormNoCircle) {
  const auto root = stdfs::path(ZENIP_SOURCE_DIR) / "web" / "src";
  const auto graph = import_graph(root);
  ASSERT_GT(graph.size(), 50u) << "the pages' modules were not found under " << root;
  const auto circle = some_circle(graph);
  EXPECT_TRUE(circle.empty()) << "web/src modules that import each other around a circle: " << joined(circle);
}

// The reading on a small tree: every form of import is an edge, a package or a style
// sheet is none, and the circle is named in order.
TEST(WebImports, ReadsEveryFormOfImport) {
  const stdfs::path root = stdfs::temp_directory_path() / ("web-imports-" + std::to_string(::getpid()));
  stdfs::remove_all(root);
  auto write = [&](const std::string& file, const std::string& text) {
    stdfs::create_directories((root / file).parent_path());
    std::ofstream(root / file) << text;
  };
  write("a.ts", "import { b } from \"./b\";\nimport \"./a.css\";\nimport mermaid from \"mermaid\";\n");
  write("b.ts", "import type {\n  C,\n  D,\n} from './sub/c';\nexport const b = 1;\n");
  write("sub/c.ts", "export { d } from \"../d.js\";\nexport const s = \"from './a'\";\n");
  write("d.ts", "const later = () => import(\"./e\");\n");
  write("e.ts", "export * from \"./a\";\n");
  const auto graph = import_graph(root);
  EXPECT_EQ(graph.at("a.ts"), std::set<std::string>{"b.ts"});
  EXPECT_EQ(graph.at("sub/c.ts"), std::set<std::string>{"d.ts"});
  EXPECT_EQ(joined(some_circle(graph)), "a.ts -> b.ts -> sub/c.ts -> d.ts -> e.ts -> a.ts");
  write("e.ts", "export const e = 1;\n");
  EXPECT_TRUE(some_circle(import_graph(root)).empty());
  stdfs::remove_all(root);
}

}  // namespace
