#include "cli/snapshot_renderer.h"

#include <GL/gl.h>

#include "framework/profile.h"
#include "ui/profile_qt.h"
#include "scene/color_settings.h"
#include "cli/step_runner.h"
#include "scene/camera.h"
#include "render/display_list_release.h"
#include "render/offscreen_gl_context.h"
#include "render/pixel_readback.h"
#include "render/scene_renderer.h"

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
    explicit ProfileColors(Model& model)
        : model_(model),
          wire_(model.getWireColor()),
          outside_(model.getOutsideMaterial()),
          inside_(model.getInsideMaterial()) {
        model.setWireColor(readWireframeColor());
        model.setOutsideMaterial(readMaterial(MaterialSide::Outside));
        model.setInsideMaterial(readMaterial(MaterialSide::Inside));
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

// The user's profile for as long as the picture is made; the store in use before comes back.
class UserProfile {
public:
    UserProfile() : previous_(setAppProfile(makeQtProfileStore())) {}
    UserProfile(const UserProfile&) = delete;
    UserProfile& operator=(const UserProfile&) = delete;
    ~UserProfile() { setAppProfile(std::move(previous_)); }

private:
    std::unique_ptr<ProfileStore> previous_;
};

// The display list compiled for the picture belongs to the off-screen context: delete it
// while that context is current, so the model never calls a name of a dead context.
void releaseModelList(Model& model) {
    deleteReleasedDisplayLists();
    if (model.displayList != 0) {
        glDeleteLists(model.displayList, 1);
        model.displayList = 0;
        model.listCurrent = model.mesh.isEmpty();
    }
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
    UserProfile profile;
    Model& model = doc.m_model;
    bool written = false;
    {
        ProfileColors colors(model);
        Camera camera = defaultViewCamera(doc);
        SceneParameters scene;
        scene.model = &model;
        scene.hasMesh = doc.m_bHasMesh;
        scene.camera = &camera;
        scene.lightPositionUploaded = false;
        scene.background = readBackgroundColor();
        scene.width = width;
        scene.height = height;
        renderScene(scene);
        written = exportBitmapFromGl(path, width, height, &error);
        releaseModelList(model);
    }
    // Restoring the colours queued nothing new to delete, but the queue must not outlive
    // the context it refers to.
    deleteReleasedDisplayLists();
    return written;
}

void installSnapshotRenderer() { setSnapshotRenderer(&renderSnapshot); }

}  // namespace tessary::cli
