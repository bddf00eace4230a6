#pragma once
// NBitmapImage: the engine's CPU-side picture. The fields mirror a Windows
// BMP file's two headers so that an image goes to and from ".bmp" with few
// conversions; rows are stored bottom row first, each padded to 4 bytes.
//
// Coordinates: x to the right, y downwards from the top of the picture, so
// pixel (x, y) lies in storage row height - 1 - y. A pixel of 3 or 4 bytes is
// handled as a 32-bit colour whose bits 16-23 are stored byte 0, bits 8-15
// byte 1, bits 0-7 byte 2 and bits 24-31 byte 3. BMP, TGA and PNG pixels keep
// the files' blue, green, red, alpha byte order, so they read as 0xAABBGGRR.
//
// Readers: BMP (Load), TGA (LoadTGA), PNG with 8-bit RGB or RGBA samples
// (LoadPNG), RIFF palettes (LoadPalette), headerless 8-bit pictures
// (LoadRaw8) and the small raw format of SaveRaw555. Each path reader reads
// the whole file through the data sources and hands it to the matching
// Parse* function, which checks magic, header fields, dimensions and every
// length against the bytes it was given before it allocates or copies: a
// malformed file is refused with one log line and leaves the image as it
// was. Readers refuse pictures wider or taller than kMaxImageDimension and
// pixel stores above kMaxImageBytes.
//
// Writers: Save (BMP), SavePalette (RIFF palette) and SaveRaw555 write
// "<path>.tmp" and rename it over the old file only once it is complete.

#include <cstddef>
#include <cstdint>

template <typename T> class NUtilVector;

constexpr uint16_t kBMPMagic = 0x4D42;  // "BM"
constexpr uint32_t kBMPFileHeaderSize = 14;
constexpr uint32_t kBMPInfoHeaderSize = 40;
constexpr int kMaxImageDimension = 16384;
constexpr uint64_t kMaxImageBytes = 256u * 1024u * 1024u;

// Why a reader refused its bytes. IMAGE_PALETTE_MISMATCH is no failure: the
// palette file is sound but its entry count differs from the image's.
enum NImageResult {
    IMAGE_OK = 0,
    IMAGE_NOT_FOUND,
    IMAGE_TRUNCATED_HEADER,
    IMAGE_BAD_MAGIC,
    IMAGE_UNSUPPORTED_HEADER,
    IMAGE_UNSUPPORTED_FORMAT,
    IMAGE_BAD_DIMENSIONS,
    IMAGE_TOO_LARGE,
    IMAGE_TRUNCATED_DATA,
    IMAGE_BAD_DATA,
    IMAGE_PALETTE_MISMATCH,
};

// The reason as a short text for the log.
const char* GetImageResultText(NImageResult result);

class NBitmapImage {
public:
    NBitmapImage();
    // A new image of the other's size and depth with its pixels and palette.
    NBitmapImage(const NBitmapImage& other);
    NBitmapImage& operator=(const NBitmapImage&) = delete;
    ~NBitmapImage();

    // Frees the image, then builds an empty one. bits 1 to 7: one byte per
    // pixel with a palette of 2^bits entries, rows as wide as the packed file
    // row in pixels. Any other bits value (callers pass -1): bytesPerPixel
    // bytes (1 to 4), 1-byte images with a 256-entry palette. Pixels and
    // palette start zeroed. False (image left empty) for a size below 1, a
    // depth outside 1..4 or a store that does not fit 32 bits.
    bool Create(int width, int height, int bytesPerPixel, int bits);
    // Frees pixels and palette and zeroes every field.
    void Free();
    // Re-creates this image as a copy of other (pixels and palette).
    bool CopyFrom(const NBitmapImage& other);

    // 0 outside the image; see the top of the file for the byte order.
    // 1-byte pixels go through the palette (index modulo its entry count).
    uint32_t GetPixel(int x, int y) const;
    // Ignored outside the image; 1-byte pixels take the colour's low byte.
    void SetPixel(int x, int y, uint32_t color);
    // Every pixel's GetPixel colour as red, green, blue, alpha bytes, row 0
    // (the top of the picture) first: width x height x 4 bytes into out.
    void CopyToRGBA(uint8_t* out) const;
    // One byte at (x, y) of a 1-byte image; the caller keeps (x, y) inside.
    void SetPixel8(int x, int y, uint8_t value);
    // Every pixel set to fillColor.
    void Clear();

    // Rectangle copies from source to (x, y). Each returns false, copying
    // nothing, when width or height is below 1, the depths differ, the source
    // rectangle is not wholly inside the source, or the target rectangle lies
    // wholly outside this image; otherwise the rectangle is clipped to this
    // image. The clip flag is kept for callers: bad rectangles are refused
    // either way rather than trusted. True also when nothing is left to copy.
    bool Blit(const NBitmapImage& source, int x, int y, int sourceX, int sourceY, int width, int height,
              bool clip);
    // Skips source pixels whose colour equals source.fillColor.
    bool BlitKeyed(const NBitmapImage& source, int x, int y, int sourceX, int sourceY, int width, int height,
                   bool clip);
    // d = d (1 - factor) + s factor on the first three bytes (the plain mean
    // when factor is 0.5 within a small tolerance); keyed; factor in 0..1.
    bool BlitBlend(const NBitmapImage& source, int x, int y, int sourceX, int sourceY, int width, int height,
                   float factor, bool clip);
    // d = (a (s - d) + 256 d) / 256 with a = source byte 3; keyed; 4-byte
    // images only.
    bool BlitAlpha(const NBitmapImage& source, int x, int y, int sourceX, int sourceY, int width, int height,
                   bool clip);
    // Stretches the source rectangle to width x height at (x, y): nearest
    // sample, or bilinear with filter set; target pixels outside are skipped.
    bool BlitScaled(const NBitmapImage& source, int x, int y, int width, int height, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, bool filter, bool clip);
    // Box resampling through GetPixel and SetPixel (so nothing is read or
    // written outside either image): each target pixel takes the first
    // source pixel of its footprint, or with average set the mean of every
    // source pixel in it, per byte.
    void ResampleBox(const NBitmapImage& source, int x, int y, int width, int height, int sourceX, int sourceY,
                     int sourceWidth, int sourceHeight, bool average);

    // File readers through the data sources. False when no source holds the
    // path or the file is malformed (logged); the image is then unchanged.
    bool Load(const char* path);
    bool LoadTGA(const char* path);
    bool LoadPNG(const char* path);
    bool LoadRaw8(const char* path, int width, int height);
    bool LoadRaw555(const char* path);
    // Replaces the palette from a RIFF palette file when the image has a
    // palette of the file's entry count (otherwise it is left as it was).
    // 0 when the file was read, 2 (ENOENT) when no source holds it, 22
    // (EINVAL) when it is malformed.
    int LoadPalette(const char* path);

    // Writers to a plain path. False for an empty image or a file that
    // cannot be written.
    bool Save(const char* path) const;
    bool SaveRaw555(const char* path) const;
    // The image's palette as a RIFF palette file; false without a palette.
    bool SavePalette(const char* path) const;

    // The readers over a whole file held in memory. On IMAGE_OK the image
    // holds the picture; on any other result it is unchanged.
    NImageResult ParseBMP(const uint8_t* bytes, size_t size);
    NImageResult ParseTGA(const uint8_t* bytes, size_t size);
    NImageResult ParsePNG(const uint8_t* bytes, size_t size);
    NImageResult ParseRaw8(const uint8_t* bytes, size_t size, int width, int height);
    NImageResult ParseRaw555(const uint8_t* bytes, size_t size);
    NImageResult ParsePalette(const uint8_t* bytes, size_t size);
    // The bytes Save writes; false for an empty image.
    bool EncodeBMP(NUtilVector<uint8_t>& out) const;
    // The bytes SavePalette writes: RIFF form "PAL ", one "data" chunk of
    // version 0x0300, the entry count and per entry R, G, B and a zero flags
    // byte. False for an image without a palette.
    bool EncodePalette(NUtilVector<uint8_t>& out) const;
    // The bytes SaveRaw555 writes (draws one rand() per row); false for an
    // empty image or one wider or taller than 65535.
    bool EncodeRaw555(NUtilVector<uint8_t>& out) const;

    // Storage offset of pixel (x, y), which the caller keeps inside.
    uint8_t* GetPixelAddress(int x, int y) { return pixels + GetPixelOffset(x, y); }
    const uint8_t* GetPixelAddress(int x, int y) const { return pixels + GetPixelOffset(x, y); }
    size_t GetPixelOffset(int x, int y) const
    {
        return size_t(height - 1 - y) * size_t(stride) + size_t(x) * size_t(bytesPerPixel);
    }
    bool IsEmpty() const { return pixels == nullptr; }

    uint32_t fillColor;

    // The BMP headers as the image would be saved.
    uint16_t magic;
    uint32_t fileSize;
    uint16_t reserved1;
    uint16_t reserved2;
    uint32_t dataOffset;
    uint32_t infoSize;
    int32_t infoWidth;
    int32_t infoHeight;
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t imageSize;
    int32_t xPixelsPerMeter;
    int32_t yPixelsPerMeter;
    uint32_t colorsUsed;
    uint32_t colorsImportant;

    int32_t width;
    int32_t height;
    int32_t bytesPerPixel;
    int32_t stride;             // bytes per stored row, a multiple of 4
    int32_t paletteEntryCount;  // 256, or 2^bits for images of 1 to 7 bits
    uint8_t* palette;           // entries of B, G, R, 0; 1-byte images only
    uint8_t* pixels;            // stride x height bytes, bottom row first

private:
    void Swap(NBitmapImage& other);
    // Shared clipping of the rectangle copies; false when nothing may be
    // copied. On true, the adjusted rectangle may still be empty.
    bool ClipRect(const NBitmapImage& source, int& x, int& y, int& sourceX, int& sourceY, int& width,
                  int& height) const;
};
