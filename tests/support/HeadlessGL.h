// A GL context without any window: an EGL pbuffer on Mesa's surfaceless
// platform, for tests that draw and read pixels back.
#pragma once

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

} // namespace TestSupport
