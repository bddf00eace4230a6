#pragma once
// Textures and the texture cache.
//
// NTexMgr keeps every texture of the program in one map from key to a
// reference-counted NTexture. Materials load textures by file name and key
// and release them by key; a texture shader parameter names its texture by
// key, resolved once to the key's slot (NTextureRef). A texture comes from a
// ".bmp"/".qtb" bitmap (with an optional ".pal" palette), from a ".dds" file,
// is created empty, or wraps the colour texture of a render target
// (registered under the target's name, so later passes can sample what
// earlier ones drew).
//
// A texture whose file has another ending, whose file could not be read, or
// which is a cube map has no GL texture: binding it binds nothing, locking it
// gives null, and deleting it frees nothing.
//
// A hold spans a change of the world's picture (a region's entities going and
// the next region's coming): a texture read from a file whose last reference
// goes while it lasts is parked instead of deleted, so that the next holder
// of the same key and file takes it back without reading and uploading the
// file again. What is still parked when the hold ends is deleted.

#include <cstdint>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilMap.h"

class NGLObjectTexture;
class NRenderTarget;

// Texture format codes; codes above 0xFFF are compressed (S3TC).
enum NTextureFormat : int {
    TEXTURE_FORMAT_RGB = 1,
    TEXTURE_FORMAT_RGBA = 2,
    TEXTURE_FORMAT_RGBA16F = 3,
    TEXTURE_FORMAT_RGBA32F = 4,
    TEXTURE_FORMAT_R16F = 5,
    TEXTURE_FORMAT_DXT1 = 0x1001,
    TEXTURE_FORMAT_DXT3 = 0x1002,
    TEXTURE_FORMAT_DXT5 = 0x1003,
};
inline bool IsCompressedTextureFormat(int format) { return format > 0xFFF; }

class NTexture {
public:
    // Loads the file (the loader chosen by the last four characters, exactly).
    NTexture(const char* fileName, const NHashedString& key, const char* paletteFileName);
    // An empty texture (NTexture::Create).
    NTexture(int width, int height, int format, const NHashedString& key, bool mipMapped, bool flag, bool cube);
    // Wraps a render target's colour texture, which the target keeps owning.
    NTexture(NGLObjectTexture* glTexture, const NHashedString& key, NRenderTarget* renderTarget);
    // Releases the GL texture unless a render target owns it.
    virtual ~NTexture();

    // An empty texture; the flag is not used, and a cube gets no GL texture.
    bool Create(int width, int height, int format, bool mipMapped, bool flag, bool cube);

    // Pixels of a level as 4 bytes each (red, green, blue, alpha), to be
    // rewritten and handed back by Unlock; null without a GL texture.
    void* Lock(int level);
    void Unlock(int level);

    NHashedString key;
    NGLObjectTexture* glTexture = nullptr;
    NRenderTarget* renderTarget = nullptr;
    bool cube = false;
    int width = -1;
    int height = -1;
    int levelCount = -1;
    // What a file texture was read from; empty for created and wrapped ones.
    NString fileName;
    NString paletteFileName;
    // Locked at least once: its pixels may no longer be the file's.
    bool rewritten = false;

private:
    NTexture(const NTexture&) = delete;
    NTexture& operator=(const NTexture&) = delete;

    void LoadBitmap(const char* fileName, const char* paletteFileName);
};

// A key's place in the cache: the texture cached under the key now, null
// while there is none. Slots are made on first use and kept for the whole
// run, through any number of caches, so a holder never dangles; the cache
// fills and empties them as textures are cached and go.
struct NTextureSlot {
    NHashedString key;
    NTexture* texture = nullptr;
};

// A texture named by key, resolved once to the key's slot: a bind reads the
// slot, with no search of the cache, and sees the texture that is cached under
// the key at that moment (none after a release, the new one after a reload).
// The empty key resolves to no slot and never names a texture.
class NTextureRef {
public:
    NTextureRef() = default;
    explicit NTextureRef(const NHashedString& key);
    NTextureRef& operator=(const NHashedString& key);

    const NHashedString& GetKey() const;
    // Where the key is wanted (loading and releasing by key).
    operator const NHashedString&() const { return GetKey(); }
    NTexture* GetTexture() const { return slot != nullptr ? slot->texture : nullptr; }

private:
    const NTextureSlot* slot = nullptr;
};

class NTexMgr {
public:
    struct NRefCtdTexture {
        NTexture* texture = nullptr;  // owned
        int refCount = 0;
    };

    static NTexMgr* GetInstance();
    // The cache or null; creates nothing.
    static NTexMgr* PeekInstance();
    // Deletes every cached texture and the cache.
    static void DestroyInstance();

    // Null file name: null. A cached key: one more reference, the cached
    // texture (file names are not compared). Otherwise the texture is loaded
    // and cached with one reference.
    NTexture* LoadTexture(const char* fileName, const NHashedString& key, const char* paletteFileName);
    NTexture* CreateTexture(int width, int height, int format, const NHashedString& key, bool mipMapped, bool flag,
                            bool cube);
    // One reference less; the texture is deleted when none is left.
    void ReleaseTexture(const NHashedString& key);
    // The cached texture or null; the count is unchanged.
    NTexture* FindTexture(const NHashedString& key) const;
    // Caches a texture wrapping a render target's colour texture. A cached key
    // keeps its count and gets the new wrapper in place of its texture.
    void RegisterRenderTargetTexture(NGLObjectTexture* glTexture, const NHashedString& key,
                                     NRenderTarget* renderTarget);
    void ReleaseAll();

    // References held on a key, 0 when it is not cached.
    int GetRefCount(const NHashedString& key) const;
    int GetTextureCount() const { return int(textures.count); }

    // Holds nest; the end of the outermost one deletes every parked texture.
    // A parked texture is out of the cache (FindTexture and GetRefCount do not
    // see it); LoadTexture of its key with the same file and palette names
    // takes it back with one reference. Only textures read from a file into a
    // GL texture and never locked are parked.
    void BeginHold();
    void EndHold();
    bool IsHeld() const { return holdDepth > 0; }
    int GetParkedCount() const { return int(parked.count); }
    // Textures read from their files since the cache was made.
    int GetFileReadCount() const { return fileReadCount; }

    NUtilMap<NRefCtdTexture, NHashedString> textures;

private:
    NTexMgr() = default;
    ~NTexMgr();
    NTexMgr(const NTexMgr&) = delete;
    NTexMgr& operator=(const NTexMgr&) = delete;

    // The parked texture of the key, taken out of the park when it was read
    // from exactly these files; any other parked texture of the key is
    // deleted, since the key is about to name something else.
    NTexture* Unpark(const NHashedString& key, const char* fileName, const char* paletteFileName);
    void DeleteParked();
    // The key's slot now names texture (null: none).
    static void Publish(const NHashedString& key, NTexture* texture);

    NUtilMap<NTexture*, NHashedString> parked;
    int holdDepth = 0;
    int fileReadCount = 0;
};
