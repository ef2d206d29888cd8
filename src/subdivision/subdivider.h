#pragma once
// One refinement step of one of the eight schemes, in place on a mesh.
//
// Every step follows the same frame: rule passes read the old mesh and leave computed points
// in the records' work slots (no vertex moves, no link changes); then the face list is
// detached and each old face is rebuilt into its new faces and destroyed; then the vertex
// points are committed; then the derived geometry is refreshed. New records always go to
// the heads of the mesh's lists, so the order of records in a saved file follows from the
// pass order and the creation order inside each rebuild, and both are fixed here.
//
// Each interior edge is split once, by whichever of its faces is rebuilt first, which then
// leaves a hand-off record where the second face finds it; a boundary edge is split and
// paired at once. No lookup table and no search: a step is linear in the mesh.
//
// Preconditions are the caller's (the document's enable rules): the triangle schemes read
// only the first three half-edges of each face, Butterfly and Doo-Sabin need a closed mesh,
// and every scheme needs consistent boundary loops. Every work slot is null before and after.
//
// A step reports to its Progress and takes a check point between records of every pass.
// When it is cancelled (OperationCancelled), the records it hung on the work slots are freed
// and the old faces not yet rebuilt are deleted, so nothing leaks; the mesh itself is then
// half rebuilt, every record still in its lists, and the caller puts back its copy.

#include <vector>

#include "mesh/mesh.h"
#include "subdivision/subdivision_records.h"
#include "subdivision/subdivision_scheme.h"

namespace tessary {

class Subdivider {
public:
    Mesh* mesh = nullptr;
    int scheme = -1;

    Subdivider() = default;
    Subdivider(const Subdivider&) = delete;
    Subdivider& operator=(const Subdivider&) = delete;
    ~Subdivider() = default;

    // One step of `schemeNumber` (SubdivisionScheme, 0..7) on `target`. False, with the mesh
    // untouched, for a null mesh or an unknown scheme; otherwise true (a step cannot fail).
    bool subdivide(Mesh* target, int schemeNumber, Progress& progress = noProgress());

    // Shared building blocks (public so that their contracts can be tested on their own).

    // A new triangle a -> b -> c on the existing half-edge h (which gets origin a) and two
    // new half-edges; only h's twin link is kept, the new ones are left unpaired.
    Face* makeTriangle(HalfEdge* h, Vertex* a, Vertex* b, Vertex* c);
    // The same with four corners and three new half-edges.
    Face* makeQuad(HalfEdge* h, Vertex* a, Vertex* b, Vertex* c, Vertex* d);
    // A quad on two existing half-edges p (origin a) and q (origin c) with two new ones
    // between them (origins b and d), which are left without twins.
    Face* makeQuadFromPair(HalfEdge* p, HalfEdge* q, Vertex* a, Vertex* b, Vertex* c, Vertex* d);
    // Closes the hole beside the twinless half-edge h with a new face, giving every
    // twinless half-edge around that hole a twin in it.
    Face* fillHole(HalfEdge* h);
    // Hands off one old edge V -> W after its face was rebuilt: `firstHalf` is the old
    // half-edge (now V -> midpoint), `secondHalf` runs midpoint -> W. With the other face's
    // record `pending`, pairs crosswise and destroys the record (returns null). On a boundary
    // edge, splits the boundary half-edge and pairs both halves (returns null). Otherwise
    // returns a new record for the other face to find.
    EdgeSplit* stitchEdge(HalfEdge* firstHalf, HalfEdge* secondHalf, Vertex* midpoint, EdgeSplit* pending);
    // Moves v to the point in its work slot, if any, and destroys the point.
    void commitVertexPoint(Vertex* v);

    // Rules and rebuilds of the schemes, one family per source file.

    // 4-Split, Loop, Butterfly (triangle_four_split.cpp).
    void splitTriangleFour(Face* f);
    void splitTriangleFourFromPoints(Face* f);
    void computeLoopVertexPoint(Vertex* v);
    void computeLoopEdgePoint(HalfEdge* h);
    void keepVertexPoint(Vertex* v);
    void computeButterflyEdgePoint(HalfEdge* h);

    // 9-Split, PN-Split (triangle_nine_split.cpp).
    void splitTriangleNine(Face* f, SubdivisionScheme positions);
    Vertex* makePnEdgePoint(const Vertex* a, const Vertex* b) const;

    // Catmull-Clark, Quad-Split (quad_split.cpp).
    void computeFacePoint(Face* f);
    void computeCatmullClarkEdgePoint(HalfEdge* h);
    void computeCatmullClarkVertexPoint(Vertex* v);
    void computeMidpointEdgePoint(HalfEdge* h);
    void splitFaceIntoQuads(Face* f);

    // Doo-Sabin (doo_sabin.cpp).
    static double dooSabinWeight(int j, int k, int n);
    void computeDooSabinCornerPoints(Face* f);
    void shrinkFace(Face* oldFace);
    void markOldVertex(Vertex* v);
    void deleteOldVertices();
    void fillVertexHoles();

private:
    // Frame passes (subdivider.cpp).
    void runScheme();
    template <typename Rule>
    void forEachVertex(Rule rule);
    template <typename Rule>
    void forEachHalfEdge(Rule rule);
    template <typename Rule>
    void forEachFace(Rule rule);
    template <typename Rebuild>
    void rebuildFaces(Rebuild rebuild);
    void commitVertexPoints();
    // The next pass takes `share` of the bar and counts `total` records.
    void beginPass(double share, int total);
    // After a cancel: frees every record hung on a work slot, and the faces not yet rebuilt.
    void discardWork();
    // Doo-Sabin corner points of a face with many corners, from corners_ (doo_sabin.cpp).
    void computeLargeFaceCornerPoints(int n);

    void runFourSplit();
    void runNineSplit(SubdivisionScheme positions);
    void runLoop();
    void runButterfly();
    void runCatmullClark();
    void runQuadSplit();
    void runDooSabin();

    // One half-edge each way between the two loops: the boundary hand-off shared by the
    // two-piece splits.
    void splitBoundaryEdge(HalfEdge* firstHalf, HalfEdge* secondHalf, Vertex* midpoint);
    // Shared by 4-Split and the Loop/Butterfly rebuild: the four triangles of one face.
    void buildFourTriangles(HalfEdge* const h[3], Vertex* const v[3], Vertex* const m[3]);
    HalfEdge* newHalfEdge();
    Vertex* newVertex(const Vector3& position);

    // Corner half-edges of the face being rebuilt; reused, so a rebuild does not allocate.
    std::vector<HalfEdge*> corners_;
    std::vector<SubdivisionPoint*> edgePoints_;
    std::vector<Vertex*> edgeVertices_;
    std::vector<EdgeSplit*> pending_;

    Progress* progress_ = &noProgress();
    double passStart_ = 0.0;
    // The old faces the rebuild has not reached, off the mesh's lists.
    Face* unbuilt_ = nullptr;
};

}  // namespace tessary
