#pragma once
// A response body written to disk as it arrives, so a large answer is neither held in
// memory nor written again at its end: an unnamed file in the store's bodies folder,
// given its exchange's name once the exchange is kept, gone otherwise. The writes run
// on a thread of the spool's own (spool_writer.hpp), beside the reading. Nothing is
// flushed to the disk on the way: the exchange record is what must last, and a body
// lost in a crash only leaves its exchange without a body file, which readers take as
// no body kept (the store removes a file cut short when it next reads its folder).
//
//   BodySpool spool = BodySpool::open(bodies_folder);   // fails "creating <folder>/…: …"
//   spool.write(piece);                                   // as pieces come
//   spool.keep_as(bodies_folder / exchange_id);           // fails "keeping …: …"
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/fs.hpp"
#include "requests/spool_writer.hpp"

namespace zenip::requests {

class BodySpool {
 public:
  // An empty file in `folder`, readable by its owner only.
  static BodySpool open(const std::filesystem::path& folder);

  BodySpool(BodySpool&& other) noexcept = default;
  BodySpool& operator=(BodySpool&& other) noexcept;
  BodySpool(const BodySpool&) = delete;
  ~BodySpool() = default;

  // Appends; the first failure is remembered and fails keep_as.
  void write(std::string_view bytes);
  std::uint64_t size() const { return size_; }

  // Waits for the writes, then gives the file the name `target` (replacing what has
  // it). Once only.
  void keep_as(const std::filesystem::path& target);

 private:
  BodySpool() = default;

  fs::FileReplacement file_;
  std::unique_ptr<SpoolWriter> writer_;  // after file_: it stops before the file closes
  std::uint64_t size_ = 0;
};

}  // namespace zenip::requests
