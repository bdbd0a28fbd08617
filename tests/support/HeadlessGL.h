// A GL context without any window: an EGL pbuffer on Mesa's surfaceless
// platform, for tests that draw and read pixels back.
#pragma once

#include "engine/core/Input.h"

#include <string>
#include <vector>

namespace TestSupport {

class HeadlessGL {
public:
    // Makes a context with a width x height RGBA8 pbuffer (24-bit depth,
    // 8-bit stencil), makes it current and prepares the engine's GL state.
    HeadlessGL(int width, int height);
    ~HeadlessGL();
    HeadlessGL(const HeadlessGL &) = delete;
    HeadlessGL &operator=(const HeadlessGL &) = delete;

    bool Ok() const { return m_ok; }
    const std::string &Error() const { return m_error; }
    // The RGBA bytes of pixel (x, y), GL's bottom-left origin.
    std::vector<unsigned char> Pixel(int x, int y) const;
    // The RGBA bytes of the width x height frame, top row first, once
    // drawing has finished.
    static std::vector<unsigned char> ReadScreen(int width, int height);

private:
    bool m_ok = false;
    std::string m_error;
    void *m_display = nullptr;
    void *m_surface = nullptr;
    void *m_context = nullptr;
};

// A frame of its own size drawn into instead of the pbuffer, on the current
// context: a framebuffer with the given number of samples per pixel (0: one,
// not multisampled) and a depth buffer of 16 or 24 bits, as phones' GPUs and
// browsers' contexts draw. Bound while it lives, with the viewport and the
// engine's view set to the whole frame.
class FrameTarget {
public:
    FrameTarget(int width, int height, int samples, int depthBits);
    ~FrameTarget();
    FrameTarget(const FrameTarget &) = delete;
    FrameTarget &operator=(const FrameTarget &) = delete;

    bool Ok() const { return m_ok; }
    const std::string &Error() const { return m_error; }
    // The samples per pixel the implementation actually gave.
    int Samples() const { return m_samples; }
    // The RGBA bytes of the frame, top row first, once drawing has finished
    // (a multisampled frame resolved first).
    std::vector<unsigned char> Read() const;

private:
    int m_width;
    int m_height;
    int m_samples = 0;
    bool m_ok = false;
    std::string m_error;
    unsigned m_framebuffer = 0;
    unsigned m_renderbuffers[2] = {0, 0};
    unsigned m_resolveFramebuffer = 0;
    unsigned m_resolveColour = 0;
    int m_viewport[4] = {0, 0, 0, 0}; // the GL viewport and engine view to restore
    Tolva::View m_view;
};

} // namespace TestSupport
