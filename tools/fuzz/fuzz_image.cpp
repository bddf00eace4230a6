// libFuzzer target for the bitmap image readers: BMP, TGA, PNG (through
// zlib's inflate), RIFF palettes and the two raw formats, all fed the same
// bytes.
// Besides not crashing: every picture read must have sane sizes, and a BMP
// that reads must save and read back to the same pixels and the same bytes.
// Seed it with engine/renderer/tests/fixtures/images/.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/foundation/UtilVector.h"
#include "engine/renderer/Image.h"

namespace {

void CheckPicture(const NBitmapImage& image)
{
    if (image.IsEmpty() || image.width < 1 || image.height < 1 || image.width > kMaxImageDimension
        || image.height > kMaxImageDimension || image.stride < image.width * image.bytesPerPixel
        || image.stride % 4 != 0)
        __builtin_trap();
    // Corners and centre read from the store's first and last rows.
    volatile uint32_t sink = image.GetPixel(0, 0) ^ image.GetPixel(image.width - 1, image.height - 1)
                             ^ image.GetPixel(image.width / 2, image.height / 2);
    (void)sink;
}

bool SameBytes(const NUtilVector<uint8_t>& a, const NUtilVector<uint8_t>& b)
{
    return a.count == b.count && (a.count == 0 || memcmp(a.items, b.items, a.count) == 0);
}

// Saves and reads back twice. Pixels survive every pass; the bytes are
// stable from the first save on, except that a picture of fewer than 8 bits
// comes back as an 8-bit one with a full palette, stable from the second.
void CheckBMPRoundTrip(const NBitmapImage& image)
{
    NUtilVector<uint8_t> first;
    NUtilVector<uint8_t> second;
    NUtilVector<uint8_t> third;
    NBitmapImage again;
    NBitmapImage thrice;
    if (!image.EncodeBMP(first) || again.ParseBMP(first.items, first.count) != IMAGE_OK)
        __builtin_trap();
    if (!again.EncodeBMP(second) || thrice.ParseBMP(second.items, second.count) != IMAGE_OK || !thrice.EncodeBMP(third))
        __builtin_trap();
    if (again.width != image.width || again.height != image.height || again.bytesPerPixel != image.bytesPerPixel)
        __builtin_trap();
    for (int y = 0; y < image.height; ++y)
    {
        for (int x = 0; x < image.width; ++x)
        {
            if (again.GetPixel(x, y) != image.GetPixel(x, y) || thrice.GetPixel(x, y) != image.GetPixel(x, y))
                __builtin_trap();
        }
    }
    const bool packed = image.bytesPerPixel == 1 && image.paletteEntryCount < 256;
    if (!SameBytes(second, third) || (!packed && !SameBytes(first, second)))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NBitmapImage bmp;
    if (bmp.ParseBMP(data, size) == IMAGE_OK)
    {
        CheckPicture(bmp);
        CheckBMPRoundTrip(bmp);
    }

    NBitmapImage tga;
    if (tga.ParseTGA(data, size) == IMAGE_OK)
        CheckPicture(tga);

    NBitmapImage png;
    if (png.ParsePNG(data, size) == IMAGE_OK)
        CheckPicture(png);

    NBitmapImage raw555;
    if (raw555.ParseRaw555(data, size) == IMAGE_OK)
        CheckPicture(raw555);

    if (size >= 2)
    {
        NBitmapImage raw8;
        if (raw8.ParseRaw8(data + 2, size - 2, 1 + data[0] % 64, 1 + data[1] % 64) == IMAGE_OK)
            CheckPicture(raw8);
    }

    // Palettes onto images of both palette lengths.
    NBitmapImage indexed;
    NBitmapImage packed;
    if (indexed.Create(1, 1, 1, -1) && packed.Create(1, 1, 0, 4))
    {
        indexed.ParsePalette(data, size);
        packed.ParsePalette(data, size);
    }
    return 0;
}
