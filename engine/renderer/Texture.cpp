// Textures, the texture cache, and NRenderer's GL texture operations with the
// DDS loader.

#include "engine/renderer/Texture.h"

#include <GL/glew.h>

#include <cstring>

#include "engine/foundation/Log.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/DDS.h"
#include "engine/renderer/GLObject.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Renderer.h"

namespace {

// The one texture cache. GetInstance creates it and DestroyInstance deletes it and sets this back
// to null.
NTexMgr* gTexMgr = nullptr;

// Case-sensitive byte comparison. A text shorter than the ending returns false before memcmp runs,
// so no byte before the text is read.
bool EndsWith(const char* text, const char* ending) {
    const size_t length = strlen(text);
    const size_t endingLength = strlen(ending);
    return length >= endingLength && memcmp(text + length - endingLength, ending, endingLength) == 0;
}

// Size of one mip level, never below 1. A width of 100 gives 12 at level 3, and 100 >> 7 = 0 is
// raised to 1.
int LevelSize(int size, int level) {
    const int levelSize = size >> level;
    return levelSize > 0 ? levelSize : 1;
}

// Every slot of the run.
class NTextureSlotTable {
public:
    // A slot is created on the first lookup of its key and never removed, so a reference holding
    // its address stays valid for the whole run.
    NTextureSlot& SlotOf(const NHashedString& key) {
        if (!slots.exists(key)) {
            NTextureSlot* slot = new NTextureSlot();
            slot->key = key;
            slots.insert(slot, key);
        }
        return *slots[key];
    }

private:
    // The slots live on the heap, so their addresses do not move when the map itself changes.
    NUtilMap<NTextureSlot*, NHashedString> slots;
};

// Never destroyed: a static object's destructor may still release a
// texture at exit, and a slot must outlive every holder.
NTextureSlotTable& Slots() {
    static NTextureSlotTable* const table = new NTextureSlotTable();
    return *table;
}

}  // namespace

// ---- NTextureRef -------------------------------------------------------------

NTextureRef::NTextureRef(const NHashedString& key) {
    *this = key;
}

NTextureRef& NTextureRef::operator=(const NHashedString& key) {
    // The empty key gets no slot and yields null. Every other key shares one slot with all
    // references to the same key, and the slot is created if needed.
    slot = key != NHashedString() ? &Slots().SlotOf(key) : nullptr;
    return *this;
}

const NHashedString& NTextureRef::GetKey() const {
    static const NHashedString None;
    // A reference with no slot reports the empty key. The function-local static lets the method
    // return a reference.
    return slot != nullptr ? slot->key : None;
}

// ---- NTexture ----------------------------------------------------------------

NTexture::NTexture(const char* newFileName, const NHashedString& newKey, const char* newPaletteFileName)
    : key(newKey), fileName(newFileName), paletteFileName(newPaletteFileName) {
    // A null file name leaves an object with no GL texture and its default size.
    if (newFileName == nullptr)
        return;
    // The ending is compared exactly: "X.BMP" is not a bitmap.
    if (EndsWith(newFileName, ".bmp") || EndsWith(newFileName, ".qtb")) {
        // .bmp and .qtb files both take the bitmap path.
        LoadBitmap(newFileName, newPaletteFileName);
    } else if (EndsWith(newFileName, ".dds")) {
        // The results are copied only when LoadDDS succeeds. On failure the members keep their
        // defaults, and glTexture stays null because LoadDDS clears it first. Any other file
        // ending loads nothing at all.
        int loadedWidth = -1;
        int loadedHeight = -1;
        int loadedLevels = -1;
        bool loadedCube = false;
        // LoadDDS writes the new GL texture straight into glTexture.
        if (NRenderer::GetInstance()->LoadDDS(newFileName, &glTexture, &loadedWidth, &loadedHeight, &loadedLevels,
                                              &loadedCube)) {
            width = loadedWidth;
            height = loadedHeight;
            levelCount = loadedLevels;
            cube = loadedCube;
        }
    }
}

NTexture::NTexture(int newWidth, int newHeight, int format, const NHashedString& newKey, bool mipMapped, bool flag,
                   bool newCube)
    : key(newKey) {
    Create(newWidth, newHeight, format, mipMapped, flag, newCube);
}

// Wraps a GL texture created elsewhere and creates nothing here.
NTexture::NTexture(NGLObjectTexture* newGLTexture, const NHashedString& newKey, NRenderTarget* newRenderTarget)
    : key(newKey), glTexture(newGLTexture), renderTarget(newRenderTarget) {}

NTexture::~NTexture() {
    key = NHashedString();
    // A render target owns its colour texture.
    if (renderTarget == nullptr && glTexture != nullptr) {
        // Without a renderer, only the wrapper object is destroyed, through NGLObjMgr; no
        // glDeleteTextures call is made.
        NRenderer* renderer = NRenderer::PeekInstance();
        if (renderer != nullptr)
            renderer->DeleteTexture(glTexture);
        else
            NGLObjMgr::DestroyObject(glTexture);
    }
    glTexture = nullptr;
}

// The unnamed bool parameter is accepted and ignored.
bool NTexture::Create(int newWidth, int newHeight, int format, bool mipMapped, bool, bool newCube) {
    width = newWidth;
    height = newHeight;
    levelCount = -1;
    cube = newCube;
    if (cube) {
        // The GL back end has no cube textures.
        levelCount = mipMapped ? 0 : 1;
        return false;
    }
    // A mipmapped request passes 0 levels, otherwise 1. CreateTexture2D treats both as one level,
    // but it limits the base and max level only when exactly 1 is passed. Without data, storage is
    // allocated and no pixels are uploaded.
    glTexture = NRenderer::GetInstance()->CreateTexture2D(width, height, format, mipMapped ? 0 : 1, nullptr, 0, 0,
                                                          IsCompressedTextureFormat(format));
    return glTexture != nullptr;
}

void NTexture::LoadBitmap(const char* fileName, const char* paletteFileName) {
    NBitmapImage image;
    image.Load(fileName);  // a file that cannot be read leaves the image empty (and is logged)
    if (paletteFileName != nullptr)
        image.LoadPalette(paletteFileName);
    // An image that could not be read has size 0, which CreateTexture2D refuses. glTexture then
    // stays null and levelCount keeps its value.
    width = image.width;
    height = image.height;
    cube = false;
    NRenderer* renderer = NRenderer::GetInstance();
    // Empty storage at 4 bytes per pixel; the pixels arrive through the lock below.
    glTexture = renderer->CreateTexture2D(width, height, TEXTURE_FORMAT_RGBA, 1, nullptr, 0, 4, false);
    if (glTexture != nullptr) {
        levelCount = 1;
        // The lock reads level 0 into a width × height × 4 RGBA buffer, CopyToRGBA fills it, and
        // the unlock uploads it.
        uint8_t* pixels = static_cast<uint8_t*>(renderer->LockTexture(glTexture, 0));
        if (pixels != nullptr) {
            // Row 0 of the texture is the top of the picture.
            image.CopyToRGBA(pixels);
            renderer->UnlockTexture(glTexture, 0);
        }
    }
    image.Free();
}

void* NTexture::Lock(int level) {
    void* pixels = glTexture != nullptr ? NRenderer::GetInstance()->LockTexture(glTexture, level) : nullptr;
    // A locked texture no longer matches its file, so ReleaseTexture will not park it.
    if (pixels != nullptr)
        rewritten = true;
    return pixels;
}

void NTexture::Unlock(int level) {
    if (glTexture != nullptr)
        NRenderer::GetInstance()->UnlockTexture(glTexture, level);
}

// ---- NTexMgr ---------------------------------------------------------------------

NTexMgr* NTexMgr::GetInstance() {
    // Created on first use, so any caller of GetInstance may create the cache.
    if (gTexMgr == nullptr)
        gTexMgr = new NTexMgr();
    return gTexMgr;
}

NTexMgr* NTexMgr::PeekInstance() {
    return gTexMgr;
}

void NTexMgr::DestroyInstance() {
    delete gTexMgr;
    gTexMgr = nullptr;
}

NTexMgr::~NTexMgr() {
    // Deleting the cache deletes every cached texture and every parked texture.
    ReleaseAll();
}

NTexture* NTexMgr::LoadTexture(const char* fileName, const NHashedString& key, const char* paletteFileName) {
    // A null name creates no entry and no reference.
    if (fileName == nullptr)
        return nullptr;
    // A cached key gets one more reference and the same texture, even when fileName differs: the
    // key alone identifies a texture.
    if (textures.exists(key)) {
        NRefCtdTexture& entry = textures[key];
        ++entry.refCount;
        return entry.texture;
    }
    NRefCtdTexture entry;
    // A parked texture from the same file and palette is taken back without reading the file. A
    // parked texture from other files is deleted instead.
    entry.texture = Unpark(key, fileName, paletteFileName);
    if (entry.texture == nullptr) {
        entry.texture = new NTexture(fileName, key, paletteFileName);
        // Counts only the textures actually built from their files, not those taken back from the
        // parked set.
        ++fileReadCount;
    }
    entry.refCount = 1;
    textures.insert(entry, key);
    // References holding this key now see the texture through their slot.
    Publish(key, entry.texture);
    return entry.texture;
}

NTexture* NTexMgr::CreateTexture(int width, int height, int format, const NHashedString& key, bool mipMapped,
                                 bool flag, bool cube) {
    // An existing key returns its texture whatever size or format is asked for.
    if (textures.exists(key)) {
        NRefCtdTexture& entry = textures[key];
        ++entry.refCount;
        return entry.texture;
    }
    // With no file name, Unpark always deletes a texture parked under this key, so a created
    // texture never reuses it.
    Unpark(key, nullptr, nullptr);
    NRefCtdTexture entry;
    entry.texture = new NTexture(width, height, format, key, mipMapped, flag, cube);
    entry.refCount = 1;
    textures.insert(entry, key);
    Publish(key, entry.texture);
    return entry.texture;
}

void NTexMgr::ReleaseTexture(const NHashedString& key) {
    if (!textures.exists(key))
        return;
    NRefCtdTexture& entry = textures[key];
    --entry.refCount;
    // At zero references the entry leaves the map, and null is published so that references stop
    // seeing the texture.
    if (entry.refCount < 1) {
        NTexture* texture = entry.texture;
        textures.remove(key);
        Publish(key, nullptr);
        // A texture is parked only while a hold is active, and only if it came from a file, has a
        // GL texture, is no render target and was never locked. Example: inside one hold,
        // releasing "a.dds" parks it. Loading the same key and file again before EndHold reuses
        // it, and fileReadCount stays the same.
        const bool keep = holdDepth > 0 && texture != nullptr && texture->glTexture != nullptr &&
                          texture->renderTarget == nullptr && !texture->fileName.IsEmpty() && !texture->rewritten;
        if (keep)
            parked.insert(texture, key);
        else
            delete texture;
    }
}

NTexture* NTexMgr::FindTexture(const NHashedString& key) const {
    return textures.exists(key) ? textures[key].texture : nullptr;
}

void NTexMgr::RegisterRenderTargetTexture(NGLObjectTexture* glTexture, const NHashedString& key,
                                          NRenderTarget* renderTarget) {
    NTexture* wrapper = new NTexture(glTexture, key, renderTarget);
    Unpark(key, nullptr, nullptr);
    // An existing entry has its old texture deleted and replaced. Its reference count stays as it
    // was, so this call adds no reference.
    if (textures.exists(key)) {
        NRefCtdTexture& entry = textures[key];
        delete entry.texture;
        entry.texture = wrapper;
        Publish(key, wrapper);
        return;
    }
    NRefCtdTexture entry;
    entry.texture = wrapper;
    entry.refCount = 1;
    textures.insert(entry, key);
    Publish(key, wrapper);
}

void NTexMgr::ReleaseAll() {
    // Null is published for each key before its texture is deleted, so no slot is left pointing at
    // a deleted texture.
    for (NUtilMapIter<NRefCtdTexture, NHashedString> it(textures); it.isValid(); it.next()) {
        Publish(it.current->key, nullptr);
        delete it.current->value.texture;
    }
    textures.clear();
    DeleteParked();
}

void NTexMgr::BeginHold() {
    // Holds nest: parked textures are kept until the outermost hold ends.
    ++holdDepth;
}

void NTexMgr::EndHold() {
    // An EndHold without a matching BeginHold is logged and ignored, so the depth never goes
    // negative.
    if (holdDepth < 1) {
        NLogger::Log("NTexMgr::EndHold: no hold to end");
        return;
    }
    // Only the end of the outermost hold deletes the parked textures.
    if (--holdDepth == 0)
        DeleteParked();
}

NTexture* NTexMgr::Unpark(const NHashedString& key, const char* fileName, const char* paletteFileName) {
    if (!parked.exists(key))
        return nullptr;
    NTexture* texture = parked[key];
    // The key leaves the parked set in every case. The texture is either returned to the caller or
    // deleted here.
    parked.remove(key);
    // Both the file name and the palette name must match for the parked texture to be reused.
    if (fileName != nullptr && texture->fileName == fileName && texture->paletteFileName == paletteFileName)
        return texture;
    delete texture;
    return nullptr;
}

void NTexMgr::DeleteParked() {
    for (NUtilMapIter<NTexture*, NHashedString> it(parked); it.isValid(); it.next())
        delete it.current->value;
    parked.clear();
}

void NTexMgr::Publish(const NHashedString& key, NTexture* texture) {
    // Creates the slot if no reference has asked for this key yet.
    Slots().SlotOf(key).texture = texture;
}

int NTexMgr::GetRefCount(const NHashedString& key) const {
    return textures.exists(key) ? textures[key].refCount : 0;
}

// ---- NRenderer texture front-ends ------------------------------------------------

NTexture* NRenderer::LoadTexture(const char* fileName, const NHashedString& key, const char* paletteFileName) {
    // These front-ends go through GetInstance, so they create the cache if none exists yet.
    return NTexMgr::GetInstance()->LoadTexture(fileName, key, paletteFileName);
}

NTexture* NRenderer::CreateTexture(int width, int height, int format, const NHashedString& key, bool mipMapped,
                                   bool flag, bool cube) {
    return NTexMgr::GetInstance()->CreateTexture(width, height, format, key, mipMapped, flag, cube);
}

void NRenderer::ReleaseTexture(const NHashedString& key) {
    NTexMgr::GetInstance()->ReleaseTexture(key);
}

// ---- GL textures -------------------------------------------------------------------

uint32_t NRenderer::GetGLInternalFormat(int format) {
    switch (format) {
    case TEXTURE_FORMAT_RGB: return GL_RGB;
    case TEXTURE_FORMAT_RGBA: return GL_RGBA;
    case TEXTURE_FORMAT_RGBA16F: return GL_RGBA16F;
    case TEXTURE_FORMAT_RGBA32F: return GL_RGBA32F;
    case TEXTURE_FORMAT_R16F: return GL_R16F;
    case TEXTURE_FORMAT_DXT1: return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case TEXTURE_FORMAT_DXT3: return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    case TEXTURE_FORMAT_DXT5: return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    // Unknown formats map to all-ones, which CreateTexture2D checks and refuses.
    default: return uint32_t(-1);
    }
}

NGLObjectTexture* NRenderer::CreateTexture2D(int width, int height, int format, int levelCount, const uint8_t* data,
                                             size_t dataSize, int bytesPerUnit, bool compressed) {
    const uint32_t internalFormat = GetGLInternalFormat(format);
    if (internalFormat == uint32_t(-1) || width < 1 || height < 1) {
        NLogger::Log(FormatTempString("CreateTexture2D: %d x %d of format %d refused", width, height, format));
        return nullptr;
    }
    // The compressed unit is a 4×4 block: 8 bytes for DXT1, and 16 for DXT3 and DXT5.
    if (compressed && bytesPerUnit <= 0)
        bytesPerUnit = format == TEXTURE_FORMAT_DXT1 ? 8 : 16;
    // Uncompressed data must have 3 or 4 bytes per pixel. Without data, the byte count is not
    // checked here.
    if (data != nullptr && !compressed && bytesPerUnit != 3 && bytesPerUnit != 4) {
        NLogger::Log(FormatTempString("CreateTexture2D: %d bytes per pixel not supported", bytesPerUnit));
        return nullptr;
    }
    // A level count of 0 or 1 means one level. A request for more levels than the full chain holds
    // is cut to the chain length.
    int levels = levelCount > 1 ? levelCount : 1;
    const int fullChain = GetFullMipChainLength(width, height);
    if (levels > fullChain)
        levels = fullChain;
    if (data != nullptr) {
        // Every level the loop below reads must lie inside dataSize. The sum is kept in 64 bits so
        // that large level sizes cannot wrap around.
        uint64_t needed = 0;
        for (int level = 0; level < levels; ++level)
            needed += GetDDSLevelSize(width, height, level, bytesPerUnit, compressed);
        if (needed > dataSize) {
            NLogger::Log(FormatTempString("CreateTexture2D: %llu bytes of levels, %llu given",
                                          (unsigned long long)needed, (unsigned long long)dataSize));
            return nullptr;
        }
    }

    // Unit 0 is made active so the bind below changes only unit 0. That binding is set back to 0
    // at the end.
    glActiveTexture(GL_TEXTURE0);
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Only a request for exactly one level limits GL to level 0.
    if (levelCount == 1) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    // 3-byte rows are not 4-byte aligned.
    GLint previousAlignment = 4;
    // The previous alignment is saved and restored afterwards, so later uploads keep their own
    // setting.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The source bytes are in blue-green-red order, with 3 or 4 bytes per pixel.
    const GLenum pixelFormat = bytesPerUnit == 3 ? GL_BGR : GL_BGRA;
    size_t offset = 0;
    for (int level = 0; level < levels; ++level) {
        const int levelWidth = LevelSize(width, level);
        const int levelHeight = LevelSize(height, level);
        const size_t size = size_t(GetDDSLevelSize(width, height, level, bytesPerUnit, compressed));
        // With no data, each level's storage is allocated but left unfilled.
        const uint8_t* levelData = data != nullptr ? data + offset : nullptr;
        if (compressed)
            glCompressedTexImage2D(GL_TEXTURE_2D, level, internalFormat, levelWidth, levelHeight, 0, GLsizei(size),
                                   levelData);
        else
            glTexImage2D(GL_TEXTURE_2D, level, GLint(internalFormat), levelWidth, levelHeight, 0, pixelFormat,
                         GL_UNSIGNED_BYTE, levelData);
        // The levels are read back to back: each level starts where the previous one ended.
        offset += size;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    glBindTexture(GL_TEXTURE_2D, 0);

    NGLObjectTexture* texture = NGLObjMgr::CreateObject<NGLObjectTexture>(id);
    texture->width = width;
    texture->height = height;
    texture->internalFormat = internalFormat;
    texture->pixelType = GL_UNSIGNED_BYTE;
    // Sized for level 0 at 4 bytes per pixel, for example 64 × 32 × 4 = 8192 bytes. Smaller levels
    // fit in the same buffer.
    texture->lockBufferSize = uint32_t(width) * uint32_t(height) * 4;
    return texture;
}

void NRenderer::DeleteTexture(NGLObjectTexture* texture) {
    if (texture == nullptr)
        return;
    // With no GL context, only the wrapper and the lock buffer are freed; the GL name is not
    // deleted.
    if (context != nullptr)
        glDeleteTextures(1, &texture->id);
    delete[] texture->lockBuffer;
    texture->lockBuffer = nullptr;
    NGLObjMgr::DestroyObject(texture);
}

void* NRenderer::LockTexture(NGLObjectTexture* texture, int level) {
    // Only one lock at a time: a second lock before the unlock returns null. The level must be
    // between 0 and 31.
    if (texture == nullptr || texture->lockBuffer != nullptr || level < 0 || level > 31)
        return nullptr;
    texture->lockBuffer = new uint8_t[texture->lockBufferSize];
    glBindTexture(GL_TEXTURE_2D, texture->id);
    // Read as RGBA whatever the storage, so that Unlock hands back what it got
    // (and a level never outgrows the level-0 sized buffer).
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texture->lockBuffer);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture->lockBuffer;
}

void NRenderer::UnlockTexture(NGLObjectTexture* texture, int level) {
    // An unlock without a lock does nothing.
    if (texture == nullptr || texture->lockBuffer == nullptr)
        return;
    glBindTexture(GL_TEXTURE_2D, texture->id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The level is specified again from the RGBA bytes, using the stored internal format and the
    // level's own size.
    glTexImage2D(GL_TEXTURE_2D, level, GLint(texture->internalFormat), LevelSize(texture->width, level),
                 LevelSize(texture->height, level), 0, GL_RGBA, texture->pixelType, texture->lockBuffer);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Freeing the buffer and setting it to null is what allows the next lock.
    delete[] texture->lockBuffer;
    texture->lockBuffer = nullptr;
}

bool NRenderer::LoadDDS(const char* fileName, NGLObjectTexture** outTexture, int* outWidth, int* outHeight,
                        int* outLevelCount, bool* outCube) {
    // The out texture is cleared first, so every failure leaves it null.
    if (outTexture != nullptr)
        *outTexture = nullptr;
    char* buffer = nullptr;
    int size = -1;
    if (fileName == nullptr ||
        !NStreamMgr::GetInstance()->ReadFile(fileName, &buffer, &size, NStreamMgr::LOOKUP_SOURCES, false) ||
        buffer == nullptr || size < 0) {
        NLogger::Log(FormatTempString("LoadDDS: \"%s\" not found", fileName != nullptr ? fileName : "(null)"));
        // The file buffer is deleted on every failure path as well as after the upload.
        delete[] buffer;
        return false;
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(buffer);
    NDDSInfo info;
    const NDDSResult result = ParseDDSHeader(bytes, size_t(size), info);
    if (result != DDS_OK) {
        NLogger::Log(FormatTempString("LoadDDS: \"%s\": %s", fileName, GetDDSResultText(result)));
        delete[] buffer;
        return false;
    }
    // Compressed DDS data needs S3TC support from the GL.
    if (info.compressed && !hasS3TC) {
        NLogger::Log(FormatTempString("LoadDDS: \"%s\": this GL has no S3TC textures", fileName));
        delete[] buffer;
        return false;
    }
    // The bytes after the header are passed with their count, so CreateTexture2D can refuse a file
    // too short for its levels.
    NGLObjectTexture* texture = CreateTexture2D(info.width, info.height, info.format, info.levelCount,
                                                bytes + info.dataOffset, size_t(size) - info.dataOffset,
                                                info.bytesPerUnit, info.compressed);
    delete[] buffer;
    if (texture == nullptr)
        return false;
    // The out values are written only on success.
    if (outTexture != nullptr)
        *outTexture = texture;
    if (outWidth != nullptr)
        *outWidth = info.width;
    if (outHeight != nullptr)
        *outHeight = info.height;
    if (outLevelCount != nullptr)
        *outLevelCount = info.levelCount;
    if (outCube != nullptr)
        *outCube = info.cube;
    return true;
}
