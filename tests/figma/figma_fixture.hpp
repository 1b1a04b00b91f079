#pragma once
// A temporary home folder holding the pulled fixture Figma file AbC123, a copy of the
// fixture book, and a font file under HOME.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/fs.hpp"
#include "figma/loader.hpp"
#include "support/home_fixture.hpp"

namespace zenip::figma {
namespace stdfs = std::filesystem;
}

namespace zenip::figma::testing {

inline const stdfs::path figma_fixtures = stdfs::path(ZENIP_FIXTURES_DIR) / "figma";

class FigmaHome : public settings::testing::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    stdfs::create_directories(home_ / "figma");
    stdfs::copy(figma_fixtures / "pulled", home_ / "figma", stdfs::copy_options::recursive);
    stdfs::copy(figma_fixtures / "book", book(), stdfs::copy_options::recursive);
    stdfs::create_directories(root_ / "user" / "fonts");
    fs::write_file_atomic(root_ / "user" / "fonts" / "Inter.ttf", "font bytes");
    env_.unset("FIGMA_TOKEN");
    env_.unset("FIGMA_API_KEY");
  }
  stdfs::path book() const { return root_ / "book"; }
  stdfs::path pulled() const { return home_ / "figma" / "AbC123"; }

  // The test's own loads, kept as a server keeps its own.
  FileCache files;
};

}  // namespace zenip::figma::testing
