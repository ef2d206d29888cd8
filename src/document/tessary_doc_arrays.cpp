// A mesh handed over as arrays (from a script, say) instead of read from a file.
#include <climits>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "document/tessary_doc.h"
#include "mesh/memory_budget.h"
#include "mesh/mesh_builder.h"

namespace tessary {

namespace {

// The readers' own limit: a saved file carries 32-bit floats or their six-digit text.
bool fitsAFile(double c) {
    // The range test matters as much as the finite one: 1e39 is a finite double but lies above the
    // float maximum of about 3.4e38, and buildFromArrays converts each coordinate to float, which
    // is only defined for values in range.
    return std::isfinite(c) && std::fabs(c) <= std::numeric_limits<float>::max();
}

// Why the arrays cannot make a mesh, checked before anything is built; empty when they can.
std::string arraysProblem(const std::vector<double>& xyz, const std::vector<int>& counts,
                          const std::vector<int>& indices) {
    // Seven numbers leave a remainder of 1 and are refused here; an empty list passes this test
    // and is caught by the vertex count below.
    if (xyz.size() % 3 != 0) {
        return "the positions are not three numbers per vertex";
    }
    const std::size_t vertices = xyz.size() / 3;
    if (vertices == 0) {
        return "there are no vertices: no mesh";
    }
    // buildFromArrays casts the vertex and face counts to int, so larger sizes have to stop here.
    if (vertices > INT_MAX || counts.size() > INT_MAX || indices.size() > INT_MAX) {
        return "more records than a mesh can hold";
    }
    for (std::size_t i = 0; i < xyz.size(); ++i) {
        if (!fitsAFile(xyz[i])) {
            return "vertex " + std::to_string(i / 3) +
                   " has a coordinate that is not finite or does not fit a 32-bit float";
        }
    }
    std::size_t corners = 0;
    for (std::size_t j = 0; j < counts.size(); ++j) {
        // Refusing counts below 1 also keeps the cast below from turning a negative count into a
        // huge unsigned one.
        if (counts[j] < 1) {
            return "face " + std::to_string(j) + " has " + std::to_string(counts[j]) +
                   " corners; a face needs at least one";
        }
        corners += static_cast<std::size_t>(counts[j]);
        // Testing after each addition keeps the sum at or below the number of indices before the
        // next count is added, so it cannot wrap around.
        if (corners > indices.size()) {
            return "the faces claim more corners than the " + std::to_string(indices.size()) + " indices given";
        }
    }
    // Once the sums agree, each index belongs to exactly one face, and the walk below cannot run
    // past the end of counts.
    if (corners != indices.size()) {
        return "the faces claim " + std::to_string(corners) + " corners, but " + std::to_string(indices.size()) +
               " indices are given";
    }
    std::size_t face = 0;
    std::size_t faceEnd = counts.empty() ? 0 : static_cast<std::size_t>(counts[0]);
    for (std::size_t k = 0; k < indices.size(); ++k) {
        // Steps to the face that owns corner k, for the message. With counts 3 and 4, faceEnd
        // starts at 3, so k = 3 moves on to face 1 and faceEnd becomes 7.
        while (k >= faceEnd) {
            ++face;
            faceEnd += static_cast<std::size_t>(counts[face]);
        }
        // The sign is tested first, because the cast would make a negative index a large positive
        // number.
        if (indices[k] < 0 || static_cast<std::size_t>(indices[k]) >= vertices) {
            return "face " + std::to_string(face) + " names vertex " + std::to_string(indices[k]) + ", outside 0.." +
                   std::to_string(vertices - 1);
        }
    }
    // The estimate comes last, when the sizes it is computed from are known to be consistent.
    if (meshRecordBytes(vertices, indices.size(), counts.size()) > memoryHeadroomBytes()) {
        return "not enough memory for a mesh of " + formatCount(counts.size()) + " faces";
    }
    return {};
}

// An empty list means no colours were given and is accepted. Otherwise there must be one per
// record: 7 colours for 8 vertices are refused.
std::string colorsProblem(const std::vector<Rgba>& colors, std::size_t records, const char* kind, const char* plural) {
    if (colors.empty() || colors.size() == records) {
        return {};
    }
    return std::to_string(colors.size()) + " " + kind + " colours given for " + std::to_string(records) + " " + plural;
}

}  // namespace

bool CTessaryDoc::buildFromArrays(const std::vector<double>& xyz, const std::vector<int>& counts,
                                  const std::vector<int>& indices, const std::string& name, Progress& progress) {
    return buildFromArrays(xyz, counts, indices, {}, {}, name, progress);
}

bool CTessaryDoc::buildFromArrays(const std::vector<double>& xyz, const std::vector<int>& counts,
                                  const std::vector<int>& indices, std::vector<Rgba> vertexColors,
                                  std::vector<Rgba> faceColors, const std::string& name, Progress& progress) {
    m_bLastCommandCancelled = false;
    std::string problem = arraysProblem(xyz, counts, indices);
    if (problem.empty()) {
        // Runs only after the arrays have passed, so xyz.size() / 3 is the true number of
        // vertices.
        problem = colorsProblem(vertexColors, xyz.size() / 3, "vertex", "vertices");
    }
    if (problem.empty()) {
        problem = colorsProblem(faceColors, counts.size(), "face", "faces");
    }
    if (!problem.empty()) {
        m_strReadError = std::move(problem);
        return false;
    }
    OpenedFile read;
    try {
        // The builder takes what a file holds, floats; the positions then get back their
        // full precision before anything is derived from them.
        const std::vector<float> coords(xyz.begin(), xyz.end());
        // Each entry points at its face's first corner inside indices, without copying: counts 3
        // and 4 give offsets 0 and 3. The pointers hold because indices is not changed during the
        // call.
        std::vector<const int*> faces(counts.size());
        std::size_t start = 0;
        for (std::size_t j = 0; j < counts.size(); ++j) {
            faces[j] = indices.data() + start;
            start += static_cast<std::size_t>(counts[j]);
        }
        Progress& p = progress;
        {
            const Progress::Scope building(p, 0.0, 0.9);
            if (!buildMeshFromPolygons(static_cast<int>(coords.size() / 3), coords.data(),
                                       static_cast<int>(counts.size()), counts.data(), faces.data(), 3, read.mesh,
                                       read.flags, p)) {
                m_strReadError = "the faces do not form a mesh";
                return false;
            }
        }
        // Relies on the builder keeping vertex i of the arrays as vertex i of the mesh.
        for (std::size_t i = 0; i < coords.size() / 3; ++i) {
            read.mesh.position(VertexId(static_cast<std::uint32_t>(i))) = {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]};
        }
        // As a reader hands them over: one colour per record, in the order the records came.
        read.mesh.setVertexColors(std::move(vertexColors));
        read.mesh.setFaceColors(std::move(faceColors));
        const Progress::Scope geometry(p, 0.9, 1.0);
        refreshGeometry(read.mesh, !hasFlag(read.flags, MeshFlags::BadBoundary), p);
    } catch (const std::bad_alloc&) {
        m_strReadError = "not enough memory to build the mesh";
        return false;
    } catch (const OperationCancelled&) {
        m_strReadError = "cancelled";
        return cancelled();
    }
    // The failures handled above return before this point, so a refused, cancelled or failed build
    // leaves the document's present mesh in place.
    DeleteContents();
    adoptRead(read);
    m_bHasMesh = true;
    m_strMeshName = name;
    SetModifiedFlag(true);
    return true;
}

}  // namespace tessary
