// The update state's two JSON forms, version order, and What's new decided from the
// small files in the home folder.
#include <gtest/gtest.h>

#include "core/json.hpp"
#include "desktop/update_state.hpp"
#include "support/scoped.hpp"

namespace zenip::desktop {
namespace {

using zenip::testing::read_text;
using zenip::testing::write_text;

// The last two elements are no proper releases, a bare string and a numeric version, so the tests
// below also cover a list with junk in it.
const std::string changelog = R"([{"version":"0.7.1","entries":[]},{"version":"0.7.0","entries":[]},)"
                              R"({"version":"0.6.0","entries":[]},"junk",{"version":7}])";

TEST(UpdateState, WritesBothFormsWithEveryKey) {
  UpdateState state;
  state.installed = "0.7.1";
  state.changelog = json::array();
  // This form writes its keys in a fixed order beginning with `phase`, while the value form below
  // comes out sorted by key. In both, an unset field is written as null and not left out, so a
  // reader can count on each key.
  EXPECT_EQ(update_state_to_json(state),
            R"({"phase":"idle","installed":"0.7.1","version":null,"changelog":[],"notes":null,)"
            R"("downloaded":0,"total":null,"error":null,"whats_new":null})");
  state.total = 10;
  state.whats_new = json::parse(R"({"version":"0.7.1","from":"0.6.0","changelog":[]})");
  EXPECT_EQ(json::to_compact(update_state_to_value(state)),
            R"({"changelog":[],"downloaded":0,"error":null,"installed":"0.7.1","notes":null,"phase":"idle",)"
            R"("total":10,"version":null,"whats_new":{"changelog":[],"from":"0.6.0","version":"0.7.1"}})");
}

TEST(UpdateState, ComparesVersionsByTheirFirstThreeNumbers) {
  struct Case {
    std::string a, b;
    int order;
  };
  // Text after the third number has no effect, be it `-beta.2` or `.4`. 1.0 lacks a third number
  // and ranks below 1.0.0. A part that is no number counts as 0, so `v1.2.3` equals 0.2.3; in
  // `+1.2.3` the part before the plus is empty, which gives 0, 1, 2 and equals 0.1.2.
  const Case cases[] = {{"0.7.1-beta.2", "0.7.1", 0}, {"1.0", "1.0.0", -1}, {"v1.2.3", "0.2.3", 0},
                        {"0.10.0", "0.7.2", 1},        {"0.7.1", "0.7.2", -1}, {"+1.2.3", "0.1.2", 0},
                        {"1.2.3.4", "1.2.3", 0}};
  for (const auto& c : cases) EXPECT_EQ(compare_versions(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

class WhatsNewTest : public ::testing::Test {
 protected:
  // Each call plays one start of version 0.7.1. The home folder is shared within a test, so a
  // second call sees the files the first one left.
  UpdateState start() { return load_updates("0.7.1", home.path(), changelog); }
  zenip::testing::TempDir home;
};

TEST_F(WhatsNewTest, AFreshHomeOffersNothingAndRecordsTheVersion) {
  UpdateState state = start();
  EXPECT_FALSE(state.whats_new);
  // The list is kept whole, with its two junk elements.
  EXPECT_EQ(state.changelog.as_array().size(), 5u);
  EXPECT_EQ(read_text(home.path() / "app-version"), "0.7.1");
  EXPECT_FALSE(std::filesystem::exists(home.path() / "app-update.json"));
}

TEST_F(WhatsNewTest, AnOlderPreviousVersionOffersWhatsNewUntilDismissed) {
  // The blanks and the newline are there to be trimmed; `from` must come out as plain 0.6.0.
  write_text(home.path() / "app-version", " 0.6.0 \n");
  UpdateState state = start();
  ASSERT_TRUE(state.whats_new);
  EXPECT_EQ(state.whats_new->at("from"), "0.6.0");
  EXPECT_EQ(state.whats_new->at("version"), "0.7.1");
  // The file holds the same object as the state, with its keys sorted, which is what lets a later
  // start offer it again.
  EXPECT_EQ(read_text(home.path() / "app-update.json"), json::to_compact(sorted_keys(*state.whats_new)));
  // The next start finds the record and offers it again.
  EXPECT_TRUE(start().whats_new);
  Updates updates(home.path(), start());
  // The first start has replaced 0.6.0 in `app-version` by now, so the offer rests on
  // app-update.json alone. Dismissing deletes that file, and the start after it has nothing left
  // to offer.
  UpdateState dismissed = dismiss_whats_new(updates);
  EXPECT_FALSE(dismissed.whats_new);
  EXPECT_NE(update_state_to_json(dismissed).find(R"("whats_new":null)"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(home.path() / "app-update.json"));
  EXPECT_FALSE(start().whats_new);
}

TEST_F(WhatsNewTest, WithoutAPreviousVersionTheMarkerDecides) {
  EXPECT_FALSE(start().whats_new);
  // This returns to a home with no recorded version, but now with `app-started` in it, so the app
  // is taken to have run before. `from` is then the changelog's next entry below 0.7.1, which is
  // 0.7.0.
  std::filesystem::remove(home.path() / "app-version");
  write_text(home.path() / "app-started", "");
  UpdateState state = start();
  ASSERT_TRUE(state.whats_new);
  EXPECT_EQ(state.whats_new->at("from"), "0.7.0");
}

TEST_F(WhatsNewTest, AnUpdateRecordForThisVersionKeepsItsOwnChangelog) {
  write_text(home.path() / "app-version", "0.7.1");
  // The recorded version equals the running one, so only this record can cause an offer. Its
  // changelog of one entry replaces the five passed to load_updates.
  write_text(home.path() / "app-update.json", R"({"from":"0.7.0","version":"0.7.1","changelog":[{"version":"0.7.1"}]})");
  UpdateState state = start();
  ASSERT_TRUE(state.whats_new);
  EXPECT_EQ(json::to_compact(state.changelog), R"([{"version":"0.7.1"}])");
  // Another version's record, or one without `from`, is not this start's.
  for (std::string record : {R"({"from":"0.7.0","version":"v0.7.1","changelog":[]})", R"({"version":"0.7.1"})"}) {
    // compare_versions would call `v0.7.1` and 0.7.1 equal, so the first record shows that the
    // version is matched as text. A record that does not fit is deleted as well as ignored.
    write_text(home.path() / "app-update.json", record);
    EXPECT_FALSE(start().whats_new) << record;
    EXPECT_FALSE(std::filesystem::exists(home.path() / "app-update.json"));
  }
}

TEST_F(WhatsNewTest, TheRecordBeforeARestartNamesBothVersions) {
  UpdateState state = start();
  // The installed version becomes `from` in the record, and the version found becomes `version`.
  state.version = "0.8.0";
  Updates updates(home.path(), state);
  write_update_record(updates);
  json::value record = json::parse(read_text(home.path() / "app-update.json"));
  EXPECT_EQ(record.at("from"), "0.7.1");
  EXPECT_EQ(record.at("version"), "0.8.0");
  // Loading as 0.8.0 plays the start after the installation, where the record's `version` now
  // matches the running one.
  EXPECT_EQ(load_updates("0.8.0", home.path(), changelog).whats_new->at("from"), "0.7.1");
}

}  // namespace
}  // namespace zenip::desktop
