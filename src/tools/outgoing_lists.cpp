#include "tools/outgoing_lists.h"

#include <utility>

namespace tessary {

void OutgoingLists::reset(std::size_t vertices, std::size_t halfEdges) {
    listOf_.assign(vertices, kNone);
    placeInList_.assign(halfEdges, kNone);
    lists_.clear();
    freeLists_.clear();
}

void OutgoingLists::clear() {
    std::vector<std::uint32_t>().swap(listOf_);
    std::vector<std::uint32_t>().swap(placeInList_);
    std::vector<std::vector<HalfEdgeId>>().swap(lists_);
    std::vector<std::uint32_t>().swap(freeLists_);
}

void OutgoingLists::build(const Mesh& mesh, VertexId v) {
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

void OutgoingLists::remove(VertexId v, HalfEdgeId h) {
    std::vector<HalfEdgeId>& out = lists_[listOf_[v.index()]];
    const std::uint32_t at = placeInList_[h.index()];
    out[at] = out.back();
    placeInList_[out[at].index()] = at;
    out.pop_back();
    placeInList_[h.index()] = kNone;
}

void OutgoingLists::merge(VertexId into, VertexId from) {
    std::uint32_t& big = listOf_[into.index()];
    std::uint32_t& small = listOf_[from.index()];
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
