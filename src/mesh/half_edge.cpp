#include "mesh/half_edge.h"

namespace tessary {

HalfEdge* HalfEdge::prev(std::int64_t maxSteps) const {
    if (twin == nullptr || twin->next == nullptr) {
        return nullptr;
    }
    // c ends at our origin; stepping to c->next->twin visits the half-edges ending there
    // one face after another. Our own twin is never a candidate.
    HalfEdge* c = twin->next->twin;
    for (std::int64_t steps = 0; c != nullptr && c->next != this; ++steps) {
        if (steps >= maxSteps || c->next == nullptr) {
            return nullptr;
        }
        c = c->next->twin;
    }
    return c;
}

}  // namespace tessary
