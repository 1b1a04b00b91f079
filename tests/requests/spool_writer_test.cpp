#include "requests/spool_writer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "core/fs.hpp"
#include "support/scoped.hpp"

namespace zenip::requests {
namespace {

// Bytes that differ along the way, so a buffer written out of order or twice shows.
std::string patterned(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed) % 251);
  return bytes;
}

TEST(SpoolWriter, PiecesOfAnySizeReachTheFileWholeAndInOrder) {
  zenip::testing::TempDir dir;
  const auto path = dir / "body";
  fs::OwnedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
  ASSERT_TRUE(fd);
  // Pieces smaller, larger and much larger than one buffer, more than all buffers hold.
  const std::size_t sizes[] = {1, 16384, 700 * 1024, 3, 3 << 20, 16384, 0, 1 << 19, 5};
  std::string expected;
  {
    SpoolWriter writer(fd.get());
    unsigned seed = 0;
    for (std::size_t size : sizes) {
      const std::string piece = patterned(size, seed++);
      writer.write(piece);
      expected += piece;
    }
    EXPECT_EQ(writer.finish(), 0);
  }
  EXPECT_TRUE(fs::read_file(path) == expected);
}

TEST(SpoolWriter, TheFirstFailureIsAnsweredAndTheCallerIsNotHeldUp) {
  fs::OwnedFd fd(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  if (!fd) GTEST_SKIP() << "no /dev/full here";
  SpoolWriter writer(fd.get());
  // Far more than the buffers hold: the failed writer must still give them back.
  const std::string piece = patterned(16384, 7);
  for (int i = 0; i < 512; ++i) writer.write(piece);
  EXPECT_EQ(writer.finish(), ENOSPC);
  EXPECT_EQ(writer.finish(), ENOSPC);
}

}  // namespace
}  // namespace zenip::requests
