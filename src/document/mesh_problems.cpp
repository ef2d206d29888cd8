#include "document/mesh_problems.h"

#include <mutex>
#include <string>

#include "document/mesh_info.h"

namespace tessary {

namespace {

// What tells one state of a document's mesh from another without walking it. Every command
// changes a count or moves a vertex (and so the position sum); opening, reverting and undoing
// bring a mesh with its own file, counts or flags.
struct MeshState {
    const CTessaryDoc* doc = nullptr;
    bool hasMesh = false;
    std::string path;
    std::uint32_t flags = 0;
    int vertices = 0;
    int halfEdges = 0;
    int faces = 0;
    Vector3 positionSum;

    explicit MeshState(const CTessaryDoc* d = nullptr) : doc(d) {
        if (d == nullptr) {
            return;
        }
        hasMesh = d->m_bHasMesh;
        path = d->m_strFilePath;
        flags = toBits(d->m_meshFlags);
        vertices = d->mesh().vertexCount();
        halfEdges = d->mesh().halfEdgeCount();
        faces = d->mesh().faceCount();
        positionSum = d->mesh().positionSum;
    }
    bool operator==(const MeshState& o) const {
        return doc == o.doc && hasMesh == o.hasMesh && path == o.path && flags == o.flags && vertices == o.vertices &&
               halfEdges == o.halfEdges && faces == o.faces && positionSum == o.positionSum;
    }
};

struct KnownProblems {
    std::mutex mutex;
    MeshState state;
    MeshProblems problems;
};

KnownProblems& known() {
    static KnownProblems k;
    return k;
}

}  // namespace

const MeshProblems& meshProblems(const CTessaryDoc& doc, Progress& progress) {
    KnownProblems& k = known();
    const std::lock_guard<std::mutex> lock(k.mutex);
    const MeshState now(&doc);
    if (!(now == k.state)) {
        k.problems = doc.m_bHasMesh ? findMeshProblems(doc.mesh(), edgeSourceOf(doc), progress) : MeshProblems{};
        k.state = now;
    }
    return k.problems;
}

bool meshProblemsKnown(const CTessaryDoc& doc) {
    KnownProblems& k = known();
    const std::lock_guard<std::mutex> lock(k.mutex);
    return MeshState(&doc) == k.state;
}

}  // namespace tessary
