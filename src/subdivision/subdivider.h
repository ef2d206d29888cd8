#pragma once
// One refinement step on the mesh. The records, their creation order and every
// position are fixed (saved files and the recorded command-line results compare them byte
// for byte), and so is the order of every sum.
//
// The rule passes compute into side arrays that the step owns, on all cores: each point is
// computed by exactly one thread, with its sums in the order a sequential pass takes them.
// An edge's point lives at the index of the half-edge of the pair that a newest-first walk
// meets first (the higher index), which is where the sequential pass computes it.
//
// The rebuild gives the records of a face-by-face rebuild, newest face first, on all cores:
// each face's records are counted first, prefix sums give every record its handle, and each
// face then builds and links its own (edge_split_rebuild.h for the triangle and the quad
// schemes, doo_sabin.cpp). A mesh in which a face holds both halves of an edge is rebuilt
// face by face, appending. The old faces, the oldest records, are dropped at once when the
// step ends.
//
// Doo-Sabin keeps the old half-edges with their faces (they become the shrunk faces over the
// new corner vertices), builds a quad on every old edge when the second of its faces is
// rebuilt, and then closes the hole left at every old vertex, walking the half-edges newest
// first; every old vertex goes.
//
// A step counts its phases on `progress` and stops at a check point when a cancel is asked
// for (OperationCancelled). The mesh is then half-built: the caller puts back its copy. The
// step's own arrays are freed either way.
//
// Preconditions are the caller's (the document's enable rules): the triangle schemes read
// only the first three half-edges of each face, Butterfly and Doo-Sabin need a closed mesh,
// and the mesh must have been built regular (without MeshFlags::BadBoundary).

#include <cstdint>
#include <vector>

#include "mesh/mesh.h"
#include "mesh/progress.h"
#include "subdivision/side_array.h"
#include "subdivision/subdivision_scheme.h"

namespace tessary {

class Subdivider {
public:
    static bool supports(SubdivisionScheme scheme);

    // One step of `scheme` on `mesh`. False, with the mesh untouched, for a scheme that
    // supports() refuses; otherwise true.
    bool subdivide(Mesh& mesh, SubdivisionScheme scheme, Progress& progress = noProgress());

    // The weight of corner k in the new point of corner j of a face of n corners.
    static double dooSabinWeight(int j, int k, int n);

private:
    // An edge split by the first of its faces to be rebuilt, waiting for the second: the
    // first face's half-edges run corner -> midpoint and midpoint -> next corner.
    struct PendingSplit {
        VertexId midpoint;
        HalfEdgeId firstHalf;
        HalfEdgeId secondHalf;
    };
    // The same for an edge cut into three: the first face's three half-edges in its
    // direction, and the cut nearer that face's corner.
    struct PendingThirds {
        VertexId nearPoint;
        VertexId farPoint;
        HalfEdgeId firstThird;
        HalfEdgeId middleThird;
        HalfEdgeId lastThird;
    };

    // The frame (subdivider.cpp): the step's phases, the bar, and what every scheme uses.
    void start(Mesh& mesh);
    void reserveResult(SubdivisionScheme scheme);
    void run(SubdivisionScheme scheme);
    void finish();
    void releaseSideArrays();
    // The rule passes share the first part of the bar, one unit each.
    void beginRulePasses(int passes);
    void endRulePass();
    bool stopEarly(std::size_t i) const;
    double rebuildBegin() const;
    // Fills edgePoints_ with `rule(h)` of each old edge, h the half-edge of its slot.
    template <typename Rule>
    void forEachEdge(Rule rule);
    // Fills vertexPoints_ with `rule(v)` of each old vertex that a face uses.
    template <typename Rule>
    void forEachVertex(Rule rule);
    void commitVertexPoints();
    template <typename Rebuild>
    void rebuildFaces(Rebuild rebuild, double end = kRebuildEnd);
    HalfEdgeId edgeSlot(HalfEdgeId h) const;
    // Building blocks, creating their records in the fixed order.
    FaceId makeTriangle(HalfEdgeId h, VertexId a, VertexId b, VertexId c);
    FaceId makeQuad(HalfEdgeId h, VertexId a, VertexId b, VertexId c, VertexId d);
    // Pairs the halves of an old edge with those the other face left at `slot` (`waiting`:
    // they were there when this face's rebuild began), splits a boundary edge at once, or
    // leaves the split for the other face at `slot`.
    void stitchEdge(HalfEdgeId firstHalf, HalfEdgeId secondHalf, VertexId midpoint, HalfEdgeId slot, bool waiting);
    void splitBoundaryEdge(HalfEdgeId firstHalf, HalfEdgeId secondHalf, VertexId midpoint);

    // Where the phases of the bar end.
    static constexpr double kRulePassesEnd = 0.3;
    static constexpr double kShrinkEnd = 0.7;  // Doo-Sabin: the vertex faces come after
    static constexpr double kRebuildEnd = 0.9;

    // The triangle 1-to-4 schemes, 4-Split, Loop and Butterfly (triangle_schemes.cpp):
    // on all cores unless a face holds both halves of an edge.
    void computeLoopVertexPoints();
    void computeLoopEdgePoints();
    void computeButterflyEdgePoints();
    void rebuildTrianglesIntoFour(bool fromPoints);
    void splitTriangleFour(FaceId f, bool fromPoints);
    void buildFourTriangles(const HalfEdgeId h[3], const VertexId v[3], const VertexId m[3]);

    // The quad schemes, Catmull-Clark and Quad-Split (quad_schemes.cpp): the same rebuild.
    void computeFacePoints();
    void computeCatmullClarkEdgePoints();
    void computeCatmullClarkVertexPoints();
    void computeMidpointEdgePoints();
    void rebuildIntoQuads();
    void splitFaceIntoQuads(FaceId f);

    // The triangle 1-to-9 schemes, 9-Split and PN-Split (nine_split_schemes.cpp): the same
    // rebuild on all cores, and face by face where a face holds both halves of an edge. The
    // steps of one face are inlined into it (they are defined and used there alone).
    void rebuildTrianglesIntoNine(bool pn);
    void splitTriangleNine(FaceId f, bool pn);
    [[gnu::always_inline]] inline void placeThirds(const VertexId v[3], const HalfEdgeId slot[3], bool pn,
                                                   VertexId p[6], bool waiting[3]);
    [[gnu::always_inline]] inline VertexId addCentre(const VertexId v[3], const VertexId p[6], bool pn);
    [[gnu::always_inline]] inline void buildNineTriangles(const HalfEdgeId h[3], const VertexId v[3],
                                                          const VertexId p[6], VertexId q);
    [[gnu::always_inline]] inline void stitchThirds(const HalfEdgeId h[3], const HalfEdgeId slot[3],
                                                    const VertexId p[6], const bool waiting[3]);

    // Doo-Sabin (doo_sabin.cpp).
    void computeDooSabinCornerPoints();
    void rebuildDooSabin();
    bool shrinkFacesInParallel();
    void shrinkFace(FaceId oldFace);
    // A quad on two existing half-edges p (origin a) and q (origin c) with two new ones
    // between them (origins b and d), left without twins.
    FaceId makeQuadFromPair(HalfEdgeId p, HalfEdgeId q, VertexId a, VertexId b, VertexId c, VertexId d);
    void deleteOldVertices();
    void fillVertexHoles();
    void fillVertexHolesInParallel();
    FaceId fillHole(HalfEdgeId h);

    Mesh* mesh_ = nullptr;
    Progress* progress_ = nullptr;
    int rulePassesDone_ = 0;
    bool unpairedHalves_ = false;
    std::uint32_t droppedVertices_ = 0;
    std::uint32_t oldVertices_ = 0;
    std::uint32_t oldHalfEdges_ = 0;
    std::uint32_t oldFaces_ = 0;
    VertexSide<Vector3> vertexPoints_;
    HalfEdgeSide<Vector3> edgePoints_;  // by edge slot
    FaceSide<Vector3> facePoints_;
    HalfEdgeSide<Vector3> cornerPoints_;  // by old half-edge
    HalfEdgeSide<PendingSplit> pending_;  // by edge slot
    HalfEdgeSide<PendingThirds> thirds_;  // by edge slot
    // Scratch of the face being rebuilt, reused so that a rebuild does not allocate.
    std::vector<HalfEdgeId> corners_;
    std::vector<HalfEdgeId> slots_;
    std::vector<std::uint8_t> waiting_;
    std::vector<VertexId> edgeVertices_;
};

}  // namespace tessary
