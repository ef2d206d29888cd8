// OpenMesh's own calls for the peer benchmark: its OFF reader, its uniform Loop and
// Catmull-Clark subdividers, and its decimater with the quadric module.
#include <OpenMesh/Core/IO/MeshIO.hh>
#include <OpenMesh/Core/Mesh/PolyMesh_ArrayKernelT.hh>
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#include <OpenMesh/Tools/Decimater/DecimaterT.hh>
#include <OpenMesh/Tools/Decimater/ModQuadricT.hh>
#include <OpenMesh/Tools/Subdivider/Uniform/CatmullClarkT.hh>
#include <OpenMesh/Tools/Subdivider/Uniform/LoopT.hh>

#include "bench_support.h"
#include "peer_operations.h"

namespace tessary::bench {

namespace {

using TriMesh = OpenMesh::TriMesh_ArrayKernelT<>;
using PolyMesh = OpenMesh::PolyMesh_ArrayKernelT<>;

// The caller starts the clock before it builds the mesh, so the read counts in its time. Memory is
// sampled here, before a subdivider or decimater allocates anything; a failed read leaves the
// result untouched.
template <typename M>
bool open(M& mesh, const std::string& path, PeerResult& result) {
    if (!OpenMesh::IO::read_mesh(mesh, path)) {
        return false;
    }
    result.openMiB = currentMemoryMiB();
    return true;
}

}  // namespace

// Each branch stops the clock while its mesh is still alive, so freeing the mesh is not timed.
bool runOpenMesh(PeerOperation op, const std::string& path, PeerResult& result) {
    Stopwatch clock;
    switch (op) {
        case PeerOperation::Open:
        case PeerOperation::Loop:
        case PeerOperation::DecimateTenth: {
            TriMesh mesh;
            if (!open(mesh, path, result)) {
                return false;
            }
            if (op == PeerOperation::Loop) {
                OpenMesh::Subdivider::Uniform::LoopT<TriMesh> loop;
                // attach() adds the subdivider's working properties to the mesh and detach()
                // removes them, so the step has to run between the two.
                loop.attach(mesh);
                loop(1);
                loop.detach();
            } else if (op == PeerOperation::DecimateTenth) {
                // Integer division rounds down: 1005 faces give a target of 100.
                const auto target = mesh.n_faces() / 10;
                OpenMesh::Decimater::DecimaterT<TriMesh> decimater(mesh);
                OpenMesh::Decimater::ModQuadricT<TriMesh>::Handle quadric;
                // The module must be added before initialize(), which sets up its quadrics for the
                // collapses.
                decimater.add(quadric);
                decimater.initialize();
                // The 0 is the vertex target, which leaves the face count to end the run; it can
                // also end earlier, when no legal collapse is left.
                decimater.decimate_to_faces(0, target);
                // Collapses only mark elements as deleted, and n_faces() counts those until they
                // are removed here.
                mesh.garbage_collection();
            }
            result.seconds = clock.seconds();
            result.faces = static_cast<long long>(mesh.n_faces());
            return true;
        }
        // Catmull-Clark makes quads, which a triangle mesh cannot hold: 1000 triangles become 3000
        // quads.
        case PeerOperation::CatmullClark: {
            PolyMesh mesh;
            if (!open(mesh, path, result)) {
                return false;
            }
            OpenMesh::Subdivider::Uniform::CatmullClarkT<PolyMesh> catmullClark;
            catmullClark.attach(mesh);
            catmullClark(1);
            catmullClark.detach();
            result.seconds = clock.seconds();
            result.faces = static_cast<long long>(mesh.n_faces());
            return true;
        }
        case PeerOperation::DooSabin:
            return false;  // no Doo-Sabin subdivider
    }
    // Every enumerator returns above, so only a value outside the enum gets here.
    return false;
}

}  // namespace tessary::bench
