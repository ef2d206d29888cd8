// Pictures of the view at a size of their own: the frame drawn again into an off-screen
// framebuffer of the view's context (so the model's display list serves as it is), through
// the view's camera with the aspect of the picture, then read back.
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>

#include "render/camera_gl.h"
#include "render/pixel_readback.h"
#include "render/scene_renderer.h"
#include "viewer/tessary_view.h"

namespace tessary {

namespace {

bool fail(std::string* error, const std::string& why) {
    if (error != nullptr) {
        *error = why;
    }
    return false;
}

}  // namespace

bool CTessaryView::drawPicture(int width, int height, bool transparent, Picture& picture, std::string* error) {
    picture = {};
    if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) {
        return fail(error, "a picture is from 1 to " + std::to_string(kMaxPictureSide) + " pixels a side");
    }
    if (!makeContextCurrent()) {
        grabFramebuffer();  // a view never shown: this creates its context
        if (!makeContextCurrent()) {
            return fail(error, "the view has no OpenGL context to draw with");
        }
    }
    bool drawn = false;
    {
        // Depth and stencil as the widget's own framebuffer has them, so the picture is the
        // one the window shows, only larger or smaller.
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        format.setInternalTextureFormat(GL_RGBA8);  // an alpha channel of its own
        QOpenGLFramebufferObject target(width, height, format);
        if (!target.isValid() || !target.bind()) {
            return fail(error, "the graphics driver cannot draw a picture of " + std::to_string(width) + " x " +
                                   std::to_string(height) + " pixels");
        }
        Camera camera = m_camera;
        setViewport(camera, 0, 0, width, height);
        tessary::applyCamera(camera);
        if (transparent) {
            float r = 0.0f;
            float g = 0.0f;
            float b = 0.0f;
            unpackColor(m_bgColor, r, g, b);
            glClearColor(r, g, b, 0.0f);
        }
        // What the window shows at rest, never the stand-in of a moving camera, with its
        // points and lines at the window's sizes: a picture of the window's size is its image.
        if (m_bFrozen) {
            drawFrameOfPicture(m_bFrozenHasMesh ? m_frozenPicture : PictureToDraw{}, pixelRatio(), m_smallTriangles);
        } else if (m_bDrawingStep || m_bKeepingShownPicture) {
            drawFrameOfPicture(m_shownPicture, pixelRatio(), m_smallTriangles);
        } else {
            drawFrame(m_doc.m_model, m_doc.m_bHasMesh, {m_drawPath, false, pixelRatio(), m_smallTriangles});
            drawInspectionMarks();
        }
        drawn = readBackPicture(width, height, picture);
        // Back to the window's own framebuffer, viewport, projection and clear colour.
        QOpenGLContext::currentContext()->extraFunctions()->glBindFramebuffer(GL_FRAMEBUFFER,
                                                                              defaultFramebufferObject());
    }
    setClearColor(m_bgColor);
    glViewport(0, 0, m_clientWidth, m_clientHeight);
    tessary::applyCamera(m_camera);
    return drawn || fail(error, "not enough memory for a picture of " + std::to_string(width) + " x " +
                                    std::to_string(height) + " pixels");
}

}  // namespace tessary
