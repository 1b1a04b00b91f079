#include "requests/late_closer.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

namespace zenip::requests {
namespace {

// A pipe's reader sees its end only once the last writing descriptor is closed.
bool reader_sees_the_end(int reader) {
  char byte = 0;
  return ::read(reader, &byte, 1) == 0;
}

TEST(LateCloser, EveryDescriptorHandedOverIsClosed) {
  int first[2];
  int second[2];
  ASSERT_EQ(::pipe(first), 0);
  ASSERT_EQ(::pipe(second), 0);
  {
    LateCloser closer;
    closer.close(first[1]);
    EXPECT_TRUE(reader_sees_the_end(first[0]));
    closer.close(second[1]);
  }
  EXPECT_TRUE(reader_sees_the_end(second[0]));
  ::close(first[0]);
  ::close(second[0]);
}

}  // namespace
}  // namespace zenip::requests
