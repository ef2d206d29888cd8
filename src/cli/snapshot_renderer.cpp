#include "cli/snapshot_renderer.h"

#include <GL/gl.h>

#include "cli/step_runner.h"
#include "framework/profile.h"
#include "render/display_list_release.h"
#include "render/offscreen_gl_context.h"
#include "render/pixel_readback.h"
#include "render/scene_renderer.h"
#include "scene/camera.h"
#include "scene/color_settings.h"
#include "ui/profile_qt.h"

namespace tessary::cli {

namespace {

// The default view of a freshly shown document: at the centre of the bounding box, looking
// down -z from twice the largest extent, with the projection the view fits with it.
Camera defaultViewCamera(const CTessaryDoc& doc) {
    Camera camera;
    const Vector3 centre = doc.boundsCenter();
    const double extent = doc.largestExtent();
    camera.at = centre;
    camera.from = centre + Vector3(0.0, 0.0, 2.0 * extent);
    camera.up = Vector3(0.0, 1.0, 0.0);
    camera.viewAngle = 45.0;
    camera.nearPlane = 0.1;
    camera.farPlane = 10.0 * extent;
    return camera;
}

// The model's colours for the picture, put back afterwards so that later steps see the
// document exactly as it was.
class ProfileColors {
public:
    ProfileColors(Model& model, const ProfileStore& profile)
        : model_(model),
          wire_(model.getWireColor()),
          outside_(model.getOutsideMaterial()),
          inside_(model.getInsideMaterial()) {
        model.setWireColor(readWireframeColor(profile));
        model.setOutsideMaterial(readMaterial(profile, MaterialSide::Outside));
        model.setInsideMaterial(readMaterial(profile, MaterialSide::Inside));
        model.meshChanged();
    }
    ProfileColors(const ProfileColors&) = delete;
    ProfileColors& operator=(const ProfileColors&) = delete;
    ~ProfileColors() {
        model_.setWireColor(wire_);
        model_.setOutsideMaterial(outside_);
        model_.setInsideMaterial(inside_);
        model_.meshChanged();
    }

private:
    Model& model_;
    PackedColor wire_;
    Material outside_;
    Material inside_;
};

// The picture made for the snapshot (list or buffers) belongs to the off-screen context: delete it
// while that context is current, so the model never calls a name of a dead context.
void releaseModelList(Model& model) {
    releaseModelGL(model);
}

}  // namespace

bool renderSnapshot(CTessaryDoc& doc, const std::string& path, int width, int height, std::string& error) {
    if (width <= 0 || height <= 0) {
        width = kDefaultSnapshotWidth;
        height = kDefaultSnapshotHeight;
    }
    auto gl = OffscreenGlContext::create(width, height, error);
    if (!gl) {
        return false;
    }
    const std::unique_ptr<ProfileStore> profile = makeQtProfileStore();
    Model& model = doc.m_model;
    bool written = false;
    {
        ProfileColors colors(model, *profile);
        Camera camera = defaultViewCamera(doc);
        SceneParameters scene;
        scene.model = &model;
        scene.hasMesh = doc.m_bHasMesh;
        scene.camera = &camera;
        scene.lightPositionUploaded = false;
        scene.background = readBackgroundColor(*profile);
        scene.width = width;
        scene.height = height;
        renderScene(scene);
        written = exportPictureFromGl(path, width, height, {}, &error);
        releaseModelList(model);
    }
    // Restoring the colours queued nothing new to delete, but the queue must not outlive
    // the context it refers to.
    deleteReleasedDisplayLists(model);
    return written;
}

}  // namespace tessary::cli
