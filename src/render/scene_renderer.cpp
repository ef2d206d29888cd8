/*
 * Draws whole frames in the current OpenGL context, from a model, a kept picture or a compiled
 * list. The fixed state is set first, then viewport and camera, then the frame. Each kind of frame
 * clears colour and depth, draws what there is and waits for OpenGL to finish.
 */
#include "render/scene_renderer.h"

#include <GL/gl.h>

#include "render/camera_gl.h"
#include "render/display_list_release.h"
#include "render/light_gl.h"
#include "render/model_display_list.h"
#include "scene/camera.h"
#include "scene/model.h"

namespace tessary {

void setClearColor(PackedColor background) {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    unpackColor(background, r, g, b);
    // Each byte becomes a fraction: 0xC0 is 192, about 0.753. Alpha 1 makes the background opaque
    // where the buffer stores alpha.
    glClearColor(r, g, b, 1.0f);
}

void setupStartState(const Light& light, PackedColor background) {
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    setClearColor(background);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_FLAT);
    // This sets only the amounts; OpenGL applies them while a polygon offset mode is enabled,
    // which is not done here.
    glPolygonOffset(1.0f, 1.0f);
    glCullFace(GL_BACK);
    // Faces smaller than the normal's guard keep their short unnormalised normal, as the
    // saved files do; lighting needs unit normals, so GL scales each one it is sent.
    glEnable(GL_NORMALIZE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    const GLfloat noAmbient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // OpenGL starts with a global ambient of 0.2, which would brighten every lit face if it were
    // not replaced.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, noAmbient);
    uploadLightColors(light);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
}

void drawFrame(Model& model, bool hasMesh, const FrameOptions& options) {
    // Deleting lists and buffers needs a current context, which a frame being drawn has; it
    // happens even when there is no mesh to draw.
    deleteReleasedDisplayLists(model);
    deleteReleasedBuffers(model);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (hasMesh) {
        drawModel(model, options);
    }
    glFinish();
}

void drawFrameOfPicture(const PictureToDraw& picture, float pixelRatio, SmallTriangles smallTriangles) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawPicture(picture, pixelRatio, smallTriangles);
    glFinish();
}

void drawFrameOfList(unsigned list, float pixelRatio) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // List 0 leaves just the cleared background.
    if (list != 0) {
        PictureToDraw picture;
        picture.list = list;
        drawPicture(picture, pixelRatio);
    }
    glFinish();
}

void renderScene(const SceneParameters& scene) {
    setupStartState(scene.light, scene.background);
    setViewport(*scene.camera, 0, 0, scene.width, scene.height);
    applyCamera(*scene.camera);
    if (scene.lightPositionUploaded) {
        // OpenGL transforms a light position by the modelview matrix of the moment it is set, so
        // this step stays after applyCamera.
        uploadLight(scene.light, *scene.camera);
    }
    drawFrame(*scene.model, scene.hasMesh, scene.options);
}

}  // namespace tessary
