#pragma once

#include <cstddef>
#include <memory>

/**
 * Memory in fixed blocks straight from the operating system, not from the heap, for buffers
 * that hold a stream's bytes. Among the heap's short-lived allocations such buffers would hold
 * on to memory the heap could otherwise reuse; a released block goes back to the system at once.
 * Where the system allows it, a block is one large page (the size of those on the common
 * machines), mapped when it is allocated (it is meant to be filled).
 */
constexpr std::size_t MEMORY_BLOCK_SIZE = 2 * 1024 * 1024;

struct MemoryBlockRelease
{
    void operator()(char *block) const;
};
using MemoryBlock = std::unique_ptr<char[], MemoryBlockRelease>;

/** A new block of MEMORY_BLOCK_SIZE bytes; throws std::bad_alloc when there is no memory. */
MemoryBlock allocateMemoryBlock();
