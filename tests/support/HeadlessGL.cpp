/*
 * Sets up desktop OpenGL on an off-screen EGL surface, lets the engine look up its entry points
 * there, and reads the drawn pixels back as bytes. A HeadlessGL has to be up before a FrameTarget
 * is made, since the latter draws on whatever context is current. Both constructors stop at the
 * first step that fails, leaving an error text and m_ok false. Each read flushes the engine's
 * renderer first, so that drawing it still holds is in the pixels. FrameTarget::Read borrows
 * HeadlessGL::ReadScreen, which reads from whichever framebuffer is bound for reading.
 */
#include "tests/support/HeadlessGL.h"

#include "engine/graphics/GLContext.h"
#include "engine/graphics/Renderer.h"

#include <GL/glew.h>
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "engine/core/Input.h"

#include <algorithm>
#include <type_traits>

namespace TestSupport {

HeadlessGL::HeadlessGL(int width, int height)
{
    // This function belongs to an EGL extension, so it is looked up at run time. The surfaceless
    // platform needs no display server, which lets the tests run on a machine without a screen.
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
    // Kept only once eglInitialize has succeeded: the destructor takes a non-null display as one
    // to terminate. After a later failure the surface or context is still null and is skipped
    // there.
    m_display = display;
    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE,
    };
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // The call also succeeds when no configuration matches, so the count is tested as well.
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
    // EGL starts out bound to OpenGL ES, and eglCreateContext makes a context for the bound API,
    // so this has to come first.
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
        // EGL puts off destroying a context or surface that is still current, so both are released
        // from the thread before they are destroyed.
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
    // Rows of four-byte pixels are multiples of four long, so GL's default pack alignment adds no
    // padding between them.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<unsigned char> pixels(row * static_cast<size_t>(height));
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::vector<unsigned char> top(pixels.size());
    // GL gives the bottom row first. In a frame three rows high, row 0 goes to row 2, row 1 stays
    // and row 2 goes to row 0.
    for (int y = 0; y < height; ++y) {
        std::copy_n(pixels.begin() + static_cast<long>(row * y), row,
                    top.begin() + static_cast<long>(row * (height - 1 - y)));
    }
    return top;
}

// Here y counts from the bottom, unlike the rows of ReadScreen: in a frame 256 high, y = 255 is
// ReadScreen's first row.
std::vector<unsigned char> HeadlessGL::Pixel(int x, int y) const
{
    std::vector<unsigned char> rgba(4, 0);
    Tolva::Renderer::Flush();
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

namespace {

// The framebuffer entry points, looked up through EGL: the engine loads only
// those it calls itself.
struct FramebufferCalls {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC renderbufferStorageMultisample = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;
    PFNGLGETRENDERBUFFERPARAMETERIVPROC getRenderbufferParameteriv = nullptr;

    bool Load()
    {
        // The cast takes its type from the field passed in, so a pointer's type is written only
        // where it is declared. The reference is stripped because the cast must yield a pointer
        // value.
        auto load = [](auto &to, const char *name) {
            to = reinterpret_cast<std::remove_reference_t<decltype(to)>>(eglGetProcAddress(name));
            return to != nullptr;
        };
        return load(genFramebuffers, "glGenFramebuffers") && load(deleteFramebuffers, "glDeleteFramebuffers") &&
               load(bindFramebuffer, "glBindFramebuffer") && load(genRenderbuffers, "glGenRenderbuffers") &&
               load(deleteRenderbuffers, "glDeleteRenderbuffers") && load(bindRenderbuffer, "glBindRenderbuffer") &&
               load(renderbufferStorageMultisample, "glRenderbufferStorageMultisample") &&
               load(framebufferRenderbuffer, "glFramebufferRenderbuffer") &&
               load(checkFramebufferStatus, "glCheckFramebufferStatus") &&
               load(blitFramebuffer, "glBlitFramebuffer") &&
               load(getRenderbufferParameteriv, "glGetRenderbufferParameteriv");
    }
};

// One table serves all FrameTargets. The constructor fills it; Read and the destructor use it
// without loading.
FramebufferCalls &Calls()
{
    static FramebufferCalls calls;
    return calls;
}

} // namespace

FrameTarget::FrameTarget(int width, int height, int samples, int depthBits) : m_width(width), m_height(height)
{
    // Saved before the first early return, because the destructor puts both back even when the
    // framebuffer turned out incomplete.
    glGetIntegerv(GL_VIEWPORT, m_viewport);
    m_view = Tolva::GetView();
    FramebufferCalls &gl = Calls();
    if (!gl.Load()) {
        m_error = "no framebuffer entry points";
        return;
    }
    gl.genFramebuffers(1, &m_framebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    gl.genRenderbuffers(2, m_renderbuffers);
    gl.bindRenderbuffer(GL_RENDERBUFFER, m_renderbuffers[0]);
    gl.renderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    GLint given = 0;
    // GL may give more samples than were asked for, for example 4 for 3. The answer, not the
    // request, decides below whether a resolve framebuffer is needed.
    gl.getRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &given);
    m_samples = given;
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_renderbuffers[0]);
    gl.bindRenderbuffer(GL_RENDERBUFFER, m_renderbuffers[1]);
    // Format and attachment point have to agree: 16 bits or fewer make a depth-only buffer without
    // stencil, more make 24 bits of depth packed with 8 of stencil. The sample count is the colour
    // buffer's, as a complete framebuffer needs equal counts.
    gl.renderbufferStorageMultisample(GL_RENDERBUFFER, samples,
                                      depthBits <= 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH24_STENCIL8, width, height);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, depthBits <= 16 ? GL_DEPTH_ATTACHMENT : GL_DEPTH_STENCIL_ATTACHMENT,
                               GL_RENDERBUFFER, m_renderbuffers[1]);
    if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        m_error = "framebuffer incomplete";
        return;
    }
    // glReadPixels cannot read a multisampled framebuffer, so such a frame gets a second one with
    // a single sample per pixel, for Read to resolve into.
    if (m_samples > 0) {
        gl.genFramebuffers(1, &m_resolveFramebuffer);
        gl.bindFramebuffer(GL_FRAMEBUFFER, m_resolveFramebuffer);
        gl.genRenderbuffers(1, &m_resolveColour);
        gl.bindRenderbuffer(GL_RENDERBUFFER, m_resolveColour);
        gl.renderbufferStorageMultisample(GL_RENDERBUFFER, 0, GL_RGBA8, width, height);
        gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_resolveColour);
        if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            m_error = "resolve framebuffer incomplete";
            return;
        }
        // Setting up the resolve framebuffer left it bound, and drawing has to go to the
        // multisampled one.
        gl.bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    }
    Tolva::SetView(0, 0, width, height);
    Tolva::Renderer::SetViewport(0, 0, width, height);
    m_ok = true;
}

FrameTarget::~FrameTarget()
{
    FramebufferCalls &gl = Calls();
    // Still null if the entry points could not be looked up; nothing was made or changed then.
    if (gl.bindFramebuffer == nullptr) {
        return;
    }
    // Flushed while this frame is still bound, so that pending drawing does not land in the
    // pbuffer, which framebuffer 0 stands for.
    Tolva::Renderer::Flush();
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.deleteFramebuffers(1, &m_framebuffer);
    gl.deleteRenderbuffers(2, m_renderbuffers);
    if (m_resolveFramebuffer != 0) {
        gl.deleteFramebuffers(1, &m_resolveFramebuffer);
        gl.deleteRenderbuffers(1, &m_resolveColour);
    }
    Tolva::SetView(m_view.left, m_view.bottom, m_view.width, m_view.height);
    Tolva::Renderer::SetViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
}

std::vector<unsigned char> FrameTarget::Read() const
{
    FramebufferCalls &gl = Calls();
    // Flushed before the blit: the flush in ReadScreen would come too late for the resolved copy
    // and would draw into the resolve framebuffer.
    Tolva::Renderer::Flush();
    if (m_resolveFramebuffer != 0) {
        gl.bindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
        gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, m_resolveFramebuffer);
        // Resolving needs source and destination rectangles of the same size. The filter makes no
        // difference to how samples are combined.
        gl.blitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl.bindFramebuffer(GL_READ_FRAMEBUFFER, m_resolveFramebuffer);
    }
    std::vector<unsigned char> top = HeadlessGL::ReadScreen(m_width, m_height);
    // Binds the frame for both reading and drawing again, so a test can go on drawing after a
    // read.
    gl.bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    return top;
}

} // namespace TestSupport
