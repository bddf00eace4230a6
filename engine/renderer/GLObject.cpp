// The registry of GL object wrappers.

#include "engine/renderer/GLObject.h"

// Null until the first Register call creates it, and null again after DestroyInstance, so every
// other method checks it first.
NUtilVector<NGLObject*>* NGLObjMgr::objects = nullptr;

void NGLObjMgr::Register(NGLObject* object) {
    if (objects == nullptr)
        objects = new NUtilVector<NGLObject*>();
    objects->push(object);
}

void NGLObjMgr::DestroyObject(NGLObject* object) {
    if (objects != nullptr)
        objects->eraseElement(object);
    // Deletes the wrapper even when the list is already gone; the GL object it names is left to
    // NRenderer.
    delete object;
}

void NGLObjMgr::DestroyInstance() {
    delete objects;
    objects = nullptr;
}

int NGLObjMgr::GetObjectCount() {
    return objects != nullptr ? int(objects->count) : 0;
}

bool NGLObjMgr::IsRegistered(const NGLObject* object) {
    if (objects == nullptr || object == nullptr)
        return false;
    // A linear scan comparing pointers.
    for (uint32_t i = 0; i < objects->count; ++i) {
        if ((*objects)[i] == object)
            return true;
    }
    return false;
}
