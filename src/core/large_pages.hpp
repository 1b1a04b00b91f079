#pragma once
// Memory for a large piece of work that builds its result in fresh memory, a large
// store's load first of all. Memory a process touches for the first time costs a page
// fault for each 4 KiB page (on a virtual machine about 0.7 ms a megabyte, as much as
// a third of a 25 MB store's load); in 2 MiB pages it costs a tenth of that.
//
// A HeapInLargePages, while it lives, has grown the heap the calling thread allocates
// from when it is the process's main heap by about `bytes` and asked the system for that
// stretch in 2 MiB pages (transparent huge pages, taken where the system allows them
// on request); nothing of it is given back to the system meanwhile. Less than 16 MiB,
// or more than 512, is left to the allocator as it is. Once it goes, the
// allocator's settings are as before and what the work left unused goes back to the
// system as the heap's top is freed. Only a hint: where the system gives no large pages, or the heap cannot grow in
// place, memory comes as it would have.
//
// For a process that gives large blocks back when freed (memory_trim.hpp), whose heap
// grows for any smaller block. Not thread safe against another HeapInLargePages: one at
// a time, in the process's start.
#include <cstddef>

namespace zenip {

class HeapInLargePages {
 public:
  explicit HeapInLargePages(std::size_t bytes);
  ~HeapInLargePages();
  HeapInLargePages(const HeapInLargePages&) = delete;
  HeapInLargePages& operator=(const HeapInLargePages&) = delete;

 private:
  bool grown_ = false;
};

}  // namespace zenip
