#pragma once
// Building entities from definitions and putting their state into the save
// store. Only saving is here so far.

class NEntity;

class NEntityFactory {
public:
    // Nothing for a null entity or one without an NGUIDComponent. Otherwise a
    // fresh node collects the saved child of every serial component, in the
    // order of the entity's component map, and replaces what the store holds
    // under the entity's GUID, even when it stayed empty.
    static void SaveEntity(NEntity* entity);
};
