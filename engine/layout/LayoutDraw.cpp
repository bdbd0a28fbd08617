// Items and their drawing: textured quads, pies cut by two clip planes, and
// texts, all in the layout's orthographic coordinate rectangle.
#include "engine/data/Resources.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/GLContext.h"
#include "engine/graphics/Model.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/VertexList.h"
#include "engine/layout/Layout.h"
#include "engine/layout/LayoutAnimation.h"

#include <cmath>

namespace Tolva {

namespace {

constexpr float kDegrees = 0.017453292f;

// Sets clip plane `plane` through the position along the direction `degrees`;
// `keepClockwise` keeps the side clockwise (on the screen) from that direction.
void SetPlane(GLenum plane, float degrees, float px, float py, bool keepClockwise)
{
    const double s = std::sin(static_cast<double>(degrees * kDegrees));
    const double c = std::cos(static_cast<double>(degrees * kDegrees));
    const double sign = keepClockwise ? 1.0 : -1.0;
    const double equation[4] = {sign * -100.0 * s, sign * 100.0 * c, 0.0,
                                sign * 100.0 * (s * px - c * py)};
    glClipPlane(plane, equation);
}

void SetPlanes(float from, float to, float px, float py)
{
    SetPlane(GL_CLIP_PLANE0, from, px, py, true);
    SetPlane(GL_CLIP_PLANE1, to, px, py, false);
}

// A normalised scissor number kept finite and within a few screens, so the
// conversion to pixels stays inside the integer range.
float ScissorPart(float value)
{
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
    baseValues.CopyFrom(values);
}

void Layout_Item::Draw()
{
    if (values.Has(Layout_ValueKind_MasterVolume)) {
        m_layout->SetMasterVolume(values.masterVolume.number);
    }
    if (values.Has(Layout_ValueKind_MusicVolume)) {
        m_layout->SetMusicVolume(values.musicVolume.number);
    }
    if (!(values.alpha.number > 0.0f)) {
        return;
    }
    if ((flags & kFlagOpaque) != 0 && values.alpha.number >= 1.0f) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
    }
    if (m_texture.IsSet() || !values.picture.IsEmpty()) {
        if (!values.picture.IsEmpty()) {
            const StringDyn &name = m_layout->Resolve(values.picture);
            if (!name.IsEmpty()) {
                const NameHash id = HashName(name.CStr());
                if (id != pictureName) {
                    pictureName = id;
                    LoadResources();
                }
            }
        }
        if (!m_texture.IsSet()) {
            return;
        }
        m_texture->Bind();
        Render(m_texture.Get(), nullptr);
    } else if (m_font.IsSet()) {
        Render(nullptr, m_font.Get());
    } else if (m_model.IsSet()) {
        Render(nullptr, nullptr);
    } else {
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
    if (v.scissor[2].number > 0.0f && v.scissor[3].number > 0.0f) {
        glEnable(GL_SCISSOR_TEST);
        SetScissor(ScissorPart(v.scissor[0].number / coords[2]), ScissorPart(v.scissor[1].number / coords[3]),
                   ScissorPart(v.scissor[2].number / coords[2]), ScissorPart(v.scissor[3].number / coords[3]));
    }

    const float s = v.scale.number;
    Vector2 a;
    Vector2 b;
    Vector2 c;
    Vector2 d;
    if (v.rotation.number == 0.0f) {
        const float x0 = v.position[0].number - s * v.anchor[0].number;
        const float y0 = v.position[1].number - s * v.anchor[1].number;
        const float x1 = x0 + s * v.size[0].number;
        const float y1 = y0 + s * v.size[1].number;
        a = Vector2{x0, y0};
        b = Vector2{x1, y0};
        c = Vector2{x1, y1};
        d = Vector2{x0, y1};
    } else {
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

    alignas(float) unsigned char storage[6 * VertexList2DTC::kStride];
    VertexList2DTC list(storage, 6);
    const float u0 = v.uv[0].number;
    const float v0 = v.uv[1].number;
    const float u1 = v.uv[2].number;
    const float v1 = v.uv[3].number;
    list.AddVertex(d.x, d.y, u0, v1, colour);
    list.AddVertex(c.x, c.y, u1, v1, colour);
    list.AddVertex(a.x, a.y, u0, v0, colour);
    list.AddVertex(a.x, a.y, u0, v0, colour);
    list.AddVertex(c.x, c.y, u1, v1, colour);
    list.AddVertex(b.x, b.y, u1, v0, colour);

    const float sweep = v.endAngle.number;
    // Pies are cut from pictures only; a text or model item ignores its angles.
    if (texture != nullptr && sweep > -360.0f && sweep < 360.0f) {
        DrawPie(list);
    } else if (texture != nullptr) {
        glEnableClientState(GL_VERTEX_ARRAY);
        list.Apply();
        list.Draw();
    } else if (font != nullptr) {
        DrawText(font, colour);
    }
    glDisable(GL_SCISSOR_TEST);
}

void Layout_Item::DrawPie(VertexListBase &list)
{
    const Layout_Values &v = values;
    const float px = v.position[0].number;
    const float py = v.position[1].number;
    const float a0 = v.startAngle.number - 90.0f;
    const float sweep = v.endAngle.number;
    glEnable(GL_CLIP_PLANE0);
    glEnable(GL_CLIP_PLANE1);
    glEnableClientState(GL_VERTEX_ARRAY);
    list.Apply();

    const float s1 = sweep < -180.0f ? -180.0f : sweep > 180.0f ? 180.0f : sweep;
    if (s1 >= 0.0f) {
        SetPlanes(a0, a0 + s1, px, py);
    } else {
        SetPlanes(a0 + s1, a0, px, py);
    }
    list.Draw();

    if (sweep > 180.0f || sweep < -180.0f) {
        float from = sweep > 180.0f ? a0 + 180.0f : a0 - 180.0f;
        const float rest = sweep > 180.0f ? sweep - 180.0f : sweep + 180.0f;
        float to = from;
        if (rest >= 0.0f) {
            to = from + rest;
        } else {
            from += rest;
        }
        SetPlanes(from, to, px, py);
        list.Draw();
    }
    glDisable(GL_CLIP_PLANE0);
    glDisable(GL_CLIP_PLANE1);
}

void Layout_Item::DrawText(Font *font, const float colour[4])
{
    const Layout_Values &v = values;
    const StringDyn &shown = m_layout->Resolve(text);
    if (shown.IsEmpty()) {
        return;
    }
    const float wrap = v.size[0].number == 0.0f ? -1.0f : v.size[0].number;
    font->SetScale(v.scale.number);
    font->SetFixedAdvance(charWidth);
    const NameHash halign = v.halign == 0 ? kAlignLeft : v.halign;
    const NameHash valign = v.valign == 0 ? kAlignTop : v.valign;
    float w = 0.0f;
    float h = 0.0f;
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
    glColor4f(colour[0], colour[1], colour[2], colour[3]);
    font->DrawText(shown.CStr(), wrap, false, nullptr, -1.0f);
}

void Layout::SetProjection() const
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(m_coords[0], m_coords[2], m_coords[3], m_coords[1], -100.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void Layout::Draw()
{
    if (m_current == nullptr) {
        return;
    }
    SetProjection();
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    m_current->Draw();
}

} // namespace Tolva
