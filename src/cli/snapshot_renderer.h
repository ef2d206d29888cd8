#pragma once
// tessary-cli --snapshot: the picture the window would show of the document just opened,
// drawn in an off-screen OpenGL context (no display needed) and written as a PNG, a JPEG or
// a bitmap, as the file's extension says (see io/picture_writer.h).
//
// "As the window would": the same start state and default view fitted to the mesh, the
// default light with OpenGL's own light position, and the background, wireframe colour and
// materials read from the user's profile (their defaults when it holds none).

#include <string>

#include "document/tessary_doc.h"

namespace tessary::cli {

// Picture size when --size is not given.
inline constexpr int kDefaultSnapshotWidth = 640;
inline constexpr int kDefaultSnapshotHeight = 480;

// Draws `doc` at width x height (0 for the default size) and writes the picture at `path`.
// False with `error` when no off-screen OpenGL is available or the file cannot be written.
// The document's model is left as it was, colours included.
bool renderSnapshot(CTessaryDoc& doc, const std::string& path, int width, int height, std::string& error);

}  // namespace tessary::cli
