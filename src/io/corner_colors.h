#pragma once
// Colours that a file gives per corner (3MF colour groups, the per-vertex colours of scene
// files, whose vertices are split wherever a colour changes), kept as the mesh keeps them once
// the corners are welded.
//
// Where every face's corners agree, the colours are the faces'. Otherwise they are the
// vertices': each takes the colour of its first corner in the file, which is all of them
// where the faces at the vertex agree. Cost: linear in the corners.

#include <vector>

#include "io/indexed_polygons.h"
#include "mesh/rgba.h"

namespace tessary {

// `cornerColors` holds one colour per entry of `out.indices`. Fills `out.faceColors` or
// `out.vertexColors` and leaves the other empty.
void keepCornerColors(IndexedPolygons& out, const std::vector<Rgba>& cornerColors);

}  // namespace tessary
