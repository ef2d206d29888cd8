/*
 * Opens a desktop OpenGL context on a pixel buffer in a fixed series of EGL steps, each of which
 * can fail with its own message. Handles are stored in the object as they are obtained, so a
 * return halfway lets the destructor undo just what was done. The caller gets an object only once
 * its context is current on the calling thread. Error texts are built at the failing step, before
 * that cleanup makes further EGL calls.
 */
#include "render/offscreen_gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>

namespace tessary {

namespace {

// eglGetError reports the latest EGL call on this thread and resets the code, so call this once,
// straight after the failure. Code 12291 gives "0x3003".
std::string eglErrorText(const char* step) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return std::string(step) + " failed (EGL error " + code + ")";
}

bool hasExtension(const char* list, const char* name) {
    if (list == nullptr) {
        return false;
    }
    const std::size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        // Only a whole word counts: a name that merely begins or ends a longer extension name is
        // passed over and the search goes on behind it.
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) {
            return true;
        }
    }
    return false;
}

EGLConfig chooseConfig(EGLDisplay display, int& depthBits) {
    // EGL takes the depth as a minimum, so the deepest is tried first: where no configuration has
    // 32 bits, the second pass accepts 24 or more.
    for (const EGLint depth : {32, 24, 16}) {
        const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                     EGL_PBUFFER_BIT,
                                     EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_BIT,
                                     EGL_RED_SIZE,
                                     8,
                                     EGL_GREEN_SIZE,
                                     8,
                                     EGL_BLUE_SIZE,
                                     8,
                                     EGL_DEPTH_SIZE,
                                     depth,
                                     EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (eglChooseConfig(display, attributes, &config, 1, &count) == EGL_TRUE && count > 0) {
            EGLint actual = 0;
            // The depth granted may exceed the one asked for, so it is read back.
            eglGetConfigAttrib(display, config, EGL_DEPTH_SIZE, &actual);
            depthBits = actual;
            return config;
        }
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<OffscreenGlContext> OffscreenGlContext::create(int width, int height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "the picture size must be positive";
        return nullptr;
    }
    if (!hasExtension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_MESA_platform_surfaceless")) {
        error = "no off-screen OpenGL: EGL lacks the surfaceless platform";
        return nullptr;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        error = "no off-screen OpenGL: eglGetPlatformDisplayEXT is missing";
        return nullptr;
    }

    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<OffscreenGlContext> gl(new OffscreenGlContext);
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || eglInitialize(display, &major, &minor) != EGL_TRUE) {
        error = "no off-screen OpenGL: " + eglErrorText("eglInitialize");
        return nullptr;
    }
    // Stored only once initialized: the destructor takes a null display to mean there is nothing
    // to terminate.
    gl->display_ = display;
    // Must precede eglCreateContext, which otherwise makes an OpenGL ES context, the default API
    // of a thread.
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        error = "no off-screen OpenGL: " + eglErrorText("eglBindAPI(OpenGL)");
        return nullptr;
    }
    EGLConfig config = chooseConfig(display, gl->depthBits_);
    if (config == nullptr) {
        error = "no off-screen OpenGL: no RGB pixel-buffer configuration with a depth buffer";
        return nullptr;
    }
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    gl->surface_ = eglCreatePbufferSurface(display, config, size);
    if (gl->surface_ == EGL_NO_SURFACE) {
        error = "cannot make an off-screen picture of " + std::to_string(width) + "x" + std::to_string(height) + ": " +
                eglErrorText("eglCreatePbufferSurface");
        return nullptr;
    }
    // No version asked for: Mesa then gives a compatibility context, which keeps the
    // fixed-function pipeline and display lists the drawing uses.
    gl->context_ = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (gl->context_ == EGL_NO_CONTEXT) {
        error = "no off-screen OpenGL: " + eglErrorText("eglCreateContext");
        return nullptr;
    }
    if (eglMakeCurrent(display, gl->surface_, gl->surface_, gl->context_) != EGL_TRUE) {
        error = "no off-screen OpenGL: " + eglErrorText("eglMakeCurrent");
        return nullptr;
    }
    gl->width_ = width;
    gl->height_ = height;
    return gl;
}

OffscreenGlContext::~OffscreenGlContext() {
    if (display_ == nullptr) {
        return;
    }
    // EGL puts off destroying a context or surface that is still current, so both are released
    // first. This affects the calling thread only.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_ != nullptr) {
        eglDestroyContext(display_, context_);
    }
    if (surface_ != nullptr) {
        eglDestroySurface(display_, surface_);
    }
    eglTerminate(display_);
}

}  // namespace tessary
