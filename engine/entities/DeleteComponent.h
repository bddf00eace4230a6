#pragma once
// How an entity asks to be removed from the world. Marking it hides it at
// once; the game object destroys marked entities of its list at the end of
// the next fixed step, saving the entity first so that the kind of deletion
// ("Dead", "HalfDead") is remembered. Entities can also watch each other's
// deletion through a notify callback.

#include <cstdint>

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/UtilVector.h"

class NEntity;

typedef void (*NDeleteNotifyCallback)(NEntity* watcher, NEntity* deleted);

class NDeleteComponent : public NSerialComponent {
    DECLARE_RTTI(NDeleteComponent, NSerialComponent)
public:
    enum DeleteState : int32_t {
        DELETE_NONE = 0,
        DELETE_DELETE = 1,
        DELETE_HALFDEAD = 2,
        DELETE_DEAD = 3,
    };

    NDeleteComponent();
    // Unlinks from every watcher and watched entity still linked.
    ~NDeleteComponent() override;

    // The key "Dead" set to "true" (any case) marks the entity dead.
    void ReadDef(const NDefFileNode& node) override;
    // "Delete"
    NHashedString GetSerialDataTag() const override;
    // State 2 writes "HalfDead" and the replacement node, state 3 "Dead";
    // states 0 and 1 write nothing.
    void Serialize(NDefFileNode& node) override;
    virtual void SetDeleteNotifyCallback(NDeleteNotifyCallback callback);
    virtual NDeleteNotifyCallback GetDeleteNotifyCallback() const;

    // Kind 0 does nothing; otherwise the state becomes kind (kind 2 also keeps
    // a copy of replacement) and the entity's renderables are hidden.
    void Delete(int kind, const NDefFileNode& replacement);
    int32_t GetDeleteState() const { return deleteState; }
    // Delete components of any entity that are marked and not yet deleted:
    // while there are none, no entity waits to be destroyed, and the fixed
    // step need not look for one.
    static uint32_t GetMarkedCount() { return markedCount; }

    // Tells every watcher that this entity goes, then unlinks both ways.
    void NotifyDeleted();
    // Links only a watcher whose delete component has a notify callback.
    void AddDeleteWatcher(NEntity* watcher);
    void RemoveDeleteWatcher(NEntity* watcher);

private:
    NUtilVector<NEntity*> notifyList;   // entities told when this one goes
    NUtilVector<NEntity*> watchedList;  // entities whose notify lists hold this one
    NDeleteNotifyCallback notifyCallback;
    int32_t deleteState;
    static uint32_t markedCount;
    NDefFileNode replacementNode;
};
