#pragma once
// The engine's object model. NRTTIBase is the root of every object that must
// be named at run time (entities, components, collision primitives and the
// game's classes on them). It gives each object:
//   - a class name as a hashed name, with IsA and Cast<T> in place of the
//     language's own run-time type information;
//   - a handle (see Handle.h), registered from the end of the root constructor
//     to the start of the root destructor.
//
// A class joins the tree with one line at the top of its body:
//
//     class NSpatialComponent : public NDefinedComponent {
//         DECLARE_RTTI(NSpatialComponent, NDefinedComponent)
//     public:
//         ...
//
// The base named there is the one on the NRTTIBase line; a class with more
// bases (a tickable part, for instance) names only that one. Class names are
// interned without case, so IsA("nspatialcomponent") holds as well.

#include "engine/foundation/Handle.h"
#include "engine/foundation/HashedString.h"

// Declares StaticGetClassName, StaticIsA and the two virtual overrides. The
// name lives in a function-local static named after the class with the suffix
// String (NComponentString ...), built on first use. Leaves access public.
#define DECLARE_RTTI(ClassName, BaseName)                                         \
public:                                                                           \
    static NHashedString StaticGetClassName()                                     \
    {                                                                             \
        static const NHashedString ClassName##String(#ClassName);                 \
        return ClassName##String;                                                 \
    }                                                                             \
    static bool StaticIsA(const NHashedString& name)                              \
    {                                                                             \
        return name == StaticGetClassName() || BaseName::StaticIsA(name);         \
    }                                                                             \
    NHashedString GetClassName() const override { return StaticGetClassName(); }  \
    bool IsA(const NHashedString& name) const override { return StaticIsA(name); }

class NRTTIBase {
public:
    // Registers the object with the handle table.
    NRTTIBase();
    // Unregisters the object's handle.
    virtual ~NRTTIBase();

    // A copy would share the original's handle and unregister it when it dies.
    NRTTIBase(const NRTTIBase&) = delete;
    NRTTIBase& operator=(const NRTTIBase&) = delete;

    virtual NHashedString GetClassName() const { return StaticGetClassName(); }
    // True for the object's own class and every class above it.
    virtual bool IsA(const NHashedString& name) const { return StaticIsA(name); }

    static NHashedString StaticGetClassName()
    {
        static const NHashedString NRTTIBaseString("NRTTIBase");
        return NRTTIBaseString;
    }
    static bool StaticIsA(const NHashedString& name) { return name == StaticGetClassName(); }

    const NHandle& GetHandle() const { return handle; }

private:
    NHandle handle;
};

// The object as a T when it is one (its IsA accepts T's class name), else null.
template <typename T>
T* Cast(NRTTIBase* object)
{
    if (object == nullptr || !object->IsA(T::StaticGetClassName()))
        return nullptr;
    return static_cast<T*>(object);
}

template <typename T>
const T* Cast(const NRTTIBase* object)
{
    if (object == nullptr || !object->IsA(T::StaticGetClassName()))
        return nullptr;
    return static_cast<const T*>(object);
}
