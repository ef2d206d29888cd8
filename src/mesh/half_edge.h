#pragma once
// The three record types of the half-edge mesh. Records are heap objects linked by plain
// pointers and kept newest-first in the intrusive lists of their Mesh (mesh.h).
//
// Each record has a `work` slot: scratch space for the one algorithm that is running (a
// pointer to a per-record helper, or a small integer). It is null between operations, and
// the algorithm that sets it clears it before it returns. No destructor frees what `work`
// points to.

#include <cstdint>

#include "mesh/record_pool.h"
#include "mesh/vector3.h"

namespace tessary {

class HalfEdge;
class Face;

using WorkSlot = void*;

// Small integers ride in work slots as pointer-sized words.
inline WorkSlot workFromInt(std::intptr_t v) { return reinterpret_cast<WorkSlot>(v); }
inline std::intptr_t workToInt(WorkSlot w) { return reinterpret_cast<std::intptr_t>(w); }

class Vertex : public PooledRecord<Vertex> {
public:
    Vector3 position;
    Vector3 normal;
    HalfEdge* halfEdge = nullptr;  // one half-edge starting here; null until a face uses it
    WorkSlot work = nullptr;
    Vertex* listNext = nullptr;
    Vertex* listPrev = nullptr;

    Vertex() = default;
    Vertex(const Vertex&) = delete;
    Vertex& operator=(const Vertex&) = delete;
    ~Vertex() = default;
};

class HalfEdge : public PooledRecord<HalfEdge> {
public:
    HalfEdge* twin = nullptr;
    HalfEdge* next = nullptr;  // next around the face, or around the hole for boundary ones
    Face* face = nullptr;      // the mesh's `outside` face for a boundary half-edge
    Vertex* origin = nullptr;  // the half-edge ends at twin->origin
    WorkSlot work = nullptr;
    HalfEdge* listNext = nullptr;
    HalfEdge* listPrev = nullptr;

    HalfEdge() = default;
    HalfEdge(const HalfEdge&) = delete;
    HalfEdge& operator=(const HalfEdge&) = delete;
    ~HalfEdge() = default;

    // The half-edge whose `next` is this one, found by turning around this half-edge's
    // origin (the twin of the half-edge after our twin, then twin-of-next repeatedly).
    // On a consistent mesh it always succeeds. On a mesh built from broken input a walk can
    // meet a null `next` or never come back; then it gives up after `maxSteps` turns and
    // returns null, and the caller must skip whatever needed the predecessor.
    HalfEdge* prev(std::int64_t maxSteps) const;
};

class Face : public PooledRecord<Face> {
public:
    HalfEdge* halfEdge = nullptr;  // start of the loop for walks and writers
    Vector3 normal;
    WorkSlot work = nullptr;
    Face* listPrev = nullptr;
    Face* listNext = nullptr;

    Face() = default;
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    ~Face() = default;

    // Derived geometry (mesh_geometry.cpp).
    void computeNormal();
    void addNormalToVertices() const;
};

}  // namespace tessary
