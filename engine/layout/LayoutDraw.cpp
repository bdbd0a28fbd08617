// Items and their drawing: textured quads, pies cut by two clip planes, and
// texts, all in the layout's orthographic coordinate rectangle. Items are
// streamed to the renderer, which draws runs of items that share a texture
// and blending with one call.
#include "engine/data/Resources.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/GLContext.h"
#include "engine/graphics/Model.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Texture.h"
#include "engine/layout/Layout.h"
#include "engine/layout/LayoutAnimation.h"

#include <cmath>

namespace Tolva {

namespace {

// Radians in one degree: the layout's angles are in degrees, std::sin and std::cos take radians.
constexpr float kDegrees = 0.017453292f;

// The clip plane through the position along the direction `degrees`;
// `keepClockwise` keeps the side clockwise (on the screen) from that direction.
void Plane(float (&plane)[4], float degrees, float px, float py, bool keepClockwise)
{
    // The normal (-s, c) stands at a right angle to the direction, and the last term makes the
    // plane pass through (px, py). With degrees 0 and keepClockwise the plane is (0, 100, 0, -100
    // * py), not negative where y >= py: the half below the position, as y grows downwards.
    const double s = std::sin(static_cast<double>(degrees * kDegrees));
    const double c = std::cos(static_cast<double>(degrees * kDegrees));
    const double sign = keepClockwise ? 1.0 : -1.0;
    plane[0] = static_cast<float>(sign * -100.0 * s);
    plane[1] = static_cast<float>(sign * 100.0 * c);
    plane[2] = 0.0f;
    plane[3] = static_cast<float>(sign * 100.0 * (s * px - c * py));
}

// Both planes cut at once, so what remains is the wedge from `from` clockwise to `to`. Two half
// planes meet in a wedge of 180 degrees at most, so the caller keeps from <= to <= from + 180 and
// draws a larger pie in two goes.
void SetPlanes(float from, float to, float px, float py)
{
    float planes[2][4];
    Plane(planes[0], from, px, py, true);
    Plane(planes[1], to, px, py, false);
    Renderer::SetClipPlanes(planes, 2);
}

} // namespace

// An item's corners (top-left, top-right, bottom-right, bottom-left), texture
// rectangle and colour.
struct Layout_Quad {
    Vector2 corners[4];
    // Left, top, right, bottom: the top corners take uv[1], the bottom ones uv[3].
    float uv[4];
    // Render has already multiplied the item's alpha into the fourth number.
    float colour[4];
};

namespace {

// The item's two triangles: corners d, c, a and a, c, b.
void StreamQuad(const Layout_Quad &quad)
{
    const Vector2 (&corners)[4] = quad.corners;
    const float (&uv)[4] = quad.uv;
    const float (&colour)[4] = quad.colour;
    StreamVertex *v = Renderer::Stream(6);
    if (v == nullptr) {
        return;
    }
    const Vector2 &a = corners[0];
    const Vector2 &b = corners[1];
    const Vector2 &c = corners[2];
    const Vector2 &d = corners[3];
    const float r = colour[0];
    const float g = colour[1];
    const float bl = colour[2];
    const float al = colour[3];
    v[0] = StreamVertex{d.x, d.y, 0.0f, uv[0], uv[3], r, g, bl, al};
    v[1] = StreamVertex{c.x, c.y, 0.0f, uv[2], uv[3], r, g, bl, al};
    v[2] = StreamVertex{a.x, a.y, 0.0f, uv[0], uv[1], r, g, bl, al};
    // The triangles share the diagonal from a to c, so its two corners are copied.
    v[3] = v[2];
    v[4] = v[1];
    v[5] = StreamVertex{b.x, b.y, 0.0f, uv[2], uv[1], r, g, bl, al};
}

// A normalised scissor number kept finite and within a few screens, so the
// conversion to pixels stays inside the integer range.
float ScissorPart(float value)
{
    // A zero in the coordinate rectangle makes the caller's division infinite or not a number,
    // which has no integer value.
    if (!std::isfinite(value)) {
        return 0.0f;
    }
    return value < -16.0f ? -16.0f : value > 16.0f ? 16.0f : value;
}

} // namespace

Layout_Item::Layout_Item(NameHash name, Layout *layout) : Layout_Object(name, layout) {}

Layout_Item::~Layout_Item() = default;

void Layout_Item::LoadResources()
{
    Resources *registry = Resources::Instance();
    if (pictureName != 0) {
        m_texture = registry->Get<Texture2D>(pictureName);
        // A picture sets the size only when none was given: one of 64 by 32 makes it 64, 32, 0.
        if (m_texture.IsSet() && !values.Has(Layout_ValueKind_Size)) {
            values.size[0].number = static_cast<float>(m_texture->Width());
            values.size[1].number = static_cast<float>(m_texture->Height());
            values.size[2].number = 0.0f;
            values.Mark(Layout_ValueKind_Size);
        }
    }
    if (fontName != 0) {
        m_font = registry->Get<Font>(fontName);
        if (m_font.IsSet()) {
            m_font->SetScale(1.0f);
        }
    } else if (modelName != 0) {
        m_model = registry->Get<Model>(modelName);
    }
    // Copied last, so that a size taken from the picture is among the base values too.
    baseValues.CopyFrom(values);
}

void Layout_Item::Draw()
{
    // The volumes come before the alpha test, so an invisible item can still control them.
    if (values.Has(Layout_ValueKind_MasterVolume)) {
        m_layout->SetMasterVolume(values.masterVolume.number);
    }
    if (values.Has(Layout_ValueKind_MusicVolume)) {
        m_layout->SetMusicVolume(values.musicVolume.number);
    }
    // The negated comparison also catches an alpha that is not a number.
    if (!(values.alpha.number > 0.0f)) {
        return;
    }
    const bool opaque = (flags & kFlagOpaque) != 0 && values.alpha.number >= 1.0f;
    Renderer::SetBlend(!opaque);
    if (m_texture.IsSet() || !values.picture.IsEmpty()) {
        if (!values.picture.IsEmpty()) {
            const StringDyn &name = m_layout->Resolve(values.picture);
            if (!name.IsEmpty()) {
                const NameHash id = HashName(name.CStr());
                // The resources are fetched again only when the variable names another picture; an
                // empty name keeps the one shown before.
                if (id != pictureName) {
                    pictureName = id;
                    LoadResources();
                }
            }
        }
        if (!m_texture.IsSet()) {
            return;
        }
        // Over opaque texels at full alpha blending keeps the source as it is,
        // and a plain white picture only passes the colour through: both are
        // left out, for the same picture.
        if (!opaque && m_texture->IsOpaque() && Renderer::CurrentBlendMode() == Blend_Alpha &&
            values.colour[3].number * values.alpha.number >= 1.0f) {
            Renderer::SetBlend(false);
        }
        if (m_texture->IsPlainWhite()) {
            Renderer::SetTexture(0);
        } else {
            m_texture->Bind();
        }
        Render(m_texture.Get(), nullptr);
    } else if (m_font.IsSet()) {
        Render(nullptr, m_font.Get());
    } else if (m_model.IsSet()) {
        Render(nullptr, nullptr);
    } else {
        // Nothing is loaded yet: this call only loads, and a later Draw shows the item.
        LoadResources();
    }
}

void Layout_Item::Render(Texture2D *texture, Font *font)
{
    const Layout_Values &v = values;
    if (!(v.alpha.number > 0.0f)) {
        return;
    }
    const float colour[4] = {v.colour[0].number, v.colour[1].number, v.colour[2].number,
                             v.colour[3].number * v.alpha.number};
    const float *coords = m_layout->Coordinates();
    // A scissor needs a positive width and height; otherwise the item is drawn uncut.
    if (v.scissor[2].number > 0.0f && v.scissor[3].number > 0.0f) {
        Renderer::SetScissorTest(true);
        // The numbers become fractions of the coordinate rectangle: x 200 in a layout 800 wide
        // gives 0.25.
        SetScissor(ScissorPart(v.scissor[0].number / coords[2]), ScissorPart(v.scissor[1].number / coords[3]),
                   ScissorPart(v.scissor[2].number / coords[2]), ScissorPart(v.scissor[3].number / coords[3]));
    }

    const float s = v.scale.number;
    Vector2 a;
    Vector2 b;
    Vector2 c;
    Vector2 d;
    if (v.rotation.number == 0.0f) {
        // The anchor is the point of the item that lies on its position, and it scales with the
        // item. Position 100, anchor 10, scale 2 and size 50 give x0 = 80 and x1 = 180.
        const float x0 = v.position[0].number - s * v.anchor[0].number;
        const float y0 = v.position[1].number - s * v.anchor[1].number;
        const float x1 = x0 + s * v.size[0].number;
        const float y1 = y0 + s * v.size[1].number;
        a = Vector2{x0, y0};
        b = Vector2{x1, y0};
        c = Vector2{x1, y1};
        d = Vector2{x0, y1};
    } else {
        // The corners are first laid out around the anchor as origin and moved to the position
        // after the turn, so the item turns about its anchor.
        a = Vector2{-s * v.anchor[0].number, -s * v.anchor[1].number};
        b = Vector2{a.x + s * v.size[0].number, a.y};
        c = Vector2{b.x, a.y + s * v.size[1].number};
        d = Vector2{a.x, c.y};
        Matrix4 turn;
        turn.Identity();
        turn.RotateZ(-v.rotation.number);
        Vector2 *corners[4] = {&a, &b, &c, &d};
        for (Vector2 *corner : corners) {
            const Vector2 turned = turn.Transform2D(*corner);
            corner->x = turned.x + v.position[0].number;
            corner->y = turned.y + v.position[1].number;
        }
    }

    const Layout_Quad quad = {{a, b, c, d},
                              {v.uv[0].number, v.uv[1].number, v.uv[2].number, v.uv[3].number},
                              {colour[0], colour[1], colour[2], colour[3]}};
    if (texture != nullptr && !texture->IsPlainWhite()) {
        // A picture laid texel for pixel (a backdrop at the screen's own size)
        // samples the nearest texel: the same picture for less work.
        texture->SampleNearest(v.rotation.number == 0.0f &&
                               Renderer::MapsTexelsToPixels(a.x, a.y, c.x, c.y, quad.uv, texture->UploadedWidth(),
                                                            texture->UploadedHeight()));
    }

    // The end angle is a sweep counted from the start angle, not a direction. A full turn or more
    // either way needs no cutting and goes out as a plain quad.
    const float sweep = v.endAngle.number;
    // Pies are cut from pictures only; a text or model item ignores its angles.
    if (texture != nullptr && sweep > -360.0f && sweep < 360.0f) {
        DrawPie(quad);
    } else if (texture != nullptr) {
        StreamQuad(quad);
    } else if (font != nullptr) {
        DrawText(font, colour);
    }
    Renderer::SetScissorTest(false);
}

// Draws the quad once per wedge, as one pair of planes cuts at most a half turn. Start 0 and sweep
// 270 give a0 = -90: the first pass keeps -90 to 90, the second 90 to 180. The 90 taken off makes
// start angle 0 point up.
void Layout_Item::DrawPie(const Layout_Quad &quad)
{
    const Layout_Values &v = values;
    const float px = v.position[0].number;
    const float py = v.position[1].number;
    const float a0 = v.startAngle.number - 90.0f;
    const float sweep = v.endAngle.number;
    const float s1 = sweep < -180.0f ? -180.0f : sweep > 180.0f ? 180.0f : sweep;
    if (s1 >= 0.0f) {
        SetPlanes(a0, a0 + s1, px, py);
    } else {
        // A negative sweep runs anticlockwise, so its ends are swapped to keep the lower angle
        // first.
        SetPlanes(a0 + s1, a0, px, py);
    }
    StreamQuad(quad);

    if (sweep > 180.0f || sweep < -180.0f) {
        float from = sweep > 180.0f ? a0 + 180.0f : a0 - 180.0f;
        const float rest = sweep > 180.0f ? sweep - 180.0f : sweep + 180.0f;
        float to = from;
        if (rest >= 0.0f) {
            to = from + rest;
        } else {
            // Going anticlockwise, the rest lies below `from`: sweep -270 at a0 = -90 gives from =
            // -270 and rest = -90, so this wedge is -360 to -270.
            from += rest;
        }
        SetPlanes(from, to, px, py);
        StreamQuad(quad);
    }
    // The planes stay set until cleared and would cut the items drawn next.
    Renderer::SetClipPlanes(nullptr, 0);
}

void Layout_Item::DrawText(Font *font, const float colour[4])
{
    const Layout_Values &v = values;
    const StringDyn &shown = m_layout->Resolve(text);
    if (shown.IsEmpty()) {
        return;
    }
    // A width of 0 means no wrapping, passed to the font as -1.
    const float wrap = v.size[0].number == 0.0f ? -1.0f : v.size[0].number;
    // Scale and advance are set before the measuring call, so the measured and the drawn text have
    // the same extent.
    font->SetScale(v.scale.number);
    font->SetFixedAdvance(charWidth);
    const NameHash halign = v.halign == 0 ? kAlignLeft : v.halign;
    const NameHash valign = v.valign == 0 ? kAlignTop : v.valign;
    float w = 0.0f;
    float h = 0.0f;
    // Only text that is not left and top aligned is measured. For the rest w and h stay 0 and move
    // nothing; centred text 120 wide at x 400 starts at 340.
    if (halign != kAlignLeft || valign != kAlignTop) {
        h = font->DrawText(shown.CStr(), wrap, true, &w, -1.0f);
    }
    float x = v.position[0].number;
    if (halign == kAlignRight) {
        x -= w;
    } else if (halign == kAlignCenter) {
        x -= w * 0.5f;
    }
    float y = v.position[1].number;
    if (valign == kAlignBottom) {
        y -= h;
    } else if (valign == kAlignCenter) {
        y -= h * 0.5f;
    }
    font->SetOrigin(x - v.anchor[0].number, y - v.anchor[1].number, -v.anchor[2].number);
    Renderer::SetColour(colour[0], colour[1], colour[2], colour[3]);
    font->DrawText(shown.CStr(), wrap, false, nullptr, -1.0f);
}

void Layout::SetProjection() const
{
    // The fourth coordinate is passed as the bottom edge and the second as the top, so y grows
    // downwards.
    Renderer::SetProjection(Renderer::Ortho(m_coords[0], m_coords[2], m_coords[3], m_coords[1], -100.0f, 100.0f));
    Renderer::LoadIdentity();
}

void Layout::Draw()
{
    if (m_current == nullptr) {
        return;
    }
    SetProjection();
    Renderer::SetCulling(false);
    Renderer::SetDepthTest(false);
    Renderer::SetLighting(false);
    m_current->Draw();
}

// Draws the layout as a backdrop to 3D content. The fixed depth lets nearer content that is
// already drawn hide it, and since it writes no depth itself, content drawn later is not held back
// by it.
void Layout::DrawBehind()
{
    if (m_current == nullptr) {
        return;
    }
    // Nearer than the cleared depth (1), farther than any 3D content.
    constexpr float kBehind = 0.999f;
    SetProjection();
    Renderer::SetCulling(false);
    Renderer::SetLighting(false);
    Renderer::SetDepthTest(true);
    Renderer::SetDepthWrite(false);
    Renderer::SetDepthRange(kBehind, kBehind);
    m_current->Draw();
    // Depth writing and range go back to their usual state, or the 3D content drawn next would be
    // flattened to one depth.
    Renderer::SetDepthTest(false);
    Renderer::SetDepthWrite(true);
    Renderer::SetDepthRange(0.0f, 1.0f);
}

} // namespace Tolva
