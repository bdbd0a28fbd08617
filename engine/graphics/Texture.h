// Textures: reference-counted owners of GL texture names, loaded from PNG and
// JPEG files listed in the resource list.
#pragma once

#include "engine/core/Hash.h"
#include "engine/core/RefCounting.h"
#include "engine/data/Resources.h"

namespace Tolva {

class FileData;
struct Image;

// A reference-counted owner of one GL object.
class GLObject : public RefCounting {
public:
    // Deletes the GL object; the name becomes 0.
    virtual void ReleaseGL() = 0;
    // Makes sure a GL object exists and answers its name.
    virtual unsigned CreateGL() = 0;
    // Makes the object current.
    virtual void Bind() = 0;
    // Applies resource parameters; the base ignores them.
    virtual void SetParameters(const ResourceParam *params, unsigned count);

    unsigned Name() const { return m_name; }

protected:
    unsigned m_name = 0;
};

class Texture : public GLObject {
public:
    ~Texture() override;

    void ReleaseGL() override;
    unsigned CreateGL() override;
    // "repeat": "repeat" or "clamp"; "filter": "nearest", "bilinear",
    // "bilinear_mipmap" or "trilinear_mipmap". A later pair wins.
    void SetParameters(const ResourceParam *params, unsigned count) override;

    // The size of the file's image, before any resampling.
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    unsigned Filter() const { return m_filter; }
    bool Mipmaps() const { return m_mipmaps != 0; }
    unsigned Wrap() const { return m_wrap; }

protected:
    int m_width = 0;
    int m_height = 0;
    int m_depth = 0;
    unsigned m_filter;
    int m_mipmaps = 0;
    unsigned m_wrap;
    float m_anisotropy = 1.0f;

    Texture();
};

class Texture2D : public Texture {
public:
    // The resource id is not needed by textures.
    explicit Texture2D(NameHash id = 0);

    void Bind() override;
    // Decodes a PNG or JPEG and uploads it; answers whether the texture is ready.
    bool LoadFromFile(const FileData &file);
    // The upload half of LoadFromFile, for an image decoded elsewhere (maybe
    // on another thread); the image may be resampled on the way.
    bool LoadFromImage(Image &image) { return Upload(image); }

    // The resource registry's way in.
    void SetParams(const ResourceParam (&params)[kResourceParams]) { SetParameters(params, kResourceParams); }
    bool Load(const FileData &file) { return LoadFromFile(file); }
    void Invalidate() { ReleaseGL(); }

    // The sides the image was uploaded with (after any resampling).
    int UploadedWidth() const { return m_uploadedWidth; }
    int UploadedHeight() const { return m_uploadedHeight; }
    // Every texel is fully opaque: drawn at full alpha, blending changes nothing.
    bool IsOpaque() const { return m_opaque; }
    // Every texel is opaque white: sampling it changes no colour, so drawing
    // untextured gives the same picture for less work.
    bool IsPlainWhite() const { return m_plainWhite; }
    // Samples the nearest texel (true) or with the texture's own filter
    // (false). Drawn texel for pixel (Renderer::MapsTexelsToPixels), both give
    // the same picture, and nearest is cheaper for a software rasteriser.
    void SampleNearest(bool nearest);

private:
    bool Upload(Image &image);

    int m_uploadedWidth = 0;
    int m_uploadedHeight = 0;
    bool m_opaque = false;
    bool m_plainWhite = false;
    bool m_sampledNearest = false;
};

// The decoding half of a texture's load: a PNG or JPEG file by its type into
// RGBA pixels. Touches no GL and no shared state, so any thread may run it.
bool DecodeImageFile(const FileData &file, Image &out);

// The largest side the nearest-neighbour resampler makes.
constexpr int kMaxResampledSide = 2048;
// Stretches the image to width x height (each at most kMaxResampledSide) by
// nearest neighbour; answers false, leaving the image as it was, when a side
// is out of range or memory is short.
bool ResampleNearest(Image &image, int width, int height);

} // namespace Tolva
