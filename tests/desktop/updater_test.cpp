// The updater against an HTTPS server on 127.0.0.1 with a certificate made for the
// test (trusted through the config's own CA file, never the system's), and minisign
// signatures made here with a key of the test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sodium.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "core/env.hpp"
#include "core/process.hpp"
#include "desktop/update_tasks.hpp"
#include "desktop/updater.hpp"
#include "support/scoped.hpp"
#include "update_site.hpp"

namespace zenip::desktop {
namespace {

using testing::base64;
using testing::SigningKey;

class UpdateServer : public ::testing::Test {
 protected:
  void SetUp() override {
    // An empty port means the server did not come up. A fatal failure in SetUp keeps the test body
    // from running against an address without a port.
    ASSERT_FALSE(site.port.empty());
    config.version = "0.7.1";
    config.pubkey = key.pubkey();
    config.ca_file = site.ca_file().string();
    // This is the usual endpoint; tests that need another answer replace the list, and the config
    // belongs to one test only.
    config.endpoints = {url("/latest.json")};
  }
  std::string url(const std::string& path) const { return site.url(path); }
  void serve(const std::string& path, const std::string& body) { site.serve(path, body); }
  void offer(const std::string& version, const std::string& file, const std::string& signature) {
    site.offer(version, file, signature);
  }

  // The site is built before SetUp runs, so its port and certificate are ready when the config is
  // filled in.
  testing::UpdateSite site;
  testing::SigningKey key;
  UpdaterConfig config;
};

TEST_F(UpdateServer, ChecksTheManifest) {
  // Status 204 means there is no update, which is a success holding an empty optional. The outer
  // result tells whether the check worked, the inner one whether it found something.
  config.endpoints = {url("/none.status-204")};
  auto none = check_for_update(config);
  ASSERT_TRUE(none) << none.error();
  EXPECT_FALSE(*none);

  struct Case {
    std::string version;
    bool newer;
  };
  // The order is that of semantic versions: 0.10.0 is newer than 0.7.1 because 10 is more than 7,
  // and 0.7.1-beta.1 comes before 0.7.1. The signature is just `sig` throughout, as a check
  // reports an update without verifying it.
  for (const Case& c : std::vector<Case>{{"0.7.2", true}, {"0.7.1", false}, {"0.6.9", false}, {"0.7.1-beta.1", false},
                                         {"0.10.0", true}}) {
    offer(c.version, "/zenip.deb", "sig");
    config.endpoints = {url("/latest.json")};
    auto found = check_for_update(config);
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(found->has_value(), c.newer) << c.version;
    if (*found) {
      EXPECT_EQ((*found)->update.notes, "Faster");
    }
  }
  EXPECT_NE(site.requests().find(" application/json zenip-updater/"), std::string::npos);
}

TEST_F(UpdateServer, CheckFailuresSayWhy) {
  struct Case {
    std::vector<std::string> endpoints;
    std::string manifest;
    std::string error;
  };
  // An http endpoint is refused for its scheme, so nothing has to listen on port 1. Two endpoints
  // that both fail give one general message. A manifest with `platforms` must list this platform;
  // without it, `url` and `signature` are looked for at the top level, and the missing one is
  // named.
  const Case cases[] = {
      {{}, "", "Updater does not have any endpoints set."},
      {{"http://127.0.0.1:1/latest.json"}, "", "The configured updater endpoint must use a secure protocol like `https`."},
      {{url("/a.status-500"), url("/b.status-404")}, "", "Could not fetch a valid release JSON from the remote"},
      {{url("/latest.json")}, R"({"version":"1.0.0","platforms":{"darwin-aarch64":{}}})",
       "the platform `linux-x86_64` was not found on the response `platforms` object"},
      {{url("/latest.json")}, R"({"version":"1.0.0","signature":"s"})", "the `url` field was not set on the updater response"},
      {{url("/latest.json")}, R"({"version":"1.0.0","url":"u"})", "the `signature` field was not set on the updater response"},
  };
  for (const auto& c : cases) {
    // Rows that do not ask for latest.json still overwrite it, with an empty text, so no manifest
    // is carried over from the row before.
    serve("latest.json", c.manifest);
    config.endpoints = c.endpoints;
    auto found = check_for_update(config);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error(), c.error);
  }
  // A certificate nobody vouches for is a transport failure.
  config.ca_file.reset();
  config.endpoints = {url("/latest.json")};
  EXPECT_FALSE(check_for_update(config));
}

// An Env on which opening one file fails as a file nobody may read does.
class RefusesOneFile : public zenip::Env {
 public:
  explicit RefusesOneFile(std::filesystem::path file) : file_(std::move(file)) {}
  int open(const char* path, int flags, unsigned mode) noexcept override {
    // Other paths reach the real open, so the rest of the check runs as usual and just this file
    // can make it fail.
    if (file_ != path) return Env::open(path, flags, mode);
    asked_ = true;
    // Fails the way the system call does, with -1 and errno set, so the caller takes its normal
    // path for an unreadable file.
    errno = EACCES;
    return -1;
  }
  bool asked() const { return asked_; }

 private:
  std::filesystem::path file_;
  // Atomic, so that an open on another thread may set it while the test reads it.
  std::atomic<bool> asked_{false};
};

// The certificates to trust are read through the Env in use, as every file is: where
// the disk refuses them, nothing vouches for the server.
TEST_F(UpdateServer, TheCertificatesToTrustAreReadThroughTheEnv) {
  offer("0.7.2", "/zenip.deb", "sig");
  {
    RefusesOneFile disk(site.ca_file());
    zenip::UseEnv in_use(disk);
    EXPECT_FALSE(check_for_update(config));
    // A failed check alone could have other causes; this shows that the file really was asked for.
    // The same config then succeeds once the scope has ended, so the refusal was what made the
    // difference.
    EXPECT_TRUE(disk.asked());
  }
  auto found = check_for_update(config);
  ASSERT_TRUE(found) << found.error();
  EXPECT_TRUE(found->has_value());
}

TEST_F(UpdateServer, DownloadsWithProgressAndChecksTheSignature) {
  std::string installer(300000, 'z');
  serve("zenip.deb", installer);
  PendingUpdate update{"0.8.0", std::nullopt, url("/zenip.deb"), key.sign(installer)};
  std::uint64_t received = 0;
  std::optional<std::uint64_t> total;
  // The callback gets the length of each new piece and not a running sum, so the test adds the
  // pieces up. The whole size comes along as a separate value with each call.
  auto bytes = download_update(config, update, [&](std::uint64_t length, std::optional<std::uint64_t> all) {
    received += length;
    total = all;
  });
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_EQ(received, installer.size());
  EXPECT_EQ(total, installer.size());
  EXPECT_EQ(verify_minisign(*bytes, update.signature, config.pubkey), std::nullopt);
  // Signing the plain data in place of its digest is accepted too.
  EXPECT_EQ(verify_minisign(*bytes, key.sign(installer, false), config.pubkey), std::nullopt);
  // The signature is good but the bytes are 300000 times `z`, so installing stops at the format.
  // The returned text is the reason.
  EXPECT_EQ(install_update(*bytes), "invalid updater binary format");

  // Starting from 1 proves that the empty value seen afterwards came from the callback. The
  // `/nolength/` path serves the same file without announcing its size, and the download must
  // still succeed.
  total = 1;
  update.download_url = url("/nolength/zenip.deb");
  ASSERT_TRUE(download_update(config, update, [&](std::uint64_t, std::optional<std::uint64_t> all) { total = all; }));
  EXPECT_EQ(total, std::nullopt);
  update.download_url = url("/gone.deb");
  EXPECT_EQ(download_update(config, update, [](auto, auto) {}).error(),
            "`Download request failed with status: 404 Not Found`");
  // The limit of 1000 bytes is far below the 300000 of the file, so the download that worked above
  // now fails.
  config.max_download = 1000;
  update.download_url = url("/zenip.deb");
  EXPECT_FALSE(download_update(config, update, [](auto, auto) {}));
}

TEST_F(UpdateServer, ChecksAndInstallsMoveThroughTheirPhases) {
  UpdateState start;
  start.installed = "0.7.1";
  start.changelog = json::array();
  // This one object goes through all the steps below, and each step relies on the phase the one
  // before it left, so they cannot be reordered.
  Updates updates(std::nullopt, start);
  std::vector<std::string> phases;
  PushState push = [&](const UpdateState& state) { phases.push_back(state.phase); };

  config.endpoints = {url("/none.status-204")};
  // begin_check moves to `checking` and returns the state for the caller to push. run_update_check
  // pushes the outcome, which makes two phases in all.
  push(begin_check(updates));
  run_update_check(updates, config, push);
  EXPECT_EQ(phases, (std::vector<std::string>{"checking", "current"}));
  // After a check that found nothing there is no update to install, so begin_install starts
  // nothing.
  EXPECT_TRUE(std::holds_alternative<NothingPending>(begin_install(updates)));

  std::string installer(4096, 'p');
  serve("zenip.deb", installer);
  // Written by hand because `offer` always sends notes and never a changelog. The temporary
  // SigningKey is not the one in the config, so the check finds the update but its installation
  // must fail.
  serve("latest.json", R"({"version":"0.8.0","platforms":{"linux-x86_64":{"url":")" + url("/zenip.deb") +
                           R"(","signature":")" + SigningKey().sign(installer) + R"("}},"changelog":[{"version":"0.8.0"}]})");
  config.endpoints = {url("/latest.json")};
  run_update_check(updates, config, push);
  UpdateState found = updates.read();
  EXPECT_EQ(found.phase, "available");
  EXPECT_EQ(found.version, "0.8.0");
  EXPECT_EQ(found.notes, std::nullopt);
  // The manifest's changelog takes the place of the empty one the state began with.
  EXPECT_EQ(json::to_compact(found.changelog), R"([{"version":"0.8.0"}])");

  // A check that fails afterwards keeps the update it found.
  config.endpoints = {url("/gone.status-500")};
  run_update_check(updates, config, push);
  EXPECT_EQ(updates.read().phase, "offline");
  // `offline` does not block an installation: begin_install still has the update from the earlier
  // check and returns it together with the new state.
  auto started = begin_install(updates);
  ASSERT_TRUE(std::holds_alternative<InstallStarted>(started));
  EXPECT_EQ(std::get<InstallStarted>(started).state.phase, "downloading");
  // A second installation while one downloads is ignored.
  EXPECT_TRUE(std::holds_alternative<AlreadyInstalling>(begin_install(updates)));

  // Signed with another key: refused after the download, while installing.
  phases.clear();
  run_update_install(updates, config, std::get<InstallStarted>(started).update, push);
  EXPECT_EQ(phases.back(), "failed");
  // Counted from the end, so that the test does not depend on how many times the download reports
  // progress.
  EXPECT_EQ(phases[phases.size() - 2], "installing");
  EXPECT_EQ(updates.read().error, "The signature was created with a different key than the one provided");
  // The progress is kept after the failure, at the full 4096 bytes.
  EXPECT_EQ(updates.read().downloaded, installer.size());

  // Signed with the app's key: the package is checked, and no installer format is known.
  PendingUpdate good = std::get<InstallStarted>(started).update;
  good.signature = key.sign(installer);
  // A failed installation can be started again; had the first one not ended properly, this would
  // give AlreadyInstalling. run_update_install uses the update it is handed, so passing `good` is
  // enough to change the signature.
  ASSERT_TRUE(std::holds_alternative<InstallStarted>(begin_install(updates)));
  run_update_install(updates, config, good, push);
  EXPECT_EQ(updates.read().phase, "failed");
  EXPECT_EQ(updates.read().error, "invalid updater binary format");
}

TEST(Minisign, RefusesWhatIsNotSignedByTheKey) {
  SigningKey key;
  SigningKey other;
  std::string data = "installer bytes";
  std::string good = key.sign(data);
  EXPECT_EQ(verify_minisign(data, good, key.pubkey()), std::nullopt);
  EXPECT_EQ(verify_minisign(data, other.sign(data), key.pubkey()),
            "The signature was created with a different key than the one provided");
  // One byte more in the data. The key's id still matches, so the text speaks of a failed
  // verification and not of a different key.
  EXPECT_EQ(verify_minisign("installer bytes!", good, key.pubkey()), "The signature verification failed");
  // This decodes well but has two lines where a signature file has four. `%%%` is not base64 at
  // all and gets a text of its own.
  EXPECT_EQ(verify_minisign(data, base64("just\ntwo lines\n"), key.pubkey()), "Invalid encoding in minisign data");
  EXPECT_EQ(verify_minisign(data, "%%%", key.pubkey()),
            "the signature could not be decoded, it must be the base64 text of the signature file");
  // A changed trusted comment breaks the global signature.
  std::string file(good.size(), '\0');
  // Decoded bytes are fewer than their base64 characters, so a buffer as long as `good` is enough.
  // `length` receives the real size, to which the buffer is then cut.
  std::size_t length = 0;
  ASSERT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(file.data()), file.size(), good.data(), good.size(),
                              nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL),
            0);
  file.resize(length);
  std::size_t comment = file.find("file:zenip.deb");
  // Both names are 14 characters long, so just the comment's wording changes. The signature over
  // the data stays valid, which leaves the global one as the cause of the failure.
  file.replace(comment, 14, "file:other.deb");
  EXPECT_EQ(verify_minisign(data, base64(file), key.pubkey()), "The signature verification failed");
  EXPECT_TRUE(compare_semver("1.0.0-beta.1", "1.0.0") < 0);
  EXPECT_TRUE(compare_semver("0.10.0", "0.7.2") > 0);
  // Parts made of digits compare as numbers, so alpha.2 comes before alpha.10, where an order by
  // text would put it after.
  EXPECT_EQ(compare_semver("1.0.0-alpha.2", "1.0.0-alpha.10"), -1);
  // 1.0 is no complete semantic version, so there is no order at all, whereas compare_versions
  // ranks it below 1.0.0.
  EXPECT_EQ(compare_semver("1.0", "1.0.0"), std::nullopt);
}

}  // namespace
}  // namespace zenip::desktop
