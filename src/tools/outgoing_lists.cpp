/*
 * Keeps, for some vertices, a list of the half-edges leaving them, in step with edge collapses.
 * listOf_ gives a vertex its list number and placeInList_ a half-edge its place in that list, so
 * one can be taken out without a search. beforeCollapse must run while the mesh is still
 * uncollapsed: it builds the lists it lacks, removes the half-edges that go, then merges the two
 * ends' lists. Emptied lists wait in freeLists_ for build to reuse.
 */
#include "tools/outgoing_lists.h"

#include <utility>
#include <vector>

namespace tessary {

void OutgoingLists::reset(std::size_t vertices, std::size_t halfEdges) {
    clear();
    vertices_ = vertices;
    halfEdges_ = halfEdges;
}

void OutgoingLists::clear() {
    // Swapping with an empty temporary gives the memory back, where vector::clear() would keep it.
    // The sizes stay, so a later build can make the arrays again.
    std::vector<std::uint32_t>().swap(listOf_);
    std::vector<std::uint32_t>().swap(placeInList_);
    std::vector<std::vector<HalfEdgeId>>().swap(lists_);
    std::vector<std::uint32_t>().swap(freeLists_);
}

void OutgoingLists::build(const Mesh& mesh, VertexId v) {
    if (listOf_.empty()) {
        listOf_.assign(vertices_, kNone);
        placeInList_.assign(halfEdges_, kNone);
    }
    std::uint32_t list;
    if (freeLists_.empty()) {
        list = static_cast<std::uint32_t>(lists_.size());
        lists_.emplace_back();
    } else {
        list = freeLists_.back();
        freeLists_.pop_back();
    }
    listOf_[v.index()] = list;
    std::vector<HalfEdgeId>& out = lists_[list];
    out.clear();
    for (HalfEdgeId h : mesh.halfEdgesAround(v)) {
        placeInList_[h.index()] = static_cast<std::uint32_t>(out.size());
        out.push_back(h);
    }
}

void OutgoingLists::beforeCollapse(const Mesh& mesh, HalfEdgeId h, bool listSurvivor) {
    if (listOf_.empty() && !listSurvivor) {
        return;  // no list yet, and none to make
    }
    const HalfEdgeId r = mesh.twin(h);
    const VertexId u = mesh.origin(h);
    const VertexId v = mesh.origin(r);
    const bool firstReal = !mesh.isBoundary(h);
    const bool secondReal = !mesh.isBoundary(r);
    const HalfEdgeId hNext = mesh.next(h);
    const HalfEdgeId rNext = mesh.next(r);
    // Each real face's third corner loses the side that runs into the edge.
    for (const auto& [real, side] : {std::pair{firstReal, mesh.next(hNext)}, std::pair{secondReal, mesh.next(rNext)}}) {
        if (real && has(mesh.origin(side))) {
            remove(mesh.origin(side), side);
        }
    }
    if (!listSurvivor && !has(u) && !has(v)) {
        return;
    }
    // Both lists are complete before anything is taken out, so the removals below find their
    // half-edges.
    if (!has(u)) {
        build(mesh, u);
    }
    if (!has(v)) {
        build(mesh, v);
    }
    // The edge's own half-edges go, and each real face's sides leaving u and v.
    remove(u, h);
    if (secondReal) {
        remove(u, rNext);
    }
    remove(v, r);
    if (firstReal) {
        remove(v, hNext);
    }
    merge(u, v);
}

void OutgoingLists::remove(VertexId v, HalfEdgeId h) {
    std::vector<HalfEdgeId>& out = lists_[listOf_[v.index()]];
    const std::uint32_t at = placeInList_[h.index()];
    // The last entry fills the gap: taking a from [a, b, c] leaves [c, b]. If h is last itself,
    // its own place is written here, so kNone must come at the end.
    out[at] = out.back();
    placeInList_[out[at].index()] = at;
    out.pop_back();
    placeInList_[h.index()] = kNone;
}

void OutgoingLists::merge(VertexId into, VertexId from) {
    std::uint32_t& big = listOf_[into.index()];
    std::uint32_t& small = listOf_[from.index()];
    // Only the shorter list is copied. With 3 entries for `into` and 1000 for `from`, the vertices
    // trade list numbers and 3 half-edges move.
    if (lists_[big].size() < lists_[small].size()) {
        std::swap(big, small);
    }
    std::vector<HalfEdgeId>& target = lists_[big];
    for (HalfEdgeId h : lists_[small]) {
        placeInList_[h.index()] = static_cast<std::uint32_t>(target.size());
        target.push_back(h);
    }
    lists_[small].clear();
    freeLists_.push_back(small);
    small = kNone;
}

}  // namespace tessary
