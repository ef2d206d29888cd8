#pragma once
// The whole draw of a frame, callable in any current OpenGL 1.1 context: the window's
// widget calls these pieces at the moments a window needs them (context created, resized,
// repaint), and an offscreen renderer calls renderScene to get the very same picture.
// Nothing here knows about a toolkit.

#include "render/model_picture.h"
#include "scene/light.h"
#include "scene/material.h"

namespace tessary {

class Camera;
class Model;

// The state every draw relies on, set once when a context is created: depth test, the
// background as clear colour, fill mode, flat shade model, polygon offset (1, 1) for faces
// under the wireframe, back-face culling face (culling itself stays off), two-sided
// lighting with no global ambient, light 0's colours (not its position) and lighting on.
void setupStartState(const Light& light, PackedColor background);

// The clear colour from a packed word, each byte times the float nearest to 1/255.
void setClearColor(PackedColor background);

// One frame with the matrices as they stand: clear, the model's picture when there is a
// mesh (prepared first when stale), finish. Swapping is the caller's.
void drawFrame(Model& model, bool hasMesh, const FrameOptions& options = {});

// The same frame from a list compiled earlier (0 for none), without looking at the model:
// what the window shows while a command changes the mesh on another thread.
void drawFrameOfList(unsigned list, float pixelRatio = 1.0f);
// The same from a picture kept earlier.
void drawFrameOfPicture(const PictureToDraw& picture, float pixelRatio = 1.0f,
                        SmallTriangles smallTriangles = SmallTriangles::LeftOutOfLargeDraws);

// Everything for a context that has seen nothing yet: start state, viewport and camera,
// optionally the light position (a window uploads it only after a lighting command; until
// then light 0 keeps OpenGL's own position), then drawFrame. `camera` gets the viewport.
struct SceneParameters {
    Model* model = nullptr;
    bool hasMesh = false;
    Camera* camera = nullptr;
    Light light;
    bool lightPositionUploaded = false;
    PackedColor background = 0xC0C0C0;
    int width = 1;
    int height = 1;
    FrameOptions options;
};
void renderScene(const SceneParameters& scene);

}  // namespace tessary
