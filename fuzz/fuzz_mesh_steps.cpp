// Fuzz target of the mesh's commands: any bytes as an OFF file read into the
// mesh, then a few steps steered by the input's last bytes (subdivision, decimation,
// tessellation, perturb, normalize, transform), each run only where the command's
// preconditions allow it, with the invariant checker after every step. Work stays bounded:
// no step starts on a mesh whose result could exceed about 20000 half-edges.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "choice_bytes.h"
#include "io/off_reader.h"
#include "mesh/mesh_validation.h"
#include "subdivision/subdivider.h"
#include "tools/decimator.h"
#include "tools/tessellation.h"
#include "tools/vertex_tools.h"

namespace {

using namespace tessary;
using tessary::fuzz::ChoiceBytes;

constexpr long long kMaxHalfEdges = 20000;

[[noreturn]] void fault(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

void requireInvariants(const Mesh& mesh, MeshCheck level, const std::string& after) {
    const std::string problem = checkMeshInvariants(mesh, level);
    if (!problem.empty()) {
        fault("invariant broken after " + after + ": " + problem);
    }
}

bool allTriangles(const Mesh& mesh) {
    return mesh.triangleCount() == mesh.faceCount();
}

bool closed(const Mesh& mesh) {
    for (const HalfEdgeId h : mesh.halfEdges()) {
        if (Mesh::isOutside(mesh.face(h))) {
            return false;
        }
    }
    return true;
}

bool allowed(const Mesh& mesh, SubdivisionScheme scheme) {
    const bool triangles = scheme != SubdivisionScheme::CatmullClark && scheme != SubdivisionScheme::QuadSplit &&
                           scheme != SubdivisionScheme::DooSabin;
    const bool needsClosed = scheme == SubdivisionScheme::Butterfly || scheme == SubdivisionScheme::DooSabin;
    const int growth = scheme == SubdivisionScheme::NineSplit || scheme == SubdivisionScheme::PnSplit ? 9 : 4;
    return (!triangles || allTriangles(mesh)) && (!needsClosed || closed(mesh)) && mesh.faceCount() > 0 &&
           static_cast<long long>(mesh.halfEdgeCount()) * growth <= kMaxHalfEdges;
}

// Moving the vertices of a mesh near the float range is not what this target looks for.
bool safeToMove(const Mesh& mesh) {
    for (double c :
         {mesh.boundsMin.x, mesh.boundsMin.y, mesh.boundsMin.z, mesh.boundsMax.x, mesh.boundsMax.y, mesh.boundsMax.z}) {
        if (!(std::fabs(c) < 1e30)) {
            return false;
        }
    }
    return true;
}

// A fixed sequence, so that a failing input replays the same steps.
class SteppedRandom : public RandomSource {
public:
    explicit SteppedRandom(unsigned seed) : state_(seed) {}
    int next() override {
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<int>((state_ >> 16) & 0x7fff);
    }

private:
    unsigned state_;
};

// Steps that need a regular mesh: a refinement, a decimation or a tessellation.
void regularStep(Mesh& mesh, ChoiceBytes& choice) {
    const unsigned op = choice.next() % 10;
    if (op < kSubdivisionSchemeCount) {
        const auto scheme = static_cast<SubdivisionScheme>(op);
        if (!allowed(mesh, scheme)) {
            return;
        }
        Subdivider subdivider;
        if (!subdivider.subdivide(mesh, scheme)) {
            fault("an allowed subdivision failed: " + std::string(schemeName(scheme)));
        }
        requireInvariants(mesh, MeshCheck::Consistent, "subdivide " + std::string(schemeName(scheme)));
    } else if (op == 8) {
        if (!allTriangles(mesh) || mesh.faceCount() <= 4) {
            return;
        }
        const int faces = mesh.faceCount();
        const int target = 4 + static_cast<int>(((choice.next() << 8) | choice.next()) % (faces - 4));
        Decimator decimator(mesh);
        decimator.run(target);
        requireInvariants(mesh, MeshCheck::Consistent, "decimate to " + std::to_string(target));
        if (mesh.faceCount() < target - 1) {
            fault("decimate(" + std::to_string(target) + ") went down to " + std::to_string(mesh.faceCount()));
        }
    } else if (!allTriangles(mesh)) {
        tessellateMesh(mesh);
        mesh.updateGeometry(true);
        requireInvariants(mesh, MeshCheck::Consistent, "tessellate");
    }
}

// The vertex tools, which any mesh takes.
void moveStep(Mesh& mesh, ChoiceBytes& choice, bool manifold, MeshCheck level) {
    if (!safeToMove(mesh)) {
        return;
    }
    const unsigned kind = choice.next() % 3;
    if (kind == 0) {
        SteppedRandom random(choice.next());
        perturbVertices(mesh, (static_cast<double>(choice.next()) - 128.0) / 128.0 * 0.05, random);
    } else if (kind == 1) {
        normalizeVertices(mesh);
    } else {
        // Entries from -1 to 1 in quarters, translations from -2 to 2: bounded growth.
        double m[12];
        for (double& e : m) {
            e = (static_cast<double>(choice.next() % 9) - 4.0) / 4.0;
        }
        transformVertices(mesh, {m[0], m[1], m[2]}, {m[3], m[4], m[5]}, {m[6], m[7], m[8]},
                          {2 * m[9], 2 * m[10], 2 * m[11]});
    }
    mesh.updateGeometry(manifold);
    requireInvariants(mesh, level, "a vertex tool");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    Mesh mesh;
    MeshFlags flags{};
    OffFormat format = OffPlain;
    if (!readOffData(reinterpret_cast<const char*>(bytes), size, mesh, flags, format)) {
        return 0;
    }
    const bool regular = !hasFlag(flags, MeshFlags::BadBoundary);
    const MeshCheck level = regular ? MeshCheck::Consistent : MeshCheck::Structural;
    mesh.updateGeometry(regular);
    requireInvariants(mesh, level, "reading");
    if (mesh.halfEdgeCount() > 4000) {
        return 0;
    }
    ChoiceBytes choice(bytes, size);
    const unsigned steps = 1 + choice.next() % 4;
    for (unsigned i = 0; i < steps; ++i) {
        if (regular && choice.next() % 3 != 0) {
            regularStep(mesh, choice);
        } else {
            moveStep(mesh, choice, regular, level);
        }
    }
    return 0;
}
