// Seeded random damage to stored files: loading never crashes, fails only with an
// error, and a store read around unreadable values always writes back a file that
// the plain reading takes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/json.hpp"
#include "server/persist/layout.hpp"
#include "server/persist/load.hpp"
#include "server/persist/newer.hpp"
#include "server/persist/store_files.hpp"
#include "support/scoped.hpp"

namespace zenip::server::persist {
namespace {

json::value random_scalar(std::mt19937& random) {
  switch (random() % 8) {
    case 0:
      return nullptr;
    case 1:
      return true;
    case 2:
      return -1;
    case 3:
      return 1.5;
    case 4:
      return "sleeping";
    case 5:
      return json::array{1};
    case 6:
      return json::object{{"x", 1}};
    default:
      return 300;
  }
}

// Every node of the tree, parents before children.
void collect(json::value& v, std::vector<json::value*>& nodes) {
  nodes.push_back(&v);
  if (auto* o = v.if_object()) {
    for (auto& m : *o) collect(m.value(), nodes);
  } else if (auto* a = v.if_array()) {
    for (auto& e : *a) collect(e, nodes);
  }
}

void damage(json::value& root, std::mt19937& random) {
  std::vector<json::value*> nodes;
  collect(root, nodes);
  json::value& target = *nodes[1 + random() % (nodes.size() - 1)];
  if (auto* o = target.if_object(); o && !o->empty() && random() % 3 == 0) {
    o->stable_erase(o->begin() + static_cast<std::ptrdiff_t>(random() % o->size()));
  } else {
    target = random_scalar(random);
  }
}

TEST(StoreFuzz, ReadingAroundDamageAlwaysWritesAReadableStore) {
  const json::value pristine = json::parse(zenip::testing::read_text(testing::fixture("old_layout.json")));
  json::value base = pristine;
  // The current layout of the same store, as a load writes it back.
  zenip::testing::TempDir home;
  zenip::testing::write_text(home.path() / "state.json", json::to_compact(base));
  base = json::parse(write_store(load_store(home.path() / "state.json")));

  std::mt19937 random(7);
  for (int round = 0; round < 400; ++round) {
    json::value damaged = base;
    for (unsigned hits = 1 + random() % 4; hits > 0; --hits) damage(damaged, random);
    std::vector<Dropped> dropped;
    auto store = read_store_tolerantly(damaged, dropped);
    if (!store) continue;
    std::string written = write_store(*store);
    ASSERT_NO_THROW(EXPECT_EQ(read_store(json::parse(written)), *store)) << json::to_compact(damaged);
  }
}

TEST(StoreFuzz, LoadingDamagedBytesFailsOnlyWithAnError) {
  const std::string bytes = zenip::testing::read_text(testing::fixture("newer_values.json"));
  std::mt19937 random(11);
  zenip::testing::TempDir home;
  const auto state = home.path() / "state.json";
  for (int round = 0; round < 200; ++round) {
    std::string damaged = bytes;
    for (unsigned hits = 1 + random() % 3; hits > 0; --hits) {
      damaged[random() % damaged.size()] = "{}[]\",:0-x \\"[random() % 12];
    }
    zenip::testing::write_text(state, damaged);
    try {
      load_store(state);
    } catch (const Error&) {
      // a refusal naming the file is the other allowed outcome
    }
  }
}

}  // namespace
}  // namespace zenip::server::persist
