// The passes of a picture drawn from arrays, in the order and with the state of the display
// list's passes (display_list_passes.h): points, wireframe, materials, faces.
#define GL_GLEXT_PROTOTYPES 1
#include "render/model_picture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "render/display_list_passes.h"
#include "render/display_list_release.h"
#include "render/gl_context_features.h"
#include "render/material_gl.h"
#include "render/pixel_centre_cull.h"
#include "render/screen_sizes.h"
#include "scene/model_arrays.h"

// From the GL library's window-system half (its header would bring the X11 macros along).
extern "C" void (*glXGetProcAddressARB(const GLubyte* name))();

namespace tessary {

namespace {

// The buffer entry points of OpenGL 1.5, or of the extension where the context is older.
struct BufferFunctions {
    // Either all four pointers are set or all are null, so callers test just one of them to learn
    // whether the context has buffers.
    PFNGLGENBUFFERSPROC gen = nullptr;
    PFNGLBINDBUFFERPROC bind = nullptr;
    PFNGLBUFFERDATAPROC data = nullptr;
    PFNGLDELETEBUFFERSPROC remove = nullptr;
};

BufferFunctions bufferFunctions() {
    if (glVersionAtLeast(1, 5)) {
        return {glGenBuffers, glBindBuffer, glBufferData, glDeleteBuffers};
    }
    if (glHasExtension("GL_ARB_vertex_buffer_object")) {
        // Older contexts name them by the extension, and only the context's library has them.
        auto entry = [](const char* name) { return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)); };
        BufferFunctions arb{reinterpret_cast<PFNGLGENBUFFERSPROC>(entry("glGenBuffersARB")),
                            reinterpret_cast<PFNGLBINDBUFFERPROC>(entry("glBindBufferARB")),
                            reinterpret_cast<PFNGLBUFFERDATAPROC>(entry("glBufferDataARB")),
                            reinterpret_cast<PFNGLDELETEBUFFERSPROC>(entry("glDeleteBuffersARB"))};
        // A partly resolved set counts as no buffers at all; the caller then falls back to client
        // memory.
        if (arb.gen != nullptr && arb.bind != nullptr && arb.data != nullptr && arb.remove != nullptr) {
            return arb;
        }
    }
    return {};
}

// Copies one array into a new buffer and returns its name, or 0 for an empty array, which
// ArraySource takes to mean client memory. The target is unbound at the end because GL would read
// later client pointers as offsets into a buffer still bound.
template <typename T>
unsigned upload(const BufferFunctions& gl, GLenum target, const DrawArray<T>& values) {
    if (values.empty()) {
        return 0;
    }
    unsigned name = 0;
    gl.gen(1, &name);
    gl.bind(target, name);
    gl.data(target, static_cast<GLsizeiptr>(values.size() * sizeof(T)), values.data(), GL_STATIC_DRAW);
    gl.bind(target, 0);
    return name;
}

PictureBuffers uploadArrays(const MeshArrays& arrays) {
    const BufferFunctions gl = bufferFunctions();
    if (gl.gen == nullptr) {
        return {};
    }
    // The values are matched to the fields of PictureBuffers by position, so this order and the
    // order of those fields must change together.
    return {upload(gl, GL_ARRAY_BUFFER, arrays.positions),         upload(gl, GL_ARRAY_BUFFER, arrays.normals),
            upload(gl, GL_ELEMENT_ARRAY_BUFFER, arrays.edges),     upload(gl, GL_ARRAY_BUFFER, arrays.points),
            upload(gl, GL_ELEMENT_ARRAY_BUFFER, arrays.triangles), upload(gl, GL_ARRAY_BUFFER, arrays.colors)};
}

// Where an array is read from: its buffer (offset 0) when it has one, else client memory.
class ArraySource {
public:
    // gl_ ends up null both for buffer name 0 and for a missing function table, and then the
    // client pointer is used. pointer_ is initialised from gl_, so gl_ must stay declared before
    // it.
    ArraySource(const BufferFunctions* gl, unsigned buffer, const void* client, GLenum target)
        : gl_(buffer != 0 ? gl : nullptr), target_(target), pointer_(gl_ != nullptr ? nullptr : client) {
        if (gl_ != nullptr) {
            gl_->bind(target_, buffer);
        }
    }
    // A copy would unbind the target when destroyed, while the other object still counts on the
    // binding.
    ArraySource(const ArraySource&) = delete;
    ArraySource& operator=(const ArraySource&) = delete;
    // For GL_ARRAY_BUFFER the binding matters only during the gl...Pointer call, which records the
    // buffer. For GL_ELEMENT_ARRAY_BUFFER it is read by the draw itself, so that object must live
    // until glDrawElements has returned.
    ~ArraySource() {
        if (gl_ != nullptr) {
            gl_->bind(target_, 0);
        }
    }
    const void* pointer() const { return pointer_; }

private:
    const BufferFunctions* gl_;
    GLenum target_;
    const void* pointer_;
};

// Whether the inner side of a closed mesh cannot show: its whole box lies between the near
// and far planes, so nothing is cut open, and every ray meets the outer side first.
bool wholeBoxInView(const MeshArrays& arrays) {
    std::array<double, 16> modelView{};
    std::array<double, 16> projection{};
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView.data());
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    const Vector3& lo = arrays.boundsMin;
    const Vector3& hi = arrays.boundsMax;
    // Each bit of `corner` picks the low or high bound of one axis: corner 5, binary 101, is
    // (hi.x, lo.y, hi.z). All eight must pass.
    for (int corner = 0; corner < 8; ++corner) {
        const double p[4] = {(corner & 1) != 0 ? hi.x : lo.x, (corner & 2) != 0 ? hi.y : lo.y,
                             (corner & 4) != 0 ? hi.z : lo.z, 1.0};
        double eye[4] = {0, 0, 0, 0};
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                // GL returns matrices column by column, so row r of column c is at c * 4 + r; row
                // 2 of column 3, the z translation, is element 14.
                eye[r] += modelView[c * 4 + r] * p[c];
            }
        }
        double clipZ = 0.0;
        double clipW = 0.0;
        // Only clip z and w are worked out, rows 2 and 3 of the projection. The side planes are
        // not tested, so a box that sticks out sideways can still pass.
        for (int c = 0; c < 4; ++c) {
            clipZ += projection[c * 4 + 2] * eye[c];
            clipW += projection[c * 4 + 3] * eye[c];
        }
        // A margin keeps rounding at the planes on the safe side.
        const double margin = 1e-6 * std::abs(clipW);
        // Written as negated comparisons so that a NaN fails too and culling stays off. With clipW
        // 10 the margin is 0.00001, and clipZ must lie strictly between -9.99999 and 9.99999.
        if (!(clipW > 0.0) || !(clipZ > -clipW + margin) || !(clipZ < clipW - margin)) {
            return false;
        }
    }
    return true;
}

enum class Culling { None, HiddenSide };

// The triangles of the last faces pass that may cover a pixel centre, kept while the same
// picture is drawn through the same matrices and viewport (a repaint, a picture grabbed).
struct CoveringTriangles {
    // Weak, so that the cache does not keep a dropped picture's arrays in memory. Once they are
    // gone, lock() gives null, which matches no picture being drawn.
    std::weak_ptr<const MeshArrays> arrays;
    WindowMapping mapping;
    // Vertex indices, three to a triangle, as glDrawElements takes them.
    std::vector<std::uint32_t> kept;
};

// The triangles of `source` to draw, or null where all of them are drawn.
const std::vector<std::uint32_t>* coveringTriangles(const std::shared_ptr<const MeshArrays>& source,
                                                    SmallTriangles smallTriangles) {
    const MeshArrays& arrays = *source;
    // Without an index list each face is one triangle of three consecutive vertices; with one, 600
    // indices make 200 triangles.
    const std::size_t count = arrays.triangles.empty() ? arrays.faceCount : arrays.triangles.size() / 3;
    if (smallTriangles == SmallTriangles::Drawn ||
        (smallTriangles == SmallTriangles::LeftOutOfLargeDraws && count < kSmallestCulledDraw)) {
        return nullptr;
    }
    WindowMapping mapping;
    if (!pixelCentreRuleHolds(mapping)) {
        return nullptr;
    }
    // One entry per thread. The pointer returned below refers to it, so it holds good only until
    // the next call on the same thread refills the list.
    thread_local CoveringTriangles last;
    if (last.arrays.lock() != source || !(last.mapping == mapping)) {
        // Cleared before the refill, so that if the refill throws, the half-made list is not taken
        // for the old picture's at the next call.
        last.arrays.reset();
        keepTrianglesCoveringPixelCentres(arrays.positions.data(), arrays.vertexCount(),
                                          arrays.triangles.empty() ? nullptr : arrays.triangles.data(), count, mapping,
                                          last.kept);
        last.arrays = source;
        last.mapping = mapping;
    }
    return &last.kept;
}

// Points have a packed array of their own, three floats each, and do not share the positions used
// by the edges and faces.
void drawPoints(const MeshArrays& arrays, const PictureBuffers& buffers, const BufferFunctions* gl) {
    const ArraySource points(gl, buffers.points, arrays.points.data(), GL_ARRAY_BUFFER);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, points.pointer());
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(arrays.points.size() / 3));
    glDisableClientState(GL_VERTEX_ARRAY);
}

void drawEdges(const MeshArrays& arrays, const PictureBuffers& buffers, const BufferFunctions* gl) {
    if (arrays.edges.empty()) {
        return;
    }
    const ArraySource positions(gl, buffers.positions, arrays.positions.data(), GL_ARRAY_BUFFER);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions.pointer());
    // The indices come in pairs that refer to `positions`. This object has to outlive the draw,
    // since the element binding is read there.
    const ArraySource edges(gl, buffers.edges, arrays.edges.data(), GL_ELEMENT_ARRAY_BUFFER);
    glDrawElements(GL_LINES, static_cast<GLsizei>(arrays.edges.size()), GL_UNSIGNED_INT, edges.pointer());
    glDisableClientState(GL_VERTEX_ARRAY);
}

void drawFaces(const std::shared_ptr<const MeshArrays>& source, const PictureBuffers& buffers,
               const BufferFunctions* gl, SmallTriangles smallTriangles) {
    const MeshArrays& arrays = *source;
    // Arrays without normals draw no faces at all, whatever faceCount says.
    if (arrays.normals.empty() || arrays.faceCount == 0) {
        return;
    }
    const ArraySource normals(gl, buffers.normals, arrays.normals.data(), GL_ARRAY_BUFFER);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, normals.pointer());
    if (!arrays.colors.empty()) {
        // The buffer is unbound at the closing brace, but glColorPointer has already recorded it,
        // so the colours still reach the draws below.
        const ArraySource colors(gl, buffers.colors, arrays.colors.data(), GL_ARRAY_BUFFER);
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors.pointer());
    }
    const ArraySource positions(gl, buffers.positions, arrays.positions.data(), GL_ARRAY_BUFFER);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions.pointer());
    switch (arrays.kind) {
        case MeshKind::Triangles:
        case MeshKind::Quads:
            // Null means draw everything; an empty list means that no triangle is to be drawn, and
            // the call below then draws none. No element buffer may be bound in this branch, or GL
            // would take the list's address for an offset.
            if (const std::vector<std::uint32_t>* kept = coveringTriangles(source, smallTriangles)) {
                // From client memory: the list changes with every turn of the camera.
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(kept->size()), GL_UNSIGNED_INT, kept->data());
            } else if (arrays.triangles.empty()) {
                glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(arrays.faceCount * 3));
            } else {
                const ArraySource triangles(gl, buffers.triangles, arrays.triangles.data(), GL_ELEMENT_ARRAY_BUFFER);
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(arrays.triangles.size()), GL_UNSIGNED_INT,
                               triangles.pointer());
            }
            break;
        case MeshKind::Polygons:
            // firstCorner has one entry more than there are polygons: {0, 3, 7} draws corners 0 to
            // 2, then 3 to 6. Testing k + 1 < size() also copes with an empty vector, where size()
            // - 1 would wrap round.
            for (std::size_t k = 0; k + 1 < arrays.firstCorner.size(); ++k) {
                const std::uint32_t first = arrays.firstCorner[k];
                glDrawArrays(GL_POLYGON, static_cast<GLint>(first),
                             static_cast<GLsizei>(arrays.firstCorner[k + 1] - first));
            }
            break;
        case MeshKind::None:
            break;
    }
    // All three arrays are switched off whichever were used; disabling a colour array that was
    // never enabled does no harm.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
}

void drawArrays(const std::shared_ptr<const MeshArrays>& source, const PictureBuffers& buffers,
                const DisplaySettings& settings, Culling culling, SmallTriangles smallTriangles) {
    const MeshArrays& arrays = *source;
    // The version and extension queries are skipped when there are no buffers. If the context
    // offers no buffer functions, the names are put aside as well and the arrays are read from
    // client memory.
    const BufferFunctions functions = buffers.any() ? bufferFunctions() : BufferFunctions{};
    const BufferFunctions* gl = functions.bind != nullptr ? &functions : nullptr;
    const PictureBuffers used = gl != nullptr ? buffers : PictureBuffers{};
    const bool wireframe = settings.hasFlag(ShowWireframe);
    const bool points = !arrays.points.empty();
    const bool faces = settings.hasFlag(ShowFaces);

    // Client and server state have separate stacks. GL_LIGHTING_BIT brings back the materials,
    // shade model and colour tracking; GL_POLYGON_BIT brings back the culling and the polygon
    // offset switch.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glPushAttrib(GL_LIGHTING_BIT | GL_POLYGON_BIT);
    if (points) {
        // The vertices as unlit points in the wireframe colour, of the size the frame set.
        glPushAttrib(GL_POINT_BIT);
        glDisable(GL_LIGHTING);
        glColor3ubv(settings.wireColor.data());
        drawPoints(arrays, used, gl);
        // The inner push saves only point state, so lighting is switched on again by hand for what
        // follows.
        glEnable(GL_LIGHTING);
        glPopAttrib();
    }
    if (wireframe) {
        glDisable(GL_LIGHTING);
        glColor3ubv(settings.wireColor.data());
        drawEdges(arrays, used, gl);
        glEnable(GL_LIGHTING);
    }
    // This has to come before trackFaceColors: once colour tracking is on, GL takes the ambient
    // and diffuse parts from the current colour and ignores the values set here for them.
    applyMaterial(settings.outsideMaterial, GL_FRONT);
    applyMaterial(settings.insideMaterial, GL_BACK);
    if (faces) {
        // Faces lie slightly behind the lines and points drawn over them.
        const bool offset = wireframe || points;
        if (offset) {
            glEnable(GL_POLYGON_OFFSET_FILL);
        }
        glShadeModel(settings.hasFlag(FlatShading) ? GL_FLAT : GL_SMOOTH);
        display_list::trackFaceColors(arrays.colors.empty() ? ColorSource::None : arrays.colorSource);
        // A closed mesh seen whole from outside shows one side of its faces only; the other
        // side's faces would only be drawn to be hidden. Not under lines or points: where a
        // line meets the silhouette, the hidden faces decide a few of its pixels.
        if (culling == Culling::HiddenSide && !offset && arrays.hiddenSide != HiddenSide::None &&
            wholeBoxInView(arrays)) {
            // Neither this nor the enable is undone by hand; the glPopAttrib at the end restores
            // both.
            glCullFace(arrays.hiddenSide == HiddenSide::Back ? GL_BACK : GL_FRONT);
            glEnable(GL_CULL_FACE);
        }
        drawFaces(source, used, gl, smallTriangles);
        if (offset) {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
    }
    glPopAttrib();
    glPopClientAttrib();
}

// Makes no GL calls, so it works without a current context: the names wait in releasedBuffers
// until deleteReleasedBuffers runs, and until then reinstatePicture can take them back.
void dropPictureBuffers(Model& model, ModelPicture& picture) {
    const PictureBuffers& b = picture.buffers;
    for (unsigned name : b.names()) {
        if (name != 0) {
            model.releasedBuffers.push_back(name);
        }
    }
    // Must come last, because `b` refers to the buffers inside `picture`. The arrays themselves
    // live on while another shared_ptr holds them.
    picture = ModelPicture{};
}

// Expects a resolved path. Lists and arrays share the listCurrent flag, so it has to be checked
// together with whether the wanted form exists; an empty mesh needs neither. Arrays count as
// current even before they are uploaded.
bool pictureCurrentFor(const Model& model, DrawPath path) {
    if (!model.listCurrent) {
        return false;
    }
    if (path == DrawPath::DisplayList) {
        return model.displayList != 0 || model.mesh.isEmpty();
    }
    return static_cast<bool>(model.picture) || model.mesh.isEmpty();
}

}  // namespace

bool contextHasBuffers() {
    return bufferFunctions().gen != nullptr;
}

// Buffers is a wish, not a promise: without buffer support it becomes ClientArrays, as Automatic
// does. Resolving an already resolved path in the same context gives the same path, so callers may
// do it twice.
DrawPath resolveDrawPath(DrawPath path) {
    if (path == DrawPath::Automatic || path == DrawPath::Buffers) {
        return contextHasBuffers() ? DrawPath::Buffers : DrawPath::ClientArrays;
    }
    return path;
}

// Builds nothing: a stale model gives an empty result, which drawPicture draws as nothing. The
// copied picture shares its arrays, but its buffer names still belong to the model and stop being
// usable once the model deletes them.
PictureToDraw currentPicture(const Model& model, DrawPath path) {
    PictureToDraw out;
    if (!model.listCurrent) {
        return out;
    }
    out.settings = displaySettingsOf(model);
    if (resolveDrawPath(path) == DrawPath::DisplayList) {
        out.list = model.displayList;
    } else {
        out.picture = model.picture;
        out.useBuffers = resolveDrawPath(path) == DrawPath::Buffers;
    }
    return out;
}

void deleteReleasedBuffers(Model& model) {
    if (model.releasedBuffers.empty()) {
        return;
    }
    const BufferFunctions gl = bufferFunctions();
    if (gl.remove != nullptr) {
        gl.remove(static_cast<GLsizei>(model.releasedBuffers.size()), model.releasedBuffers.data());
    }
    model.releasedBuffers.clear();
}

void installPicture(Model& model, std::shared_ptr<const MeshArrays> arrays, DrawPath path, Upload upload) {
    deleteReleasedBuffers(model);
    dropPictureBuffers(model, model.picture);
    dropPictureBuffers(model, model.standIn);
    deleteReleasedBuffers(model);
    model.picture.arrays = std::move(arrays);
    // Must be set before uploadPicture, which refuses a model that is not current.
    model.listCurrent = true;
    if (upload == Upload::Now) {
        uploadPicture(model, path);
    }
}

// Returns true only when this call made buffers. A second call for the same picture returns false,
// because its buffers exist already.
bool uploadPicture(Model& model, DrawPath path) {
    if (!model.listCurrent || !model.picture || model.picture.buffers.any() ||
        resolveDrawPath(path) != DrawPath::Buffers) {
        return false;
    }
    model.picture.buffers = uploadArrays(*model.picture.arrays);
    return model.picture.buffers.any();
}

bool installStandIn(Model& model, const std::shared_ptr<const MeshArrays>& source,
                    std::shared_ptr<const MeshArrays> standIn, DrawPath path) {
    if (!model.listCurrent || model.picture.arrays != source || standIn == nullptr) {
        return false;
    }
    dropPictureBuffers(model, model.standIn);
    deleteReleasedBuffers(model);
    model.standIn.arrays = std::move(standIn);
    if (resolveDrawPath(path) == DrawPath::Buffers) {
        model.standIn.buffers = uploadArrays(*model.standIn.arrays);
    }
    return true;
}

void preparePicture(Model& model, DrawPath path, Progress& progress) {
    const DrawPath resolved = resolveDrawPath(path);
    if (pictureCurrentFor(model, resolved)) {
        return;
    }
    if (resolved == DrawPath::DisplayList) {
        // The arrays have nothing to show while the list is drawn.
        dropPictureBuffers(model, model.picture);
        dropPictureBuffers(model, model.standIn);
        // The flag may still be true from a picture drawn from arrays, and displayListOf compiles
        // only when it is false. Without this line, a model going from arrays to a list would get
        // back list 0.
        model.listCurrent = false;
        displayListOf(model, progress);
        return;
    }
    // Built before anything is released: if this throws, this function has not yet touched the
    // model's list, buffers or flag.
    auto arrays = buildMeshArrays(model.mesh, model.meshKind, model.displayFlags, progress);
    // The list, if a list was drawn before, shows the mesh no more.
    deleteReleasedDisplayLists(model);
    if (model.displayList != 0) {
        glDeleteLists(model.displayList, 1);
        model.displayList = 0;
    }
    // The upload is put off, so until uploadPicture is called the frames are drawn from client
    // memory, even when the path is Buffers.
    installPicture(model, std::move(arrays), resolved, Upload::Later);
}

// Works from the captured picture alone, without the model, so nothing is compiled or rebuilt
// here. A list takes precedence over arrays, and with neither nothing is drawn.
void drawPicture(const PictureToDraw& picture, float pixelRatio, SmallTriangles smallTriangles) {
    glPushAttrib(GL_LINE_BIT | GL_POINT_BIT);
    applyModelSizes(pixelRatio);
    if (picture.list != 0) {
        glCallList(picture.list);
    } else if (picture.picture) {
        drawArrays(picture.picture.arrays, picture.useBuffers ? picture.picture.buffers : PictureBuffers{},
                   picture.settings, Culling::None, smallTriangles);
    }
    glPopAttrib();
}

void drawModel(Model& model, const FrameOptions& options) {
    const DrawPath path = resolveDrawPath(options.path);
    // Done before any state is pushed. Afterwards either the form wanted by `path` is current or
    // the mesh is empty.
    preparePicture(model, path, noProgress());
    glPushAttrib(GL_LINE_BIT | GL_POINT_BIT);
    applyModelSizes(options.pixelRatio);
    if (path == DrawPath::DisplayList) {
        // For an empty mesh the name may be 0; GL ignores a call to a list that does not exist.
        glCallList(model.displayList);
    } else {
        const bool standIn = options.moving && model.standIn;
        const ModelPicture& shown = standIn ? model.standIn : model.picture;
        // Culling is for motion alone: a closed mesh that passes through itself shows the
        // inner side of some faces even from outside, and the picture at rest must show them.
        if (shown) {
            drawArrays(shown.arrays, path == DrawPath::Buffers ? shown.buffers : PictureBuffers{},
                       displaySettingsOf(model), options.moving ? Culling::HiddenSide : Culling::None,
                       options.smallTriangles);
        }
    }
    glPopAttrib();
}

// Needs the context that owns the objects to be current. The pictures are dropped first so that
// their names join the released ones, and a single delete then clears them all.
void releaseModelGL(Model& model) {
    deleteReleasedDisplayLists(model);
    if (model.displayList != 0) {
        glDeleteLists(model.displayList, 1);
        model.displayList = 0;
    }
    dropPictureBuffers(model, model.picture);
    dropPictureBuffers(model, model.standIn);
    deleteReleasedBuffers(model);
    // A model with a mesh becomes stale, so the next preparePicture builds it again; an empty mesh
    // has nothing to rebuild and stays current.
    model.listCurrent = model.mesh.isEmpty();
}

bool reinstatePicture(Model& model, const PictureToDraw& picture) {
    if (picture.list != 0) {
        return reinstateDisplayList(model, picture.list);
    }
    if (!picture.picture) {
        return false;
    }
    const PictureBuffers& b = picture.picture.buffers;
    auto& released = model.releasedBuffers;
    // Every name is checked before any is taken out, so a failure leaves the model as it was. A
    // missing name may have been deleted and must not be drawn from. A picture without buffers has
    // only zeros here and passes.
    for (unsigned name : b.names()) {
        if (name == 0) {
            continue;
        }
        const auto found = std::find(released.begin(), released.end(), name);
        if (found == released.end()) {
            return false;
        }
    }
    for (unsigned name : b.names()) {
        released.erase(std::remove(released.begin(), released.end(), name), released.end());
    }
    // The present picture's buffers must be queued before the assignment overwrites their names.
    // With released {4, 5, 9}, a picture using 4 and 5 and a present one using 11, released
    // becomes {9}, then {9, 11}.
    dropPictureBuffers(model, model.picture);
    model.picture = picture.picture;
    model.listCurrent = true;
    return true;
}

}  // namespace tessary
