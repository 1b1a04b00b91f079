// The check of http blocks, the substitution of references and the environment files,
// with real files in a temporary book folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "requests/block_check.hpp"
#include "requests/environments.hpp"
#include "requests/variables.hpp"
#include "support/scoped.hpp"

namespace zenip::requests {
namespace {

namespace stdfs = std::filesystem;
using model::Diagnostic;
using model::Severity;
using testing::TempDir;
using testing::write_text;

// Line numbers in diagnostics count from 1, unlike the lines in a parsed HttpFile, which count
// from 0.
Diagnostic warning(std::string message, std::uint32_t line) { return {Severity::warning, std::move(message), line}; }

// The block has no attributes, and the page's folder and the book's root are the same folder.
std::vector<Diagnostic> check(std::string_view text, const stdfs::path& root) {
  return check_http_block(text, std::nullopt, root, root);
}

TEST(CheckHttpBlock, FindsUnknownMethodsAndRepeatedNames) {
  TempDir dir;
  const std::string text =
      "# @name login\nPOST https://example.com/login\n\n### again\n# @name login\nFETCH https://example.com/x\n";
  EXPECT_EQ(check(text, dir.path()),
            (std::vector<Diagnostic>{warning("unknown method FETCH", 6),
                                     {Severity::error, "two requests are named `login`", 4}}));
}

TEST(CheckHttpBlock, ReportsReferencesNothingDefines) {
  // The folder stays empty, so no environment file can define a name and only the block itself
  // counts.
  TempDir dir;
  struct Case {
    const char* name;
    const char* text;
    std::vector<Diagnostic> expected;
  };
  const Case cases[] = {
      {"a file variable, a nested one and a dynamic value are defined",
       "@base = https://{{host}}\n@host = example.com\nGET {{base}}/{{ $uuid }}?t={{$timestamp}}\n",
       {}},
      {"an unknown name once per line, on each line it stands",
       "GET https://example.com/{{id}}/{{id}}\nX-Token: {{token}}\n\n{\"id\": \"{{id}}\"}\n",
       {warning("{{id}} is set neither in the block nor in an environment", 1),
        warning("{{token}} is set neither in the block nor in an environment", 2),
        warning("{{id}} is set neither in the block nor in an environment", 4)}},
      {"names a script sets with a quoted literal; not through a variable",
       "GET https://example.com/{{session}}/{{other}}/{{later}}\n"
       "> {%\n  client.global.set( \"session\", response.body.id);\n  const n = 'other';\n"
       "  client.global.set(n, 1);\n  request.variables.set(`later`, 2);\n%}\n",
       {warning("{{other}} is set neither in the block nor in an environment", 1)}},
      {"comment lines are passed over",
       "# GET {{nothing}}\n  // {{nothing}}\nGET https://example.com\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(check(c.text, dir.path()), c.expected);
  }
}

TEST(CheckHttpBlock, AsksTheEnvironmentsOfTheRequestFilesFolder) {
  TempDir dir;
  stdfs::create_directories(dir / "api");
  // The check is given no environment name: a variable counts as defined if some environment has
  // it, as host does under dev and port under $shared.
  write_text(dir / "api" / "http-client.env.json", R"({"dev": {"host": "localhost"}, "$shared": {"port": 8080}})");
  write_text(dir / "http-client.private.env.json", R"({"dev": {"token": "secret-value"}})");
  const std::string text = "GET https://{{host}}:{{port}}/{{token}}\n";
  // The page's folder is the root, but the block shows api/calls.http: the nearest
  // folder with a file is api/, and the root's private file is not merged in.
  auto from_file = check_http_block(text, json::object{{"file", "api/calls.http"}}, dir.path(), dir.path());
  EXPECT_EQ(from_file, (std::vector<Diagnostic>{
                           warning("{{token}} is set neither in the block nor in an environment", 1)}));
  auto from_root = check_http_block(text, std::nullopt, dir.path(), dir.path());
  // Only the private file lies in the root, so token is found and host and port are reported. The
  // search does not go down into api/.
  EXPECT_EQ(from_root.size(), 2u);
}

TEST(Substitution, FollowsTheRules) {
  HttpFile file = parse_http_file(
      "@a = {{b}}/x\n@b = inner\n@self = {{self}}\n@empty =\nGET https://example.com\n");
  // The lambda below keeps a reference to this lookup, so it must live as long as the lambda is
  // used.
  VariableLookup from_file = file_variable_lookup(file);
  // A variable named like a dynamic value (a script or an environment can set one) wins.
  VariableLookup lookup = [&from_file](std::string_view name) -> std::optional<std::string> {
    if (name == "$uuid") return "fixed";
    return from_file(name);
  };
  struct Case {
    const char* text;
    const char* expected;
    std::vector<std::string> missing;
  };
  // A variable that refers to itself stays as written and is not listed as missing. A missing name
  // is listed once and trimmed, while the text keeps its own spacing, as with {{ other }}. An
  // empty value is still a value, so [{{empty}}] becomes [] with nothing missing.
  const Case cases[] = {
      {"{{a}}", "inner/x", {}},
      {"{{self}}", "{{self}}", {}},
      {"{{  b  }}", "inner", {}},
      {"{{nope}} {{nope}} {{ other }}", "{{nope}} {{nope}} {{ other }}", {"nope", "other"}},
      {"open {{b and never closed", "open {{b and never closed", {}},
      {"{{$uuid}}", "fixed", {}},
      {"[{{empty}}]", "[]", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // New for each case, so names collected by one do not show up in the next.
    MissingNames missing;
    EXPECT_EQ(substitute_variables(c.text, lookup, missing), c.expected);
    EXPECT_EQ(missing, c.missing);
  }
}

TEST(Substitution, MakesAFreshUuidForEachReference) {
  HttpFile none;
  MissingNames missing;
  std::string text = substitute_variables("{{$uuid}} {{$random.uuid}}", file_variable_lookup(none), missing);
  // Two UUIDs of 36 characters and the blank between them make 73. The check is fatal because
  // substr(37) throws on a text shorter than that.
  ASSERT_EQ(text.size(), 73u);
  std::string first = text.substr(0, 36);
  std::string second = text.substr(37);
  EXPECT_NE(first, second);
  for (const auto& uuid : {first, second}) {
    EXPECT_EQ(uuid[8], '-');
    // Index 14 holds the version digit of a UUID and index 19 its variant, which is 8, 9, a or b
    // for random ones.
    EXPECT_EQ(uuid[14], '4');
    EXPECT_NE(std::string("89ab").find(uuid[19]), std::string::npos) << uuid;
  }
  int number = std::stoi(*dynamic_value("$randomInt"));
  EXPECT_GE(number, 0);
  EXPECT_LE(number, 999);
  std::string iso = *dynamic_value("$isoTimestamp");
  // A date of 10 characters, the T, a time with milliseconds of 12 and the Z make 24.
  EXPECT_EQ(iso.size(), 24u) << iso;
  EXPECT_EQ(iso.back(), 'Z');
  EXPECT_EQ(iso[10], 'T');
}

TEST(Environments, TheNearestFolderWinsAndTheSearchStaysInTheBook) {
  TempDir dir;
  // The book sits one level below the temporary folder, which leaves room for files outside it.
  const stdfs::path root = dir / "book";
  stdfs::create_directories(root / "a" / "b");
  write_text(dir / "http-client.env.json", R"({"dev": {"outside": "1"}})");
  write_text(root / "http-client.env.json", R"({"dev": {"host": "h", "port": 8080, "on": true, "none": null}})");
  write_text(root / "a" / "http-client.private.env.json", R"({"dev": {"key": "k"}})");

  // Folder b has no environment file, so the search climbs to a and stops there. The public file
  // in the root is not merged in, which is why public_envs is empty.
  EnvFiles from_b = load_http_environments(root / "a" / "b", root);
  EXPECT_TRUE(from_b.public_envs.empty());
  EXPECT_EQ(from_b.private_envs.at("dev").at("key"), "k");
  // Both file names of the folder found are listed, although a/http-client.env.json was never
  // written.
  EXPECT_EQ(from_b.files, (std::vector<stdfs::path>{root / "a" / "http-client.env.json",
                                                 root / "a" / "http-client.private.env.json"}));

  EnvFiles from_root = load_http_environments(root, root);
  const auto& dev = from_root.public_envs.at("dev");
  // Values that are not strings are kept as their JSON text, so 8080 becomes "8080" and null
  // becomes "null".
  EXPECT_EQ(dev.at("port"), "8080");
  EXPECT_EQ(dev.at("on"), "true");
  EXPECT_EQ(dev.at("none"), "null");
  EXPECT_FALSE(any_environment_has(from_root, "outside"));
  EXPECT_TRUE(any_environment_has(from_root, "host"));

  // A start folder outside the root finds nothing, even though its parent holds an environment
  // file.
  stdfs::create_directories(dir / "elsewhere");
  EXPECT_EQ(load_http_environments(dir / "elsewhere", root), EnvFiles{});
}

TEST(Environments, ALinkBesideTheRequestsIsNotRead) {
  TempDir dir;
  const stdfs::path root = dir / "book";
  stdfs::create_directories(root);
  // The target is a well-formed environment file, so an empty result can only come from the link
  // being passed over.
  write_text(dir / "elsewhere.json", R"({"dev": {"secret": "x"}})");
  write_text(root / "http-client.env.json", R"({"dev": {"host": "h"}})");
  stdfs::create_symlink(dir / "elsewhere.json", root / "http-client.private.env.json");
  EnvFiles found = load_http_environments(root, root);
  EXPECT_EQ(found.public_envs.size(), 1u);
  EXPECT_TRUE(found.private_envs.empty());
  // With the regular file gone only the link is left. An equal EnvFiles{} also means an empty file
  // list, so the link does not make this folder count as one with environments.
  stdfs::remove(root / "http-client.env.json");
  EXPECT_EQ(load_http_environments(root, root), EnvFiles{}) << "a link alone is no environment file";
}

TEST(Environments, AFileThatIsNoObjectOfEnvironmentsIsEmpty) {
  TempDir dir;
  write_text(dir / "http-client.env.json", "[1, 2]");
  write_text(dir / "http-client.private.env.json", "{not json");
  EnvFiles found = load_http_environments(dir.path(), dir.path());
  EXPECT_TRUE(found.public_envs.empty());
  EXPECT_TRUE(found.private_envs.empty());
  // Both files are listed although neither gave an environment: one is valid JSON of the wrong
  // shape, the other is not JSON.
  EXPECT_EQ(found.files.size(), 2u);
  write_text(dir / "http-client.env.json", R"({"dev": "no object", "$shared": {"a": "b"}})");
  // An environment that is no object is dropped alone; its neighbour $shared is kept.
  EXPECT_EQ(read_env_file(dir / "http-client.env.json"), (EnvironmentMap{{"$shared", {{"a", "b"}}}}));
}

}  // namespace
}  // namespace zenip::requests
