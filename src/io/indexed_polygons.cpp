/*
 * Passes the flat polygon arrays to buildMeshFromPolygons, turning start offsets into one corner
 * pointer per face.
 */
#include "io/indexed_polygons.h"

#include "mesh/mesh_builder.h"

namespace tessary {

bool IndexedPolygons::build(Mesh& mesh, MeshFlags& flags, Progress& progress) const {
    std::vector<const int*> faces(counts.size());
    for (std::size_t j = 0; j < counts.size(); ++j) {
        // Points into indices, so it holds only while that vector is unchanged.
        faces[j] = indices.data() + starts[j];
    }
    return buildMeshFromPolygons(static_cast<int>(vertexCount()), coords.data(), static_cast<int>(faceCount()),
                                 counts.data(), faces.data(), OffPlain, mesh, flags, TwinSearch::Automatic, progress);
}

}  // namespace tessary
