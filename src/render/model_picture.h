#pragma once
// Drawing the model from its arrays (scene/model_arrays.h) with the very state changes of its
// display list, so the pixels are the same: from buffer objects where the context has them,
// from client memory otherwise, and from the display list only when asked for. Nothing is
// compiled: a new mesh costs the arrays' fill on all cores and, with buffers, one upload
// once its first frame is on the screen.
// Needs a current GL context.

#include <memory>

#include "mesh/progress.h"
#include "render/model_display_list.h"
#include "scene/model.h"

namespace tessary {

enum class DrawPath {
    Automatic,     // buffers where the context has them, else client arrays
    Buffers,       // OpenGL 1.5 or ARB_vertex_buffer_object
    ClientArrays,  // OpenGL 1.1 vertex arrays read from client memory at every frame
    DisplayList,   // compiled once vertex by vertex: for contexts where arrays do not serve
};

// Whether the current context has buffer objects.
bool contextHasBuffers();
// Automatic resolved for the current context; the others as they are, Buffers falling back to
// ClientArrays where there are none.
DrawPath resolveDrawPath(DrawPath path);

// Whether the faces pass leaves out the triangles too small to cover a pixel centre, which
// draw nothing (render/pixel_centre_cull.h): the picture is the same either way.
enum class SmallTriangles {
    LeftOutOfLargeDraws,  // where the draw has enough triangles for the test to pay
    LeftOut,              // whatever their number
    Drawn,
};

// What a frame draws of the model.
struct FrameOptions {
    DrawPath path = DrawPath::Automatic;
    // The camera is moving: the stand-in is drawn in place of the picture when there is one,
    // and a closed mesh seen whole from outside skips the faces that turn it their inner side
    // (which, where the mesh passes through itself, may show at rest).
    bool moving = false;
    // The view's device pixels to a logical one: points and lines are this many times as large.
    float pixelRatio = 1.0f;
    SmallTriangles smallTriangles = SmallTriangles::LeftOutOfLargeDraws;
};

// Everything a frame needs to draw one picture without looking at the model again: what the
// window keeps on screen while a command changes the mesh on another thread.
struct PictureToDraw {
    unsigned list = 0;
    ModelPicture picture;
    DisplaySettings settings;
    bool useBuffers = false;
    bool empty() const { return list == 0 && !picture; }
};

// The model's current picture for `path` (none when the model's is stale).
PictureToDraw currentPicture(const Model& model, DrawPath path);

// When a new picture's buffers are filled. Until then it is drawn from client memory, which
// is as fast for the software renderer; waiting spares the first frame the copy.
enum class Upload { Now, Later };

// Makes the model's picture current for `path`: the arrays built (told to `progress`, which
// may cancel: then the model keeps what it had), or the list compiled. The arrays are
// uploaded by uploadPicture.
void preparePicture(Model& model, DrawPath path, Progress& progress);
// Makes `arrays`, built from the model as it is now, its current picture (uploaded now or
// later, when the path has buffers); the stand-in, if any, is dropped.
void installPicture(Model& model, std::shared_ptr<const MeshArrays> arrays, DrawPath path, Upload upload = Upload::Now);
// Uploads the current picture when the path has buffers and the picture has none yet;
// whether it did.
bool uploadPicture(Model& model, DrawPath path);
// Makes `standIn` the stand-in of the model's picture when `source` still is that picture;
// false (and nothing kept) otherwise.
bool installStandIn(Model& model, const std::shared_ptr<const MeshArrays>& source,
                    std::shared_ptr<const MeshArrays> standIn, DrawPath path);

// Draws the model as `options` say, preparing its picture first when stale.
void drawModel(Model& model, const FrameOptions& options);
// Draws a picture kept earlier, its points and lines scaled by `pixelRatio`.
void drawPicture(const PictureToDraw& picture, float pixelRatio = 1.0f,
                 SmallTriangles smallTriangles = SmallTriangles::LeftOutOfLargeDraws);

// Deletes the buffers the model has dropped (in the context that made them).
void deleteReleasedBuffers(Model& model);
// Deletes everything of the model in the current context (list, buffers, released ones) and
// marks its picture stale: for a context about to go.
void releaseModelGL(Model& model);
// Takes a picture the model dropped back as its current one (its buffers no longer released);
// only for a model exactly as it was when the picture was current.
bool reinstatePicture(Model& model, const PictureToDraw& picture);

}  // namespace tessary
