#pragma once
// The engine's view of the application that runs it: virtual questions (folder
// names, the publisher, text encoding, logging) that the foundation asks without
// knowing the game. The game object derives from NCore and takes the core slot
// for the whole run; a bare NCore answers the defaults when the foundation runs
// alone (tools, tests).
//
// Also the version comparisons of the engine's binary formats.

#include <cstdint>

class NCore {
public:
    // Told when an object takes the core slot (true) or leaves it (false). A
    // function fixed when the object is made, not a virtual: the game object's
    // table of virtuals is a fixed interface. The game object installs every
    // host it answers in it, and withdraws them.
    using SlotHook = void (*)(NCore* core, bool entering);

    NCore() = default;
    virtual ~NCore();

    // Sub-folders of the per-user data folder; each ends with '/'.
    virtual const char* GetConfigFolderName() const;
    virtual const char* GetLocalizationFolderName() const;
    virtual const char* GetContentDumpFolderName() const;
    virtual const char* GetLogsFolderName() const;
    virtual const char* GetModsFolderName() const;
    virtual const char* GetScreenshotFolderName() const;
    // The application folder inside the publisher's folder.
    virtual const char* GetLocalAppDataPathName() const;
    virtual const char* GetPublisherName() const;
    virtual const char* GetAppDataBaseFolderName() const;
    virtual bool SupportsRift() const;
    virtual bool IsUTF8() const;
    virtual bool IsCommandLineTool() const;
    virtual void TouchLibs();
    virtual void DebuggerHook();
    virtual bool DoLogging() const;
    virtual void SetDoLogging(bool doLogging);
    virtual bool PopulateUnhandledExceptionString(char* buffer, unsigned long bufferSize);
    virtual void OnQuit();

    // The object in the core slot. An empty slot gets a bare NCore, unless the
    // quit flag is set: then the answer is null and nothing is created.
    static NCore* GetInstance();

    // The core slot itself, for the game object's accessors and the program's
    // entry (which stores the game object, and empties the slot after the run).
    static NCore* PeekInstance();
    // Puts core in the slot. The object leaving is told first, then the one
    // taking it, through their slot hooks.
    static void SetInstance(NCore* core);
    // The game object's accessors put a new game object in the slot this way:
    // the bare core GetInstance made for the empty slot is deleted, any other
    // core only replaced (it stays its maker's to delete).
    static void TakeSlot(NCore* core);

    // Whether this object was made with that slot hook (by the class that
    // passes it, or one derived from it).
    bool EntersSlotWith(SlotHook hook) const { return slotHook == hook; }

    // The engine's process-wide quit flag: set by the game object's exit, cleared
    // by the game object's constructor.
    static bool IsQuitting();
    static void SetQuitting(bool quitting);

protected:
    explicit NCore(SlotHook hook) : slotHook(hook) {}
    // Takes this object out of the slot when it holds it, its hook told. A
    // destructor calls it first, while all of the object is alive.
    void LeaveCoreSlot();

private:
    NCore(const NCore&) = delete;
    NCore& operator=(const NCore&) = delete;

    const SlotHook slotHook = nullptr;
    // Made by GetInstance for the empty slot.
    bool slotsOwn = false;
};

// True when version (major, minor) is at least (atLeastMajor, atLeastMinor).
bool VersionAtLeast(int32_t major, int32_t minor, int32_t atLeastMajor, int32_t atLeastMinor);

// The 8-byte tag that opens the engine's binary formats. The magic is the tag's
// first four bytes read as a little-endian 32-bit word (see MakeMagic).
struct NFileVersionTag {
    uint32_t magic;
    int16_t version;
    int16_t subVersion;

    NFileVersionTag() : magic(0), version(0), subVersion(0) {}
    NFileVersionTag(uint32_t magicValue, int16_t versionValue, int16_t subVersionValue)
        : magic(magicValue), version(versionValue), subVersion(subVersionValue) {}

    // The magic word of four characters as they stand in the file, e.g. MakeMagic(".ydd").
    static constexpr uint32_t MakeMagic(const char (&text)[5]) {
        return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 |
               uint32_t(uint8_t(text[2])) << 16 | uint32_t(uint8_t(text[3])) << 24;
    }

    bool MagicIs(uint32_t otherMagic) const { return magic == otherMagic; }
    bool IsAtLeast(int16_t otherVersion, int16_t otherSubVersion) const;
    bool IsAtMost(int16_t otherVersion, int16_t otherSubVersion) const;
    bool Equals(int16_t otherVersion, int16_t otherSubVersion) const;
    bool IsWithin(int16_t lowVersion, int16_t lowSubVersion, int16_t highVersion, int16_t highSubVersion) const;
};

static_assert(sizeof(NFileVersionTag) == 8, "the tag is the 8 bytes of a file header");
