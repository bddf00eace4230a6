#pragma once
// Wrappers of the GL objects the engine creates, and their registry.
//
// Every wrapper is made by NGLObjMgr::CreateObject<Kind> (usually inside the
// NRenderer operation that creates the GL object) and registered until
// NGLObjMgr::DestroyObject, which the matching NRenderer release operation
// calls after deleting the GL object. A wrapper's destructor frees only its
// own members, never the GL object: GL calls need the context and belong to
// NRenderer. The registry's count is therefore the number of live GL objects
// (plus the id-less kinds), which tests use to see that a reset or a release
// gave everything back.

#include <cstdint>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/IniFile.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilMap.h"
#include "engine/foundation/UtilVector.h"
#include "engine/renderer/VertexStream.h"

class NRenderTarget;

class NGLObject {
public:
    explicit NGLObject(uint32_t glId = 0) : id(glId) {}
    virtual ~NGLObject() {}

    uint32_t id;  // the GL object's name (0 for kinds without a GL object)
};

// A 2-D texture.
class NGLObjectTexture : public NGLObject {
public:
    using NGLObject::NGLObject;

    int width = 0;             // level 0
    int height = 0;
    uint32_t internalFormat = 0;
    uint32_t pixelType = 0;    // always GL_UNSIGNED_BYTE
    uint8_t* lockBuffer = nullptr;  // null while not locked
    uint32_t lockBufferSize = 0;    // width x height x 4 bytes
};

// A sampler slot of a technique pass: no GL object of its own.
class NGLObjectSampler : public NGLObject {
public:
    using NGLObject::NGLObject;

    int textureUnit = -1;      // -1 until assigned
    NHashedString name;        // the uniform's name, also its sampler-state section
};

// A uniform of a linked program, as the program reports it.
class NGLObjectShaderParamHandle : public NGLObject {
public:
    using NGLObject::NGLObject;

    int location = -1;
    NGLObjectSampler* sampler = nullptr;  // texture uniforms of the Uniforms section only
    int activeIndex = 0;
    int arraySize = 0;
    uint32_t glType = 0;
};

class NGLObjectIndexBuffer : public NGLObject {
public:
    using NGLObject::NGLObject;

    bool dynamic = false;
};

// Copy of a stream set's descriptors; id 0.
class NGLObjectVertexDeclaration : public NGLObject {
public:
    using NGLObject::NGLObject;

    NUtilVector<NVertStr> elements;
};

class NGLObjectVertexBuffer : public NGLObject {
public:
    using NGLObject::NGLObject;

    bool dynamic = false;
};

// The depth-stencil renderbuffer of a render target.
class NGLObjectRenderBuffer : public NGLObject {
public:
    using NGLObject::NGLObject;
};

// The framebuffer object of a render target.
class NGLObjectRenderTarget : public NGLObject {
public:
    using NGLObject::NGLObject;
};

class NGLObjectTechniquePass;

class NGLObjectTechnique : public NGLObject {
public:
    using NGLObject::NGLObject;

    NString name;
    // Registered objects of their own: released by the effect loader.
    NUtilVector<NGLObjectTechniquePass*> passes;
};

// One linked program with its settings and the tables read from them.
class NGLObjectTechniquePass : public NGLObject {
public:
    using NGLObject::NGLObject;

    uint32_t program = 0;
    uint32_t vertexShader = 0;
    uint32_t fragmentShader = 0;
    // By the uniform name exactly as the program reports it.
    NUtilMap<NGLObjectShaderParamHandle*, NHashedString> paramHandles;
    NString name;
    NINIFile settings;
    // Attribute name (case-sensitive id) by semantic: the vertex stream binding
    // enables only the streams whose semantic is named here.
    NUtilMap<NHashedString, StreamUsage> attributes;
    NUtilMap<NHashedString, NHashedString> renderStates;
    NUtilMap<NUtilMap<NHashedString, NHashedString>, NHashedString> samplerStates;

    // Fill the three tables from settings; done by the effect loader.
    void ReadAttributes();
    void ReadRenderStates();
    void ReadSamplerStates();
};

// A loaded effect: its techniques in document order.
class NGLObjectShader : public NGLObject {
public:
    using NGLObject::NGLObject;

    NUtilVector<NGLObjectTechnique*> techniques;
};

// The registry of live wrappers: one process-wide list, made on first use.
class NGLObjMgr {
public:
    template <typename Kind>
    static Kind* CreateObject(uint32_t glId)
    {
        Kind* object = new Kind(glId);
        Register(object);
        return object;
    }

    // Removes the wrapper from the list and deletes it; a null wrapper is
    // only removed (nothing happens).
    static void DestroyObject(NGLObject* object);
    // Frees the list itself; wrappers still listed are not deleted.
    static void DestroyInstance();

    static int GetObjectCount();
    static bool IsRegistered(const NGLObject* object);

private:
    static void Register(NGLObject* object);
    static NUtilVector<NGLObject*>* objects;
};
