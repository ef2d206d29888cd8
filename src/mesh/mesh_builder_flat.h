#pragma once
// The builder's compact input, as the large readers fill it: the corners of all faces in one
// array with where each face's run begins, and the positions beside them. The build frees
// each array as soon as the mesh holds what it said and makes the mesh's records in three
// steps (half-edges, vertices, faces), so that at its peak the process holds the mesh and
// little else. The mesh is the one buildMeshFromPolygons makes from the same polygons.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "mesh/huge_pages.h"
#include "mesh/mesh.h"
#include "mesh/mesh_flags.h"
#include "mesh/progress.h"

namespace tessary {

// Room for up to `capacity` elements, all zero, whose pages the system supplies only as they
// are first written: a reader can make room for what a file's counts promise and pay only for
// what the file holds.
template <typename T>
class LazyArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    LazyArray() = default;
    // Throws std::bad_alloc when the address space is not there.
    explicit LazyArray(std::size_t capacity) {
        if (capacity == 0) {
            return;
        }
        if (capacity > SIZE_MAX / sizeof(T)) {
            throw std::bad_alloc();
        }
        void* p = ::mmap(nullptr, capacity * sizeof(T), PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) {
            throw std::bad_alloc();
        }
        data_ = static_cast<T*>(p);
        capacity_ = capacity;
        adviseHugePages(p, capacity * sizeof(T));
    }
    LazyArray(const LazyArray&) = delete;
    LazyArray& operator=(const LazyArray&) = delete;
    LazyArray(LazyArray&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), capacity_(std::exchange(other.capacity_, 0)) {}
    LazyArray& operator=(LazyArray&& other) noexcept {
        if (this != &other) {
            release();
            data_ = std::exchange(other.data_, nullptr);
            capacity_ = std::exchange(other.capacity_, 0);
        }
        return *this;
    }
    ~LazyArray() { release(); }

    // Room for `capacity` elements, those held kept; the pages move instead of being
    // copied. Throws std::bad_alloc when the address space is not there.
    void grow(std::size_t capacity) {
        if (capacity <= capacity_) {
            return;
        }
        if (data_ == nullptr) {
            *this = LazyArray(capacity);
            return;
        }
        if (capacity > SIZE_MAX / sizeof(T)) {
            throw std::bad_alloc();
        }
        void* p = ::mremap(data_, capacity_ * sizeof(T), capacity * sizeof(T), MREMAP_MAYMOVE);
        if (p == MAP_FAILED) {
            throw std::bad_alloc();
        }
        data_ = static_cast<T*>(p);
        capacity_ = capacity;
        adviseHugePages(p, capacity * sizeof(T));
    }

    void release() {
        if (data_ != nullptr) {
            ::munmap(data_, capacity_ * sizeof(T));
        }
        data_ = nullptr;
        capacity_ = 0;
    }

    T* data() { return data_; }
    const T* data() const { return data_; }
    std::size_t capacity() const { return capacity_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }

private:
    T* data_ = nullptr;
    std::size_t capacity_ = 0;
};

struct CornerLists {
    int vertexCount = 0;
    int stride = 3;  // floats per vertex in `coords`, the position first
    LazyArray<float> coords;
    int faceCount = 0;
    // faceCount + 1 entries: face j's corners are corners[faceStart[j] .. faceStart[j + 1]).
    LazyArray<std::uint32_t> faceStart;
    LazyArray<int> corners;

    std::size_t cornerCount() const {
        return faceStart.data() == nullptr ? 0 : faceStart[static_cast<std::size_t>(faceCount)];
    }
};

// Builds the mesh from `input`, which it empties whatever the outcome. False, as
// buildMeshFromPolygons, when a count or an index is out of range. Phases and cancel as there.
bool buildMeshFromCornerLists(CornerLists& input, Mesh& mesh, MeshFlags& flags, Progress& progress = noProgress());

}  // namespace tessary
