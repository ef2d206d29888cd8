#pragma once
// The step's passes that every scheme file runs its own rules through: the rule passes over
// the old edges and vertices, and the face-by-face rebuild.

#include "mesh/parallel_for.h"
#include "subdivision/subdivider.h"

namespace tessary {

// The newest-first walk meets the higher half-edge of a pair first and computes the point
// there; the lower one finds it done.
template <typename Rule>
void Subdivider::forEachEdge(Rule rule) {
    edgePoints_.assign(oldHalfEdges_, Vector3());
    parallelFor(oldHalfEdges_, [this, &rule](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            if (stopEarly(i)) {
                return;
            }
            const HalfEdgeId h(static_cast<std::uint32_t>(i));
            if (mesh_->twin(h).index() < i) {
                edgePoints_[h] = rule(h);
            }
        }
    });
    endRulePass();
}

// Each old vertex's point by `rule(v)`; a vertex no face uses keeps its position.
template <typename Rule>
void Subdivider::forEachVertex(Rule rule) {
    vertexPoints_.resize(oldVertices_);
    parallelFor(oldVertices_, [this, &rule](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            if (stopEarly(i)) {
                return;
            }
            const VertexId v(static_cast<std::uint32_t>(i));
            vertexPoints_[v] = mesh_->halfEdge(v).valid() ? rule(v) : mesh_->position(v);
        }
    });
    endRulePass();
}

// Only the faces that were there before the step are rebuilt; the new ones come after them.
template <typename Rebuild>
void Subdivider::rebuildFaces(Rebuild rebuild, double end) {
    progress_->beginPhase(rebuildBegin(), end, oldFaces_);
    for (std::uint32_t i = oldFaces_; i-- > 0;) {
        rebuild(FaceId(i));
        progress_->advance(oldFaces_ - i);
    }
}

}  // namespace tessary
