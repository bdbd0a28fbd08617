// The game's pictures: each is a named file of a fixed size with a painter.
#pragma once

#include "Canvas.h"
#include "Lettering.h"
#include "Shape.h"

#include <functional>
#include <string>
#include <vector>

namespace ImageGen {

struct Picture {
    std::string name; // file name without ".png"
    int width;
    int height;
    bool opaque; // written as RGB
    std::function<void(Canvas &, const Font &)> paint;
    bool onRequest = false; // written only when asked for by name (not part of res/)
};

// Each group appends its pictures.
void AddTokens(std::vector<Picture> &pictures);    // chips, the fly
void AddSurfaces(std::vector<Picture> &pictures);  // crocodile skin, belly, particle sprites
void AddBranding(std::vector<Picture> &pictures);  // studio logo, title
void AddBackdrops(std::vector<Picture> &pictures); // menu and game backdrops
void AddControls(std::vector<Picture> &pictures);  // buttons, panel, switches, circle, arrow, hand, burst, white
void AddCards(std::vector<Picture> &pictures);     // card back and faces
void AddIcons(std::vector<Picture> &pictures);     // the desktop icon at its theme sizes

// Placement of a drawing made in its own units around (0, 0): scaled,
// turned clockwise, then moved to `centre`.
struct Frame {
    Vector2 centre;
    float scale = 1.0f;
    float degrees = 0.0f;

    Vector2 P(Vector2 local) const { return centre + Rotated(local * scale, degrees); }
    Shape S(const Shape &local) const
    {
        return Moved(Turned(ImageGen::Scaled(local, {0, 0}, scale), {0, 0}, degrees), centre);
    }
    float L(float length) const { return length * scale; }
};

// The house fly seen from above, head towards `frame`'s up; about 128 units across.
void PaintFly(Canvas &canvas, const Frame &frame);
// A five-pointed star with an outline and a glint, radius in pixels.
void PaintStar(Canvas &canvas, Vector2 centre, float radius, Colour fill, Colour outline, float degrees = 0.0f);
// A crocodile tooth: a rounded cone pointing towards `frame`'s up, about 32 units tall.
Shape ToothShape(const Frame &frame);

} // namespace ImageGen
