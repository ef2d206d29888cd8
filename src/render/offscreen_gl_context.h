#pragma once
// An OpenGL context that draws into an off-screen surface, for pictures made without a
// window or an X display (tessary-cli --snapshot). It asks Mesa's surfaceless EGL platform
// for a desktop OpenGL context with a pixel buffer of the requested size: 8 bits per colour,
// and the deepest depth buffer offered (32 bits, else 24, else 16).
//
// The OpenGL entry points are the ordinary libGL ones, so everything the window draws can
// be drawn here too.

#include <memory>
#include <string>

namespace tessary {

class OffscreenGlContext {
public:
    // Creates the context and makes it current on this thread. On failure returns null and
    // says why in `error` (no EGL, no software renderer, a size the renderer refuses).
    static std::unique_ptr<OffscreenGlContext> create(int width, int height, std::string& error);

    OffscreenGlContext(const OffscreenGlContext&) = delete;
    OffscreenGlContext& operator=(const OffscreenGlContext&) = delete;
    // Releases and destroys the context and its surface.
    ~OffscreenGlContext();

    int width() const { return width_; }
    int height() const { return height_; }
    int depthBits() const { return depthBits_; }

private:
    OffscreenGlContext() = default;

    void* display_ = nullptr;
    void* surface_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int depthBits_ = 0;
};

}  // namespace tessary
