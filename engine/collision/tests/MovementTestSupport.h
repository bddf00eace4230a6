#pragma once
// What the movement tests share: real entities whose spatial, collision,
// basing and pusher components are made by the engine's word table and read
// from definition nodes, a game object whose fixed step the test sets, and a
// record of the events ("OnTouch", "OnBased", ...) that reach the action
// handlers.
//
// Each event a test defines runs the action "<event> Self Other"; the record
// keeps the event word with the handles it ran for.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/collision/BasingComponent.h"
#include "engine/collision/CollisionComponent.h"
#include "engine/collision/PusherComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/collision/tests/CollisionTestSupport.h"
#include "engine/entities/ComponentRegistry.h"
#include "engine/entities/Entity.h"
#include "engine/entities/LogicActions.h"
#include "engine/entities/LogicCore.h"
#include "engine/entities/tests/EntityTestSupport.h"
#include "engine/renderer/Camera.h"
#include "engine/shell/EngineComponents.h"

namespace qvtest {

// The game object, so the step knows the length of the fixed tick.
class MovementTestGame : public LogicTestGame {
public:
    void SetStepLength(float seconds) { stepLength = seconds; }

    // Frames timed by clock, fixed game steps of 1/stepsPerSecond s, no
    // clamp and no start-up throttle.
    void UseFixedSteps(float stepsPerSecond, NFrameClock* clock)
    {
        fixedGameFPS = stepsPerSecond;
        minGameFPS = 0.0f;
        UpdateFrameRateSteps();
        SetFrameClock(clock);
        startupThrottleReached = true;
    }

    // The run loop's fixed ticks of the frame, each after the game time.
    void RunFixedTicks()
    {
        for (int32_t tick = 0; tick < stepCount; ++tick) {
            fixedClock += stepLength;
            FixedTick();
        }
    }
};

struct EventRecord {
    std::string event;
    uint32_t self = 0;
    uint32_t other = 0;

    bool operator==(const EventRecord& that) const
    {
        return event == that.event && self == that.self && other == that.other;
    }
};

inline std::ostream& operator<<(std::ostream& out, const EventRecord& record)
{
    return out << record.event << "(" << record.self << ", " << record.other << ")";
}

// "Event" nodes named after each event, each running "<event> Self Other".
inline std::vector<NDefFileNode> EventNodes(std::initializer_list<const char*> events)
{
    std::vector<NDefFileNode> nodes;
    for (const char* event : events) {
        const std::string action = std::string(event) + " Self Other";
        nodes.push_back(MakeNode("Event", {{"Name", event}}, {MakeNode("Action", {{"Text", action.c_str()}})}));
    }
    return nodes;
}

// A component node with keys and children.
inline NDefFileNode ComponentNode(const char* word, KeyValues keys = {}, const std::vector<NDefFileNode>& children = {})
{
    NDefFileNode node = MakeNode(word, keys);
    for (const NDefFileNode& child : children)
        node.children.push(child);
    return node;
}

// "<tag>" > "Vector" with X, Y, Z.
inline NDefFileNode VectorNode(const char* tag, const NVec3& v)
{
    const std::string x = std::to_string(v.x), y = std::to_string(v.y), z = std::to_string(v.z);
    return MakeNode(tag, {}, {MakeNode("Vector", {{"X", x.c_str()}, {"Y", y.c_str()}, {"Z", z.c_str()}})});
}

// A "Primitive" box with half extents and extra keys.
inline NDefFileNode BoxNode(const NVec3& halfExtents, KeyValues keys = {})
{
    NDefFileNode node = MakeNode("Primitive", {{"Type", "Box"}});
    for (const auto& key : keys)
        node.values.insert(NString(key.second), NHashedString(key.first));
    node.children.push(VectorNode("Extents", halfExtents));
    return node;
}

class MovementTest : public CollisionWorldTest {
protected:
    void SetUp() override
    {
        CollisionWorldTest::SetUp();
        PrepareTokenizer();
        RegisterTestActionSlots();
        gTestActionSlots[0] = [this](const std::vector<std::string>& words, NHandle self, NHandle other) {
            events.push_back({words.empty() ? "" : words[0], self.GetId(), other.GetId()});
            return true;
        };
        game.SetStepLength(kStep);
        // Play: y grows downward on screen, so up is -y.
        GlobalUpVector = NVec3(0.0f, -1.0f, 0.0f);
    }

    void TearDown() override
    {
        for (NEntity* entity : entities)
            delete entity;
        entities.clear();
        ClearTestActionSlots();
        while (GetQueuedLogicActionCount() > 0)
            FlushLogicActions();
        CollisionWorldTest::TearDown();
    }

public:
    // An entity built from component nodes through the engine's word table,
    // each component reading its node in order. Deleted by the fixture.
    NEntity* Build(std::initializer_list<NDefFileNode> components)
    {
        NEntity* entity = new NEntity();
        entities.push_back(entity);
        for (const NDefFileNode& node : components) {
            NDefinedComponent* component = CreateEngineComponentByName(entity, node.name);
            EXPECT_NE(component, nullptr) << "no engine component for " << node.name.GetString();
            if (component != nullptr)
                component->ReadDef(node);
        }
        return entity;
    }

    // A spatial component at the position and a definition box with the
    // collision component's keys and children; more components may follow.
    NEntity* BuildBox(const NVec3& at, const NVec3& halfExtents, KeyValues collisionKeys = {},
                      std::initializer_list<const char*> collisionEvents = {},
                      std::initializer_list<NDefFileNode> more = {})
    {
        std::vector<NDefFileNode> children = EventNodes(collisionEvents);
        children.push_back(BoxNode(halfExtents));
        NEntity* entity = Build({ComponentNode("Spatial", {}, {VectorNode("Position", at)}),
                                 ComponentNode("Collision", collisionKeys, children)});
        for (const NDefFileNode& node : more) {
            if (NDefinedComponent* component = CreateEngineComponentByName(entity, node.name))
                component->ReadDef(node);
        }
        return entity;
    }

    // Deletes an entity the fixture made, before the test ends.
    void Destroy(NEntity* entity)
    {
        for (NEntity*& owned : entities) {
            if (owned == entity)
                owned = nullptr;
        }
        delete entity;
    }

    static NSpatialComponent* Spatial(NEntity* entity) { return entity->GetComponent<NSpatialComponent>(); }
    static NBasingComponent* Basing(NEntity* entity) { return entity->GetComponent<NBasingComponent>(); }
    static NCollisionComponent* Collision(NEntity* entity) { return entity->GetComponent<NCollisionComponent>(); }
    static NCollisionInstance* MainPrimitive(NEntity* entity)
    {
        return Collision(entity)->GetPrimitive(NHashedString());
    }

    static constexpr float kStep = 1.0f / 60.0f;

    MovementTestGame game;
    std::vector<NEntity*> entities;
    std::vector<EventRecord> events;
};

}  // namespace qvtest
