#pragma once
// Borrows every vertex's work slot for its running number in list order (0, 1, 2, ...),
// and gives the old values back when it goes out of scope, so writing leaves the mesh as
// it was.

#include <cstdint>
#include <vector>

#include "mesh/mesh.h"

namespace tessary {

class VertexNumbering {
public:
    explicit VertexNumbering(Mesh& mesh) : mesh_(mesh) {
        saved_.reserve(static_cast<std::size_t>(mesh.numVertices > 0 ? mesh.numVertices : 0));
        std::intptr_t i = 0;
        for (Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) {
            saved_.push_back(v->work);
            v->work = workFromInt(i++);
        }
        count_ = static_cast<int>(i);
    }
    VertexNumbering(const VertexNumbering&) = delete;
    VertexNumbering& operator=(const VertexNumbering&) = delete;
    ~VertexNumbering() {
        std::size_t i = 0;
        for (Vertex* v = mesh_.vertices; v != nullptr; v = v->listNext) {
            v->work = saved_[i++];
        }
    }

    int count() const { return count_; }
    static long long numberOf(const Vertex* v) { return static_cast<long long>(workToInt(v->work)); }

private:
    Mesh& mesh_;
    std::vector<WorkSlot> saved_;
    int count_ = 0;
};

}  // namespace tessary
