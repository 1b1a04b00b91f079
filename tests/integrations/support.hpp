#pragma once
// A fresh home folder per test (from the settings tests), plus a PATH made of the
// chosen stand-in folders and the system's own, ZENIP_PATH_ONLY set, and the
// variables of secrets and proxies cleared.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "support/home_fixture.hpp"

namespace zenip::integrations::testing {

namespace stdfs = std::filesystem;

inline std::string fakes(std::string_view scenario) {
  std::string folder = ZENIP_FAKES_DIR;
  folder += '/';
  folder += scenario;
  return folder;
}

inline std::string read_text(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

inline void write_text(const stdfs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

// An executable shell script.
inline void write_script(const stdfs::path& path, std::string_view body) {
  write_text(path, "#!/bin/sh\n" + std::string(body) + "\n");
  stdfs::permissions(path, stdfs::perms::owner_all);
}

class ChecksTest : public settings::testing::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    env_.set("ZENIP_PATH_ONLY", "1");
    for (const char* name : {"ZENIP_JEV_KEY", "FIGMA_TOKEN", "FIGMA_API_KEY", "ZENIP_KEYCHAIN_DIR",
                             "ZENIP_KEYCHAIN_PREFIX", "ZENIP_CLAUDE", "HERDR_PANE_ID", "HERDR_ENV",
                             "MAX_THINKING_TOKENS", "http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                             "ALL_PROXY", "all_proxy", "FAKE_CURL_LOG", "FAKE_CURL_HOLD", "FAKE_CURL_MEET", "FAKE_CURL_MEET_WAIT"}) {
      env_.unset(name);
    }
    use_path({});
  }

  // PATH: the given folders, then the system's programs (sh, perl, curl...).
  void use_path(std::initializer_list<std::string> folders) {
    std::string path;
    for (const auto& folder : folders) path += folder + ":";
    env_.set("PATH", path + "/usr/bin:/bin");
  }

  stdfs::path make_dir(std::string_view name) {
    stdfs::path dir = root_ / std::string(name);
    stdfs::create_directories(dir);
    return dir;
  }
};

}  // namespace zenip::integrations::testing
