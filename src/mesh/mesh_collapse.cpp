#include <algorithm>
#include <vector>

#include "mesh/mesh.h"

namespace tessary {

HalfEdgeId Mesh::prevAroundOrigin(HalfEdgeId h) const {
    HalfEdgeId c = twin(next(twin(h)));
    while (next(c) != h) {
        c = twin(next(c));
    }
    return c;
}

bool Mesh::canCollapse(HalfEdgeId h) const {
    const HalfEdgeId r = twin(h);
    const bool firstReal = !isBoundary(h);
    const bool secondReal = !isBoundary(r);
    const VertexId s = origin(next(next(h)));
    const VertexId x = origin(next(next(r)));
    auto outsideBeyond = [this](HalfEdgeId g) { return isBoundary(twin(g)); };
    // Both faces with the same third corner would fold onto each other.
    if (firstReal && secondReal && s == x) {
        return false;
    }
    // A face whose other two sides both lie on a hole would leave an edge with no face.
    if (firstReal && outsideBeyond(next(h)) && outsideBeyond(next(next(h)))) {
        return false;
    }
    if (secondReal && outsideBeyond(next(r)) && outsideBeyond(next(next(r)))) {
        return false;
    }
    const VertexId u = origin(h);
    const VertexId v = origin(r);
    std::vector<VertexId> aroundV;
    for (VertexId w : vertexRing(v)) {
        aroundV.push_back(w);
    }
    std::sort(aroundV.begin(), aroundV.end(), [](VertexId a, VertexId b) { return a.index() < b.index(); });
    int edgesBetween = 0;
    for (VertexId a : vertexRing(u)) {
        if (a == v) {
            // A second edge between u and v would become an edge from u to itself.
            if (++edgesBetween > 1) {
                return false;
            }
            continue;
        }
        const bool allowed = (firstReal && a == s) || (secondReal && a == x);
        if (!allowed && std::binary_search(aroundV.begin(), aroundV.end(), a,
                                           [](VertexId p, VertexId q) { return p.index() < q.index(); })) {
            return false;
        }
    }
    return true;
}

// Before:                          After (v merged into u):
//            w                                w
//          /  ^                              | ^
//      A2 / F1 \ A1                      A2  | | A1
//        v  h   \                            v |
//       u ------> v                           u
//        ^  r   /                            | ^
//      B1 \ F2 / B2                      B1  | | B2
//          \  v                              v |
//            x                                x
// A1 runs w->v and A2 u->w (the twins of F1's other two sides), B1 x->u and B2 v->x.
Mesh::CollapsedEdge Mesh::collapse(HalfEdgeId h) {
    const HalfEdgeId r = twin(h);
    const FaceId f1 = face(h);
    const FaceId f2 = face(r);
    const bool firstReal = !isOutside(f1);
    const bool secondReal = !isOutside(f2);
    CollapsedEdge done;
    done.survivor = origin(h);
    done.removed = origin(r);
    const VertexId u = done.survivor;

    for (HalfEdgeId g : halfEdgesAround(done.removed)) {
        setOrigin(g, u);
    }
    if (!firstReal) {
        setNext(prevAroundOrigin(h), next(h));
        setHalfEdge(u, next(h));
    } else {
        setHalfEdge(u, twin(next(next(h))));
    }
    if (!secondReal) {
        setNext(prevAroundOrigin(r), next(r));
    }
    if (firstReal) {
        done.firstJoined = twin(next(h));
        done.firstKept = twin(next(next(h)));
        setHalfEdge(origin(done.firstJoined), done.firstJoined);
        linkTwins(done.firstJoined, done.firstKept);
    }
    if (secondReal) {
        done.secondKept = twin(next(r));
        done.secondJoined = twin(next(next(r)));
        setHalfEdge(origin(done.secondKept), done.secondKept);
        linkTwins(done.secondKept, done.secondJoined);
    }

    removeVertex(done.removed);
    for (const auto& [f, side] : {std::pair{f1, h}, std::pair{f2, r}}) {
        if (isOutside(f)) {
            continue;
        }
        const HalfEdgeId second = next(side);
        removeFace(f);
        ++done.facesRemoved;
        removeHalfEdge(next(second));
        removeHalfEdge(second);
    }
    removeHalfEdge(r);
    removeHalfEdge(h);
    return done;
}

}  // namespace tessary
