#pragma once
// A tmpfs mounted over a folder for the scope (root only): tests of what the server
// does when a file system comes or goes under it. `mounted()` is false where the
// machine allows no mount; such tests skip.
#include <sys/mount.h>

#include <filesystem>
#include <string>

namespace zenip::testing {

class TmpfsMount {
 public:
  explicit TmpfsMount(const std::filesystem::path& folder, const std::string& size = "16m") : folder_(folder) {
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
  }
  ~TmpfsMount() { unmount(); }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  bool mounted() const { return mounted_; }
  // Detached, so that a server holding a file there does not keep it.
  void unmount() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    mounted_ = false;
  }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
};

}  // namespace zenip::testing
