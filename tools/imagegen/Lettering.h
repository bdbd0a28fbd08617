// Lettering inside pictures: glyph outlines from a TrueType font, flattened
// into contours so that words can be painted like any other shape (grown,
// outlined, shaded).
#pragma once

#include "Shape.h"

#include <string>
#include <vector>

namespace ImageGen {

// One placed letter: its contours in picture coordinates and its box.
struct Glyph {
    std::vector<Contour> contours;
    Rect box;      // the outline's bounds
    Vector2 origin;     // pen position on the baseline
    float advance; // pen movement to the next letter
};

class Font {
public:
    Font();
    ~Font();
    Font(const Font &) = delete;
    Font &operator=(const Font &) = delete;

    // Answers false (and stays unusable) when the file cannot be read as a font.
    bool Open(const std::string &path);

    // Lays out `text` (ASCII) at `size` pixels per em with the baseline's
    // left end at `origin`; `tracking` adds space between letters (pixels).
    std::vector<Glyph> Layout(const std::string &text, float size, Vector2 origin, float tracking = 0.0f) const;
    // The width of the laid-out text from the first pen position to the last advance.
    float Width(const std::string &text, float size, float tracking = 0.0f) const;

private:
    void *m_library = nullptr;
    void *m_face = nullptr;
};

// All contours of the glyphs.
std::vector<Contour> ContoursOf(const std::vector<Glyph> &glyphs);

} // namespace ImageGen
