#include "base/memoryblock.h"

#include <QtGlobal>

#include <new>

#if defined(Q_OS_UNIX)
#include <sys/mman.h>
#elif defined(Q_OS_WIN)
#include <qt_windows.h>
#endif

#include <cstdint>

MemoryBlock allocateMemoryBlock()
{
#if defined(Q_OS_UNIX)
    // A block is one large page where the system has them (2 MiB on the common machines), not
    // 512 small ones: a stream fills blocks as fast as it comes, and each small page costs a
    // fault when first touched, several microseconds apiece on a virtual machine, where each is
    // a trip through the hypervisor. That took up most of the time of taking a burst into the
    // frame cache. A large page must start at a multiple of its size, so twice the size is
    // mapped and what lies outside the aligned block is given back.
    const std::size_t size = MEMORY_BLOCK_SIZE;
    void *area =
        mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        throw std::bad_alloc();
    char *const first = static_cast<char *>(area);
    char *const block = reinterpret_cast<char *>(
        (reinterpret_cast<std::uintptr_t>(first) + size - 1) & ~std::uintptr_t(size - 1));
    if (block > first)
        munmap(first, std::size_t(block - first));
    if (block + size < first + 2 * size)
        munmap(block + size, std::size_t(first + 2 * size - (block + size)));
#if defined(MADV_HUGEPAGE)
    madvise(block, size, MADV_HUGEPAGE); // a hint: without large pages, small ones serve
#endif
#if defined(MADV_POPULATE_WRITE)
    // Every block is filled to the end, so its pages are mapped now, in one go, rather than by
    // a fault per page as the bytes arrive. Kernels before 5.14 refuse; the faults then come.
    madvise(block, size, MADV_POPULATE_WRITE);
#endif
    return MemoryBlock(block);
#elif defined(Q_OS_WIN)
    void *block =
        VirtualAlloc(nullptr, MEMORY_BLOCK_SIZE, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!block)
        throw std::bad_alloc();
    return MemoryBlock(static_cast<char *>(block));
#else
    return MemoryBlock(new char[MEMORY_BLOCK_SIZE]);
#endif
}

void MemoryBlockRelease::operator()(char *block) const
{
#if defined(Q_OS_UNIX)
    munmap(block, MEMORY_BLOCK_SIZE);
#elif defined(Q_OS_WIN)
    VirtualFree(block, 0, MEM_RELEASE);
#else
    delete[] block;
#endif
}
