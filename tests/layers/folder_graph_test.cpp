// The folders of src/ include only downward: no two folders include each other, and
// they form no longer circle either. Read from the `#include "..."` lines themselves,
// so a back include fails here, naming its lines, before it settles.
//
// Three levels are read: the top-level folders of src/ (src/server as one), the
// folders of src/server/ among themselves, and the records' families in src/model/,
// whose shared records (src/model/shared/) include no family at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace stdfs = std::filesystem;

struct IncludeLine {
  std::string file;  // relative to src/
  int line = 0;
  std::string target;  // the included path, relative to src/
};

// The path of every `#include "..."` line of every source under `root`, with its file
// and line number.
std::vector<IncludeLine> read_includes(const stdfs::path& root) {
  std::vector<IncludeLine> found;
  for (const auto& entry : stdfs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const auto ext = entry.path().extension();
    if (ext != ".hpp" && ext != ".cpp" && ext != ".h" && ext != ".inc") continue;
    std::ifstream in(entry.path());
    std::string text;
    const std::string file = entry.path().lexically_relative(root).generic_string();
    for (int number = 1; std::getline(in, text); ++number) {
      auto at = text.find_first_not_of(" \t");
      if (at == std::string::npos || text[at] != '#') continue;
      at = text.find_first_not_of(" \t", at + 1);
      if (at == std::string::npos || text.compare(at, 7, "include") != 0) continue;
      const auto open = text.find('"', at + 7);
      if (open == std::string::npos) continue;
      const auto close = text.find('"', open + 1);
      if (close == std::string::npos) continue;
      found.push_back({file, number, text.substr(open + 1, close - open - 1)});
    }
  }
  std::sort(found.begin(), found.end(),
            [](const IncludeLine& a, const IncludeLine& b) { return std::tie(a.file, a.line) < std::tie(b.file, b.line); });
  return found;
}

// The folder a path of src/ belongs to at each level: none for a file outside any.
std::optional<std::string> top_folder(const std::string& path) {
  const auto slash = path.find('/');
  if (slash == std::string::npos) return std::nullopt;
  return path.substr(0, slash);
}

// The folder directly under `parent` (with its trailing "/") that a path lies in.
std::optional<std::string> folder_under(const std::string& parent, const std::string& path) {
  if (path.rfind(parent, 0) != 0) return std::nullopt;
  const auto slash = path.find('/', parent.size());
  if (slash == std::string::npos) return std::nullopt;
  return path.substr(0, slash);
}

std::optional<std::string> server_folder(const std::string& path) { return folder_under("server/", path); }
std::optional<std::string> model_folder(const std::string& path) { return folder_under("model/", path); }

using FolderOf = std::optional<std::string> (*)(const std::string&);
using Edges = std::map<std::pair<std::string, std::string>, std::vector<IncludeLine>>;

Edges folder_edges(const std::vector<IncludeLine>& includes, FolderOf folder_of) {
  Edges edges;
  for (const auto& include : includes) {
    const auto from = folder_of(include.file);
    const auto to = folder_of(include.target);
    if (from && to && *from != *to) edges[{*from, *to}].push_back(include);
  }
  return edges;
}

std::string describe(const Edges& edges, const std::string& from, const std::string& to) {
  std::string text = "  " + from + " -> " + to + ":\n";
  for (const auto& include : edges.at({from, to})) {
    text += "    " + include.file + ":" + std::to_string(include.line) + ": #include \"" + include.target + "\"\n";
  }
  return text;
}

// Each pair of folders that include each other, as "a <-> b", with the lines both ways.
std::map<std::string, std::string> mutual_pairs(const Edges& edges) {
  std::map<std::string, std::string> pairs;
  for (const auto& [edge, lines] : edges) {
    const auto& [from, to] = edge;
    if (from < to && edges.contains({to, from})) {
      pairs[from + " <-> " + to] = describe(edges, from, to) + describe(edges, to, from);
    }
  }
  return pairs;
}

// One circle of the graph longer than a pair, as its folders in order; none when the
// graph has none.
std::vector<std::string> some_longer_circle(const Edges& edges) {
  std::map<std::string, std::set<std::string>> next;
  for (const auto& [edge, lines] : edges) {
    if (!edges.contains({edge.second, edge.first})) next[edge.first].insert(edge.second);
  }
  std::map<std::string, int> mark;  // 1 on the path now, 2 done
  std::vector<std::string> path;
  std::vector<std::string> circle;
  auto walk = [&](auto& self, const std::string& folder) -> bool {
    mark[folder] = 1;
    path.push_back(folder);
    for (const auto& to : next[folder]) {
      if (mark[to] == 1) {
        circle.assign(std::find(path.begin(), path.end(), to), path.end());
        circle.push_back(to);
        return true;
      }
      if (mark[to] == 0 && self(self, to)) return true;
    }
    path.pop_back();
    mark[folder] = 2;
    return false;
  };
  for (const auto& [folder, ignored] : next) {
    if (mark[folder] == 0 && walk(walk, folder)) return circle;
  }
  return {};
}

std::string joined(const std::map<std::string, std::string>& pairs) {
  std::string text;
  for (const auto& [name, lines] : pairs) text += name + "\n" + lines;
  return text;
}

const stdfs::path source_root = stdfs::path(ZENIP_SOURCE_DIR) / "src";

TEST(FolderGraph, NoTwoTopLevelFoldersIncludeEachOther) {
  const auto pairs = mutual_pairs(folder_edges(read_includes(source_root), top_folder));
  EXPECT_TRUE(pairs.empty()) << "folders of src/ that include each other:\n" << joined(pairs);
}

std::string circle_text(const std::vector<std::string>& circle) {
  std::string text;
  for (const auto& folder : circle) text += (text.empty() ? "" : " -> ") + folder;
  return text;
}

TEST(FolderGraph, TopLevelFoldersFormNoCircle) {
  const auto circle = some_longer_circle(folder_edges(read_includes(source_root), top_folder));
  EXPECT_TRUE(circle.empty()) << "folders of src/ that include each other around a circle: " << circle_text(circle);
}

TEST(FolderGraph, NoTwoServerFoldersIncludeEachOther) {
  const auto pairs = mutual_pairs(folder_edges(read_includes(source_root), server_folder));
  EXPECT_TRUE(pairs.empty()) << "folders of src/server/ that include each other:\n" << joined(pairs);
}

TEST(FolderGraph, ServerFoldersFormNoCircle) {
  const auto circle = some_longer_circle(folder_edges(read_includes(source_root), server_folder));
  EXPECT_TRUE(circle.empty()) << "folders of src/server/ that include each other around a circle: " << circle_text(circle);
}

TEST(FolderGraph, NoTwoRecordFamiliesIncludeEachOther) {
  const auto pairs = mutual_pairs(folder_edges(read_includes(source_root), model_folder));
  EXPECT_TRUE(pairs.empty()) << "families of src/model/ that include each other:\n" << joined(pairs);
}

TEST(FolderGraph, RecordFamiliesFormNoCircle) {
  const auto circle = some_longer_circle(folder_edges(read_includes(source_root), model_folder));
  EXPECT_TRUE(circle.empty()) << "families of src/model/ that include each other around a circle: " << circle_text(circle);
}

// The records every family uses stand below all of them.
TEST(FolderGraph, SharedRecordsIncludeNoFamily) {
  const auto edges = folder_edges(read_includes(source_root), model_folder);
  std::string found;
  for (const auto& [edge, lines] : edges) {
    if (edge.first == "model/shared") found += describe(edges, edge.first, edge.second);
  }
  EXPECT_TRUE(found.empty()) << "shared records that include a family:\n" << found;
}

// The reading itself, on a small tree: a back include is found with its line, a
// one-way include is not, and a circle of three is named.
TEST(FolderGraph, ReadsPairsAndCirclesOfATree) {
  const stdfs::path root = stdfs::temp_directory_path() / ("folder-graph-" + std::to_string(::getpid()));
  stdfs::remove_all(root);
  auto write = [&](const std::string& file, const std::string& text) {
    stdfs::create_directories((root / file).parent_path());
    std::ofstream(root / file) << text;
  };
  write("a/one.hpp", "#pragma once\n#include <vector>\n#include \"b/two.hpp\"\n");
  write("b/two.cpp", "// comment\n  #  include \"a/one.hpp\"\n#include \"c/three.hpp\"\n");
  write("c/three.hpp", "#include \"d/four.hpp\"\n");
  write("d/four.hpp", "#include \"e/five.hpp\"\n");
  write("e/five.hpp", "#include \"c/three.hpp\"\n#include \"top.hpp\"\n");
  const auto edges = folder_edges(read_includes(root), top_folder);
  const auto pairs = mutual_pairs(edges);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs.begin()->first, "a <-> b");
  EXPECT_NE(pairs.begin()->second.find("b/two.cpp:2: #include \"a/one.hpp\""), std::string::npos) << pairs.begin()->second;
  EXPECT_EQ(some_longer_circle(edges), (std::vector<std::string>{"c", "d", "e", "c"}));
  stdfs::remove_all(root);
}

}  // namespace
