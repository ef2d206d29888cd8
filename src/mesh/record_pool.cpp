#include "mesh/record_pool.h"

#include <algorithm>
#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace tessary {

namespace {
constexpr std::size_t kChunkBytes = 1 << 20;
constexpr std::size_t kAlign = alignof(std::max_align_t);

std::size_t roundUp(std::size_t n, std::size_t a) { return (n + a - 1) / a * a; }
}  // namespace

RecordPool::RecordPool(std::size_t blockSize)
    : blockSize_(roundUp(std::max(blockSize, sizeof(FreeBlock)), alignof(void*))),
      blocksPerChunk_((kChunkBytes - roundUp(sizeof(Chunk), kAlign)) / blockSize_) {}

RecordPool::~RecordPool() { releaseAllChunks(); }

void* RecordPool::allocate() {
    if (free_ == nullptr) {
        grow();
    }
    FreeBlock* b = free_;
    free_ = b->next;
    ++live_;
    return b;
}

void RecordPool::release(void* block) {
    auto* b = static_cast<FreeBlock*>(block);
    b->next = free_;
    free_ = b;
    if (--live_ == 0) {
        releaseAllChunks();
    }
}

void RecordPool::grow() {
    // Mapped with its pages populated in one call: a large mesh takes thousands of chunks,
    // and faulting their pages in one by one costs more than filling them.
    void* raw = mmap(nullptr, kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (raw == MAP_FAILED) {
        throw std::bad_alloc();
    }
    auto* chunk = static_cast<Chunk*>(raw);
    chunk->next = chunks_;
    chunks_ = chunk;
    char* first = static_cast<char*>(raw) + roundUp(sizeof(Chunk), kAlign);
    // Thread the new blocks so that they are handed out in address order.
    for (std::size_t i = blocksPerChunk_; i-- > 0;) {
        auto* b = reinterpret_cast<FreeBlock*>(first + i * blockSize_);
        b->next = free_;
        free_ = b;
    }
}

void RecordPool::releaseAllChunks() {
    while (chunks_ != nullptr) {
        Chunk* next = chunks_->next;
        munmap(chunks_, kChunkBytes);
        chunks_ = next;
    }
    free_ = nullptr;
}

}  // namespace tessary
