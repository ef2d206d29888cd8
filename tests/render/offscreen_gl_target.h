#pragma once
// A bare GL 1.1 context drawing into a framebuffer of its own, as an offscreen renderer uses
// one: the render tests draw into it and read the pixels (and the depths) back.

#include <GL/gl.h>

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>
#include <memory>
#include <vector>

namespace tessary::test {

class OffscreenGlTarget {
public:
    // False when no such context can be made current here.
    bool open(int size) { return open(size, size); }
    bool open(int width, int height) {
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
        target_ = std::make_unique<QOpenGLFramebufferObject>(width, height, QOpenGLFramebufferObject::Depth);
        return target_->bind();
    }
    // A framebuffer of another size in the same context.
    bool resize(int width, int height) {
        target_ = std::make_unique<QOpenGLFramebufferObject>(width, height, QOpenGLFramebufferObject::Depth);
        return target_->bind();
    }
    void close() {
        target_.reset();
        context_.doneCurrent();
    }
    QImage picture() const { return target_->toImage().convertToFormat(QImage::Format_RGB32); }
    // Every pixel's depth, row by row from the bottom.
    std::vector<GLuint> depths() const {
        std::vector<GLuint> out(static_cast<std::size_t>(target_->width()) *
                                static_cast<std::size_t>(target_->height()));
        glReadPixels(0, 0, target_->width(), target_->height(), GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, out.data());
        return out;
    }

private:
    QOffscreenSurface surface_;
    QOpenGLContext context_;
    std::unique_ptr<QOpenGLFramebufferObject> target_;
};

}  // namespace tessary::test
