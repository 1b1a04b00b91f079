#pragma once
// A fresh home folder per test: ZENIP_HOME and HOME point into a new temporary
// folder, the environment variables the settings read are cleared, and all of it is
// restored and removed afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "core/fs.hpp"

namespace zenip::settings::testing {

class EnvGuard {
 public:
  ~EnvGuard() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  void set(const std::string& name, const std::string& value) {
    remember(name);
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  void unset(const std::string& name) {
    remember(name);
    ::unsetenv(name.c_str());
  }

 private:
  void remember(const std::string& name) {
    if (saved_.contains(name)) return;
    const char* value = std::getenv(name.c_str());
    saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

class HomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "zenip-settings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    home_ = root_ / "home";
    env_.set("ZENIP_HOME", home_.string());
    env_.set("HOME", (root_ / "user").string());
    for (const char* name : {"ZENIP_URL", "ZENIP_PORT", "ZENIP_NO_BROWSER", "ZENIP_NO_DESKTOP", "ZENIP_LOG",
                             "ZENIP_INDEX_DICTIONARY", "ZENIP_GITHUB_REFRESH_MS", "ZENIP_PERMISSION_WAIT",
                             "ZENIP_SUPERWHISPER_DIR", "NO_COLOR"}) {
      env_.unset(name);
    }
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::filesystem::path config_file() const { return home_ / "config.toml"; }
  void write_config(std::string_view text) {
    fs::create_dirs(home_);
    fs::write_file_atomic(config_file(), text);
  }
  std::string read_config() const { return fs::read_file(config_file()); }
  bool config_exists() const { return std::filesystem::exists(config_file()); }
  // Changes with every replacement of the file (it is renamed into place).
  ino_t config_inode() const {
    struct stat status {};
    ::stat(config_file().c_str(), &status);
    return status.st_ino;
  }

  EnvGuard env_;
  std::filesystem::path root_;
  std::filesystem::path home_;
};

}  // namespace zenip::settings::testing
