#pragma once
// What the room world's tests share: map and side-file bytes built by hand
// field by field, a folder mounted as a data source for files the readers
// open by name, and the log lines a step writes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/entities/Entity.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/foundation/Core.h"
#include "engine/foundation/DefFile.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/shell/BaseGame.h"
#include "engine/foundation/UtilVector.h"
#include "engine/foundation/tests/LogCapture.h"
#include "engine/foundation/tests/TempFolderSupport.h"

namespace worldtest {

// A definition node of a tag, with keys and children.
typedef std::initializer_list<std::pair<const char*, const char*>> Keys;

inline NDefFileNode Node(const char* tag, Keys keys = {}, std::initializer_list<NDefFileNode> children = {})
{
    NDefFileNode node;
    node.name = NHashedString(tag);
    for (const auto& key : keys)
        node.values[NHashedString(key.first)] = NString(key.second);
    for (const NDefFileNode& child : children)
        node.children.push(child);
    return node;
}

// Little-endian bytes, appended field by field.
class Bytes {
public:
    Bytes& U8(uint8_t value)
    {
        data.push_back(value);
        return *this;
    }
    Bytes& S32(int32_t value)
    {
        const uint32_t bits = uint32_t(value);
        for (int shift = 0; shift < 32; shift += 8)
            data.push_back(uint8_t(bits >> shift));
        return *this;
    }
    Bytes& F32(float value)
    {
        int32_t bits = 0;
        memcpy(&bits, &value, sizeof(bits));
        return S32(bits);
    }
    // An int32 length and the text.
    Bytes& Str(const char* text)
    {
        S32(int32_t(strlen(text)));
        data.insert(data.end(), text, text + strlen(text));
        return *this;
    }
    Bytes& Zeros(size_t count)
    {
        data.insert(data.end(), count, 0);
        return *this;
    }
    Bytes& Append(const Bytes& other)
    {
        data.insert(data.end(), other.data.begin(), other.data.end());
        return *this;
    }
    size_t Size() const { return data.size(); }
    const uint8_t* Data() const { return data.data(); }

    std::vector<uint8_t> data;
};

inline std::vector<uint8_t> ToVector(const NUtilVector<uint8_t>& bytes)
{
    return std::vector<uint8_t>(bytes.items, bytes.items + bytes.count);
}

// A core of the test's own in the core slot while it lives, logging when
// asked. Code that reaches for the core would otherwise make a bare one that
// outlives the test and fails the next suite's game start; the logger made
// for this core goes with it.
class LentCore : public NCore {
public:
    explicit LentCore(bool logging = false) : logging(logging) { NCore::SetInstance(this); }
    ~LentCore() override
    {
        NCore::SetInstance(saved);
        NLogger::DestroyInstance();
    }
    bool DoLogging() const override { return logging; }

private:
    NCore* const saved = NCore::PeekInstance();
    const bool logging;
};

// A fresh folder mounted as the last data source while it lives.
class DataFolder {
public:
    DataFolder() : path(qvtest::MakeTempFolder("/tmp/qv-world-XXXXXX") + "/")
    {
        NStreamMgr::GetInstance()->AddFolder(path.c_str());
    }
    ~DataFolder()
    {
        if (NStreamMgr* streams = NStreamMgr::GetInstance())
            streams->RemoveFolder(path.c_str());
        qvtest::RemoveTree(path);
    }

    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        qvtest::WriteBytes(path + name, std::string(bytes.begin(), bytes.end()));
    }

    const std::string path;
};

// Destroys the entities spawned for the region. Their sprites are deleted
// first: nothing deletes the renderables of a spawned entity yet (the game's
// own entity class is to own them), and the leak check would report them.
inline void DestroySpawnedEntities(NBaseGame& game)
{
    NUtilVector<NEntity*>& spawned = game.GetListedEntities();
    for (uint32_t i = 0; i < spawned.count; ++i) {
        NRenderableComponent* renderables =
            spawned[i] != nullptr ? spawned[i]->GetComponent<NRenderableComponent>() : nullptr;
        if (renderables != nullptr)
            renderables->DestroyRenderables();
    }
    game.DestroyListedEntities(false);
}

}  // namespace worldtest
