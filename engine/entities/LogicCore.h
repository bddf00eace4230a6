#pragma once
// The engine's small decision language. Definitions hold no code: doors,
// pickups, checkpoints and dialogue choices carry short condition texts and
// action lines, judged and run here on behalf of two handles, self (whose
// script runs) and other (the second party: the toucher, the frobber; null
// when there is none). A handle may name an entity or one of its
// components; FindComponent goes from either to the component wanted.
//
// Conditions:
//   three words      a comparison: literal, one of == != < <= > >=, literal
//                    ("&lt;" and "&gt;" stand for < and >)
//   anything else    its first word: "speedrunbest", "israndomizermode" ask
//                    the game; "hassteam" and every other word are false
// Literals: a quoted text; a number (with a point it is a Float, else an
// Int); True or False; otherwise a datum name, looked up on self, then on
// other, then on the player.
//
// Query nodes: a "Text" condition, else a "Condition" tree of one
// "Expression" (its "Text") or a "Combination" with "Logic" AND or OR over
// "Expression" children, each itself a query node, nesting to any depth.
//
// Static operations only; main thread only.

#include <type_traits>

#include "engine/entities/Entity.h"
#include "engine/entities/GenericData.h"
#include "engine/foundation/DefFile.h"
#include "engine/foundation/Handle.h"

// Objects that act for a component without being one (a collision
// primitive acts for the spatial component that moves it) are resolved by a
// hook the module that makes them installs: it answers the object acted
// for, or null when the object is no stand-in or stands for nothing.
using NStandInResolver = NRTTIBase* (*)(NRTTIBase* object);
void SetStandInResolver(NStandInResolver resolver);
NStandInResolver GetStandInResolver();

// The T of an object: the object itself when it is a T; for an entity
// class, the owner of a component; for a component class, the entity's
// component of that class or the one of a component's owner; for a stand-in
// (a collision primitive), the T of the object it acts for. Null for
// anything else.
template <typename T>
T* FindComponent(NRTTIBase* object)
{
    if (object == nullptr)
        return nullptr;
    if (object->IsA(T::StaticGetClassName()))
        return static_cast<T*>(object);
    if (NStandInResolver resolver = GetStandInResolver()) {
        if (NRTTIBase* actedFor = resolver(object))
            return FindComponent<T>(actedFor);
    }
    if constexpr (std::is_base_of_v<NEntity, T>) {
        if (NComponent* component = Cast<NComponent>(object))
            return FindComponent<T>(component->GetOwner());
    } else if constexpr (std::is_base_of_v<NComponent, T>) {
        if (NEntity* entity = Cast<NEntity>(object))
            return entity->GetComponent<T>();
        if (NComponent* component = Cast<NComponent>(object))
            return FindComponent<T>(component->GetOwner());
    }
    return nullptr;
}

template <typename T>
T* FindComponent(const NHandle& handle)
{
    return FindComponent<T>(handle.Get());
}

class NLogicCore {
public:
    // "Self"/"Context", "Other", "Player", "Enemy", "Friend"/"Friendly";
    // "World" and unknown tokens name nothing. "Enemy" and "Friend" name
    // other when the allegiance test passes, or when either side has no
    // allegiance at all.
    static NEntity* ResolveEntityToken(const NHashedString& token, NHandle self, NHandle other);

    template <typename T>
    static T* ResolveFromToken(const NString& token, NHandle self, NHandle other)
    {
        return FindComponent<T>(ResolveEntityToken(NHashedString(token.c_str()), self, other));
    }

    // Replaces out by the word's value; leaves it untouched when the word is
    // a datum name found nowhere.
    static void ParseLiteral(NHandle self, NHandle other, const NString& word, GenericData& out);
    static bool EvaluateCondition(const NString& text, NHandle self, NHandle other);
    static bool EvaluateQuery(const NDefFileNode& node, NHandle self, NHandle other);
    static bool EvaluateExpression(const NDefFileNode& conditionNode, NHandle self, NHandle other);

    // Splits the text into words and offers it to the action handlers.
    static void RunAction(const NString& text, NHandle self, NHandle other);

    // The data of the entity a handle leads to; false without a data
    // component.
    static bool GetDatum(NHandle entity, NHashedString name, GenericData& out);
    static bool SetDatum(NHandle entity, NHashedString name, const GenericData& value);
    static bool AddToDatum(NHandle entity, NHashedString name, const GenericData& value);
    static bool SubtractFromDatum(NHandle entity, NHashedString name, const GenericData& value);
    // Creates the datum (untyped) when missing, then sets it.
    static bool CreateAndSetDatum(NHandle entity, NHashedString name, const GenericData& value);
    // Sets only a datum the entity does not have yet; true either way.
    static bool InitDatum(NHandle entity, NHashedString name, const GenericData& value);
    // Empties the data map without override or notification.
    static bool ClearData(NHandle entity);

    // a is collected by b: when both have a collect component, a's first
    // flag and b's second are set, a is deleted (a plain deletion) through
    // its delete component. Nothing happens without either.
    static void TryCollect(NEntity* a, NEntity* b);
    // TryCollect(a, b), then TryCollect(b, a).
    static void TryCollectMutual(NEntity* a, NEntity* b);
};
