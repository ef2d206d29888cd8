#pragma once
// Class-level allocation for the mesh records. A mesh of millions of faces holds tens of
// millions of small records; carving them from large chunks instead of one malloc each
// saves the allocator's per-block overhead and most of the time spent in new/delete.
//
// Records are still created and destroyed one by one with new/delete, so ownership and list
// order are unchanged. A freed record goes onto a free list and is reused by the next
// allocation of the same type; when the last live record of a type is freed, its chunks go
// back to the system, so clearing a mesh returns its memory.
//
// Not thread-safe: all meshes live on one thread. Under AddressSanitizer the pool steps
// aside and every record is a plain heap block, so use-after-free is still caught.

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TESSARY_POOL_DISABLED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define TESSARY_POOL_DISABLED 1
#endif
#endif

namespace tessary {

class RecordPool {
public:
    explicit RecordPool(std::size_t blockSize);
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;
    ~RecordPool();

    void* allocate();
    void release(void* block);
    std::size_t liveCount() const { return live_; }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    struct Chunk {
        Chunk* next;
    };

    void grow();
    void releaseAllChunks();

    std::size_t blockSize_;
    std::size_t blocksPerChunk_;
    std::size_t live_ = 0;
    FreeBlock* free_ = nullptr;
    Chunk* chunks_ = nullptr;
};

template <typename T>
class PooledRecord {
public:
    static void* operator new(std::size_t size) {
#ifdef TESSARY_POOL_DISABLED
        return ::operator new(size);
#else
        if (size != sizeof(T)) {
            return ::operator new(size);
        }
        return pool().allocate();
#endif
    }
    static void operator delete(void* p, std::size_t size) noexcept {
        if (p == nullptr) {
            return;
        }
#ifdef TESSARY_POOL_DISABLED
        (void)size;
        ::operator delete(p);
#else
        if (size != sizeof(T)) {
            ::operator delete(p);
            return;
        }
        pool().release(p);
#endif
    }
    static std::size_t liveRecords() { return pool().liveCount(); }

protected:
    PooledRecord() = default;
    ~PooledRecord() = default;

private:
    static RecordPool& pool() {
        // Never destroyed, so records freed during static destruction still find their pool.
        static RecordPool* instance = new RecordPool(sizeof(T));
        return *instance;
    }
};

}  // namespace tessary
