#pragma once
// A bare GL 1.1 context drawing into a square framebuffer of its own, as an offscreen
// renderer uses one: the render tests draw into it and read the pixels back.

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>
#include <memory>

namespace tessary::test {

class OffscreenGlTarget {
public:
    // False when no such context can be made current here.
    bool open(int size) {
        QSurfaceFormat format;
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setVersion(1, 1);
        format.setDepthBufferSize(24);
        surface_.setFormat(format);
        surface_.create();
        context_.setFormat(format);
        if (!context_.create() || !context_.makeCurrent(&surface_)) {
            return false;
        }
        target_ = std::make_unique<QOpenGLFramebufferObject>(size, size, QOpenGLFramebufferObject::Depth);
        return target_->bind();
    }
    void close() {
        target_.reset();
        context_.doneCurrent();
    }
    QImage picture() const { return target_->toImage().convertToFormat(QImage::Format_RGB32); }

private:
    QOffscreenSurface surface_;
    QOpenGLContext context_;
    std::unique_ptr<QOpenGLFramebufferObject> target_;
};

}  // namespace tessary::test
