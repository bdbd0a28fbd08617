// The renderer's GLSL, kept apart from the code that builds and uses it.
#pragma once

namespace Tolva {

namespace Renderer {

// The vertex and fragment stages, in the dialect both GLSL 1.10 and GLSL ES
// 1.00 read; a variant's defines select what each program does.
extern const char *const kVertexShaderSource;
extern const char *const kFragmentShaderSource;

} // namespace Renderer

} // namespace Tolva
