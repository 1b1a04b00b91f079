// `tour.open` against a real server: the tour is written into the home folder on the
// first call, kept as it is on later calls, and its book is opened as a document of
// the session "tour"; a home folder where the tour cannot be written answers the
// write's failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/conversation_server.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

class TourOpen : public ::testing::Test {
 public:
  stdfs::path tour() const { return server_.home() / "tour"; }
  json::value open() { return server_.call("tour.open", nullptr); }

  ConversationServer server_{"conversations/book"};
};

TEST_F(TourOpen, WritesTheTourAndOpensItsBookAsTheTourSession) {
  json::value answer = open();
  EXPECT_TRUE(stdfs::is_directory(tour() / ".git"));
  EXPECT_TRUE(stdfs::is_regular_file(tour() / "book" / "index.md"));
  const auto& object = answer.as_object();
  EXPECT_EQ(stdfs::path(std::string(object.at("path").as_string())), tour() / "book");
  EXPECT_EQ(object.at("format"), "book");
  EXPECT_EQ(object.at("title"), "zenip Tour");
  const std::string id(object.at("id").as_string());
  EXPECT_TRUE(std::string(object.at("url").as_string()).ends_with("/d/" + id)) << object.at("url");
  EXPECT_TRUE(object.at("cursor").is_uint64() || object.at("cursor").is_int64());

  // The document belongs to the session named "tour", which the call made.
  json::value session = server_.call("session.get", json::object{{"target", "tour"}});
  EXPECT_EQ(object.at("session_id"), session.at("id")) << json::to_compact(session);
}

TEST_F(TourOpen, ASecondOpenKeepsTheTourAndAnswersTheSameDocument) {
  const std::string first(open().at("id").as_string());
  // The person ticked a task: opening the tour again must not write it anew.
  const stdfs::path index = tour() / "book" / "index.md";
  std::string text = read_text(index);
  const auto box = text.find("- [ ]");
  ASSERT_NE(box, std::string::npos);
  text.replace(box, 5, "- [x]");
  write_text(index, text);

  json::value again = open();
  EXPECT_EQ(again.at("id").as_string(), first);
  EXPECT_EQ(read_text(index), text);
}

// `tour.reset` starts the tour over as `zenip tour reset` does: the ticked task is
// gone, and the same document shows the fresh book.
TEST_F(TourOpen, AResetWritesTheTourAnewAndOpensTheSameDocument) {
  const std::string first(open().at("id").as_string());
  const stdfs::path index = tour() / "book" / "index.md";
  const std::string fresh = read_text(index);
  std::string ticked = fresh;
  ticked.replace(ticked.find("- [ ]"), 5, "- [x]");
  write_text(index, ticked);
  write_text(tour() / "notes.txt", "the person's own file\n");

  json::value reset = server_.call("tour.reset", nullptr);
  EXPECT_EQ(reset.at("id").as_string(), first);
  EXPECT_EQ(reset.at("title"), "zenip Tour");
  EXPECT_EQ(read_text(index), fresh);
  EXPECT_FALSE(stdfs::exists(tour() / "notes.txt"));
  EXPECT_TRUE(stdfs::is_directory(tour() / ".git"));
}

TEST_F(TourOpen, AHomeWhereTheTourCannotBeWrittenAnswersTheWritesFailure) {
  write_text(tour(), "a file where the tour folder would be\n");
  json::object error = server_.error("tour.open", nullptr);
  EXPECT_EQ(error.at("code"), "invalid_request");
  EXPECT_TRUE(std::string(error.at("message").as_string()).starts_with("creating " + tour().string()))
      << error.at("message");
}

}  // namespace
}  // namespace zenip::testing
