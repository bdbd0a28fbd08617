#include "tests/support/HeadlessGL.h"

#include "engine/graphics/GLContext.h"
#include "engine/graphics/Renderer.h"

#include <GL/glew.h>
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>

namespace TestSupport {

HeadlessGL::HeadlessGL(int width, int height)
{
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        m_error = "no eglGetPlatformDisplayEXT";
        return;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        m_error = "no surfaceless EGL display";
        return;
    }
    m_display = display;
    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE,
    };
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1) {
        m_error = "no RGBA8 pbuffer config";
        return;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE) {
        m_error = "no pbuffer";
        return;
    }
    m_surface = surface;
    eglBindAPI(EGL_OPENGL_API);
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) {
        m_error = "no OpenGL context";
        return;
    }
    m_context = context;
    if (!eglMakeCurrent(display, surface, surface, context)) {
        m_error = "context not current";
        return;
    }
    // The engine's own entry points through EGL's lookup, as the game's host
    // does through GLX's.
    Tolva::SetGLEntryLookup(eglGetProcAddress);
    if (Tolva::PrepareGL() == nullptr) {
        m_error = "GL entry points not loaded";
        return;
    }
    m_ok = true;
}

HeadlessGL::~HeadlessGL()
{
    Tolva::ReleaseGL();
    if (m_display != nullptr) {
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (m_context != nullptr) {
            eglDestroyContext(m_display, m_context);
        }
        if (m_surface != nullptr) {
            eglDestroySurface(m_display, m_surface);
        }
        eglTerminate(m_display);
    }
}

std::vector<unsigned char> HeadlessGL::ReadScreen(int width, int height)
{
    Tolva::Renderer::Flush();
    glFinish();
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<unsigned char> pixels(row * static_cast<size_t>(height));
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::vector<unsigned char> top(pixels.size());
    for (int y = 0; y < height; ++y) {
        std::copy_n(pixels.begin() + static_cast<long>(row * y), row,
                    top.begin() + static_cast<long>(row * (height - 1 - y)));
    }
    return top;
}

std::vector<unsigned char> HeadlessGL::Pixel(int x, int y) const
{
    std::vector<unsigned char> rgba(4, 0);
    Tolva::Renderer::Flush();
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

} // namespace TestSupport
