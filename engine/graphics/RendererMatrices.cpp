// The renderer's matrices: the projection and the model-view stack, and the
// products that make them. A change flushes the vertices streamed under the
// old matrices first.
#include "engine/graphics/Renderer.h"
#include "engine/graphics/RendererMatrices.h"

namespace Tolva {

namespace Renderer {

namespace {

// Indices run from 0 to 31, and g_top names the entry in use, so entry 0 is the one no pop
// removes.
constexpr int kStackDepth = kMatrixStackDepth;
Matrix4 g_projection;
Matrix4 g_stack[kStackDepth];
int g_top = 0;

} // namespace

void ResetMatrices()
{
    g_top = 0;
    g_stack[0].Identity();
    g_projection.Identity();
}

Matrix4 Ortho(float left, float right, float bottom, float top, float near, float far)
{
    Matrix4 m;
    // The last four values hold the translation. With left 0 and right 800, x = 800 gives 2 / 800
    // * 800 - 1 = 1, the right edge; equal bounds would divide by zero.
    m.Set(2.0f / (right - left), 0, 0, 0, 0, 2.0f / (top - bottom), 0, 0, 0, 0, -2.0f / (far - near), 0,
          -(right + left) / (right - left), -(top + bottom) / (top - bottom), -(far + near) / (far - near), 1);
    return m;
}

Matrix4 Frustum(float left, float right, float bottom, float top, float near, float far)
{
    Matrix4 m;
    // The -1 makes w the distance in front of the eye. With near 1 and far 3, z = -1 gives 2 - 3 =
    // -1 over w = 1, and z = -3 gives 6 - 3 = 3 over w = 3, so depth runs from -1 to 1.
    m.Set(2.0f * near / (right - left), 0, 0, 0, 0, 2.0f * near / (top - bottom), 0, 0, (right + left) / (right - left),
          (top + bottom) / (top - bottom), -(far + near) / (far - near), -1, 0, 0, -2.0f * far * near / (far - near), 0);
    return m;
}

void SetProjection(const Matrix4 &m)
{
    Flush();
    g_projection = m;
}

const Matrix4 &Projection()
{
    return g_projection;
}

const Matrix4 &ModelView()
{
    return g_stack[g_top];
}

void LoadIdentity()
{
    Flush();
    g_stack[g_top].Identity();
}

void LoadMatrix(const Matrix4 &m)
{
    Flush();
    g_stack[g_top] = m;
}

void PushMatrix()
{
    // No flush is needed, since the new top equals the old one; at index 31 the stack stays as it
    // is.
    if (g_top + 1 < kStackDepth) {
        g_stack[g_top + 1] = g_stack[g_top];
        ++g_top;
    }
}

void PopMatrix()
{
    if (g_top > 0) {
        Flush();
        --g_top;
    }
}

void MultMatrix(const Matrix4 &local)
{
    Flush();
    // Works on a copy, as `local` may be the reference ModelView() returned. After Translate by 10
    // and Scale by 2, x = 1 becomes 2, then 12.
    Matrix4 m = local;
    m.Multiply(g_stack[g_top]);
    g_stack[g_top] = m;
}

void Translate(const Vector3 &v)
{
    Matrix4 m;
    m.Translate(v);
    MultMatrix(m);
}

void Scale(const Vector3 &v)
{
    Matrix4 m;
    m.Scale(v);
    MultMatrix(m);
}

} // namespace Renderer

} // namespace Tolva
