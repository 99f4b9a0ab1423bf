#pragma once
#include <cstddef>

namespace orvanta {

// Readies the calling thread's share of the C library's heap for about `bytes` of small
// allocations to come. glibc grows a thread's heap a page at a time, each step a call that takes
// the process's memory-map lock; eight threads filling a table of 100 MB took 14,000 such calls
// and stalled one another on that lock (worse on a busy machine, when the holder is pre-empted).
// Grown here in a few large steps and given back at once, the heap keeps its reach and later
// growth needs no such call. No memory stays in use. Does nothing elsewhere than glibc.
void ready_thread_heap(std::size_t bytes);

// Gives the whole free pages inside the C library's heaps back to the system. Scratch that
// threads freed between blocks still in use (a table reader's row lists and text lookups among the
// table's cells) stays resident otherwise: glibc only returns free memory at a heap's end. Takes a
// few milliseconds; does nothing elsewhere than glibc.
void release_free_heap();

}  // namespace orvanta
