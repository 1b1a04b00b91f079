#pragma once
// Giving freed heap memory back to the system. The allocator keeps what a large piece
// of work freed for later allocations, and the server's resident memory stays at the
// work's peak long after: a book load on every core leaves free room in each thread's
// arena, a large answer its text, its tree and the copies it was made from. Such work
// ends in a large answer (the book for the pages, a page list), so the answer writers ask
// for a trim once one is sent. Trimming returns the whole free pages of every arena; it
// takes up to a quarter of a second on a large heap, so it runs on a thread of its own
// once requests have stopped coming for a moment, one trim for them all.
//
// Thread safety: `trim_freed_memory_soon` may be called from any thread.
#include <cstddef>

namespace zenip {

// Asks for a trim soon after the caller's work; returns at once.
void trim_freed_memory_soon();

// For a long-running process: blocks of large_block_bytes and more get mappings of their
// own, given back to the system as soon as they are freed. By default the allocator
// raises that threshold to the size of each large block freed (up to 32 MiB), so after
// one large answer the next ones (a book's outline, its text, its reply line) are cut
// from the arenas and stay resident there: a 10,000-page book's open then left about
// 40 MB more behind it than it held.
void give_large_blocks_back_when_freed();
inline constexpr std::size_t large_block_bytes = std::size_t{4} << 20;

// Answers at least this long are worth a trim once written and freed.
inline constexpr std::size_t trim_after_answer_bytes = std::size_t{1} << 20;

}  // namespace zenip
