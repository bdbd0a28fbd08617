/*
 * Turns image files into GL textures and keeps the settings they are sampled with. LoadFromFile
 * decodes by file type into a temporary Image, and Upload sends that to GL, first stretching it to
 * power-of-two sides where the context or the settings require them. SetParameters only records
 * filter and wrap, so it has to run before Upload to shape that upload. An m_name of 0 stands for
 * no GL texture throughout, and binding and deletion are passed through Renderer so that its
 * record of GL's state stays true.
 */
#include "engine/graphics/Texture.h"

#include "engine/core/Util.h"
#include "engine/data/FileData.h"
#include "engine/graphics/GLApi.h"
#include "engine/graphics/GLContext.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Renderer.h"


#include <cstdlib>
#include <cstring>

namespace Tolva {

namespace {

constexpr NameHash kRepeat = HashName("repeat");
constexpr NameHash kClamp = HashName("clamp");
constexpr NameHash kFilter = HashName("filter");
constexpr NameHash kNearest = HashName("nearest");
constexpr NameHash kBilinear = HashName("bilinear");
constexpr NameHash kBilinearMipmap = HashName("bilinear_mipmap");
constexpr NameHash kTrilinearMipmap = HashName("trilinear_mipmap");

// The resampler's column map, row map and row buffer, made once and kept.
struct ResampleTables {
    int columns[kMaxResampledSide];
    int rows[kMaxResampledSide];
    uint32_t line[kMaxResampledSide];
};

// Made on the first call and never deleted. Each resample overwrites the same tables, so two must
// not run at once.
ResampleTables *Tables()
{
    static ResampleTables *tables = new ResampleTables;
    return tables;
}

// Maps each of `count` destination places onto one of `source` places.
void BuildMap(int *map, int count, int source)
{
    // Stretching 3 places to 4 gives a step of 0.75 and positions 0.5, 1.25, 2 and 2.75, so the
    // map is 0, 1, 2, 2.
    const float step = static_cast<float>(source) / static_cast<float>(count);
    float p = 0.5f;
    for (int i = 0; i < count; ++i) {
        int index = static_cast<int>(p);
        // Positions can run past the end when the stretch is large: 1 place to 4 reaches 1.25,
        // which is index 1 and is held at 0.
        map[i] = index < source ? index : source - 1;
        p += step;
    }
}

} // namespace

void GLObject::SetParameters(const ResourceParam * /*params*/, unsigned /*count*/)
{
}

// GL's own default minification filter expects mipmaps; linear works with the single level a plain
// upload provides.
Texture::Texture() : m_filter(GL_LINEAR), m_wrap(GL_CLAMP_TO_EDGE)
{
}

Texture::~Texture()
{
    Texture::ReleaseGL();
}

void Texture::ReleaseGL()
{
    if (m_name != 0) {
        GLuint name = m_name;
        glDeleteTextures(1, &name);
        // GL may hand the same name out again, and a renderer that still believed it bound would
        // skip a bind that is needed.
        Renderer::TextureDeleted(name);
        m_name = 0;
    }
}

unsigned Texture::CreateGL()
{
    // An existing name is kept, so a second upload refills the same texture object. The result is
    // 0 if GL provides no name.
    if (m_name == 0) {
        GLuint name = 0;
        glGenTextures(1, &name);
        m_name = name;
    }
    return m_name;
}

// Unknown ids and values leave the settings alone, and a later duplicate wins. Each filter choice
// sets m_mipmaps along with it, because a mipmap filter on a texture without its mipmaps leaves
// the texture incomplete.
void Texture::SetParameters(const ResourceParam *params, unsigned count)
{
    if (params == nullptr) {
        return;
    }
    for (unsigned i = 0; i < count; ++i) {
        const ResourceParam &param = params[i];
        if (param.id == kRepeat) {
            if (param.value == kRepeat) {
                m_wrap = GL_REPEAT;
            } else if (param.value == kClamp) {
                m_wrap = GL_CLAMP_TO_EDGE;
            }
        } else if (param.id == kFilter) {
            if (param.value == kNearest) {
                m_filter = GL_NEAREST;
                m_mipmaps = 0;
            } else if (param.value == kBilinear) {
                m_filter = GL_LINEAR;
                m_mipmaps = 0;
            } else if (param.value == kBilinearMipmap) {
                m_filter = GL_LINEAR_MIPMAP_NEAREST;
                m_mipmaps = 1;
            } else if (param.value == kTrilinearMipmap) {
                m_filter = GL_LINEAR_MIPMAP_LINEAR;
                m_mipmaps = 1;
            }
        }
    }
}

Texture2D::Texture2D(NameHash /*id*/)
{
}

void Texture2D::Bind()
{
    // After a failed upload the name can be 0, which makes the next drawing untextured.
    Renderer::SetTexture(m_name);
}

bool ResampleNearest(Image &image, int width, int height)
{
    if (image.pixels == nullptr || width < 1 || height < 1 || width > kMaxResampledSide ||
        height > kMaxResampledSide) {
        return false;
    }
    // The cast comes first so that the whole product is computed in size_t rather than int.
    uint32_t *target = static_cast<uint32_t *>(std::malloc(static_cast<size_t>(width) * height * 4));
    if (target == nullptr) {
        return false;
    }
    ResampleTables *tables = Tables();
    BuildMap(tables->columns, width, image.width);
    BuildMap(tables->rows, height, image.height);
    const uint32_t *source = reinterpret_cast<const uint32_t *>(image.pixels);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // Each source row is stretched once into the shared line, then copied to every destination row
    // mapped to it; when shrinking, some source rows are copied nowhere.
    for (int r = 0; r < image.height; ++r) {
        const uint32_t *sourceRow = source + static_cast<size_t>(r) * image.width;
        for (int x = 0; x < width; ++x) {
            tables->line[x] = sourceRow[tables->columns[x]];
        }
        for (int y = 0; y < height; ++y) {
            if (tables->rows[y] == r) {
                std::memcpy(target + static_cast<size_t>(y) * width, tables->line, rowBytes);
            }
        }
    }
    // The row built from the last source row also fills the last destination row.
    std::memcpy(target + static_cast<size_t>(height - 1) * width, tables->line, rowBytes);
    // The image changes only here, so each early return above leaves it as it was, and the source
    // rows have all been read by now.
    image.Adopt(reinterpret_cast<unsigned char *>(target), width, height);
    return true;
}

bool DecodeImageFile(const FileData &file, Image &out)
{
    if (file.Type() == FileType_Png) {
        return DecodePng(file.Data(), file.Size(), out);
    }
    if (file.Type() == FileType_Jpeg) {
        return DecodeJpeg(file.Data(), file.Size(), out);
    }
    out.Reset();
    return false;
}

bool Texture2D::LoadFromFile(const FileData &file)
{
    Image image;
    return DecodeImageFile(file, image) && Upload(image);
}

// Switches between nearest and the texture's own filter without a new upload. m_sampledNearest
// mirrors what GL holds, so a repeated request costs no GL call.
void Texture2D::SampleNearest(bool nearest)
{
    if (nearest == m_sampledNearest || m_name == 0) {
        return;
    }
    Renderer::BindTextureNow(m_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(nearest ? GL_NEAREST : m_filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                    nearest || m_filter == GL_NEAREST ? GL_NEAREST : GL_LINEAR);
    m_sampledNearest = nearest;
}

bool Texture2D::Upload(Image &image)
{
    // Cleared before anything can fail, so a failed upload does not keep the answers of the
    // previous picture. The filter set below also ends any nearest override.
    m_opaque = false;
    m_plainWhite = false;
    m_sampledNearest = false;
    if (CreateGL() == 0) {
        return false;
    }
    // Taken before resampling, so these stay the picture's own size: a 100 x 60 image stretched to
    // 128 x 64 keeps 100 and 60 here, while m_uploadedWidth and m_uploadedHeight get 128 and 64.
    m_width = image.width;
    m_height = image.height;
    m_depth = 0;
    Renderer::BindTextureNow(m_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(m_filter));
    // No mipmap mode for magnification: a mipmapped texture is magnified
    // linearly (desktop GL would refuse the mode and stay linear too).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, m_mipmaps != 0 ? GL_LINEAR : static_cast<GLint>(m_filter));
    GLTextureMipmapsAtUpload(m_mipmaps != 0);
    GLTextureAnisotropy(m_anisotropy);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(m_wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(m_wrap));

    bool wantsPowerOfTwo = (m_mipmaps != 0 && !SupportsMipmappedNonPowerOfTwo()) || !SupportsNonPowerOfTwo();
    // ES 2.0 repeats only textures with power-of-two sides.
    wantsPowerOfTwo = wantsPowerOfTwo || (GLCaps().es && m_wrap == GL_REPEAT);
    const int width = static_cast<int>(NextPowerOfTwo(static_cast<unsigned>(image.width)));
    const int height = static_cast<int>(NextPowerOfTwo(static_cast<unsigned>(image.height)));
    if (wantsPowerOfTwo && (width != image.width || height != image.height)) {
        // Images that would need more than the resampler's tables are refused.
        if (!ResampleNearest(image, width, height)) {
            ReleaseGL();
            return false;
        }
    }
    BeginUploadCheck();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels);
    if (m_mipmaps != 0) {
        GLMakeMipmapsAfterUpload();
    }
    if (UploadFailed(image.width, image.height)) {
        // Dropping the name keeps a texture without valid contents from being bound later.
        ReleaseGL();
        return false;
    }
    m_uploadedWidth = image.width;
    m_uploadedHeight = image.height;
    m_opaque = true;
    m_plainWhite = true;
    const size_t texels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    // Stops at the first texel whose alpha is not 255, since that settles both answers.
    for (size_t i = 0; i < texels && m_opaque; ++i) {
        const unsigned char *t = image.pixels + i * 4;
        m_opaque = t[3] == 255;
        // The bitwise and is 255 only if all three channels are: 255, 255 and 254 give 254.
        m_plainWhite = m_plainWhite && (t[0] & t[1] & t[2]) == 255;
    }
    // The scan may have stopped early with only white seen so far, so plain white also requires
    // that it found every texel opaque.
    m_plainWhite = m_plainWhite && m_opaque;
    return true;
}

} // namespace Tolva
