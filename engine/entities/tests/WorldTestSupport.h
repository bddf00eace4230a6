#pragma once
// What the tests of the components that act in the collision world share:
// the movement tests' fixture (real entities built through the engine's word
// table, a fresh collision world per test), solid level geometry made of
// real triangle meshes (written as ".m3d" files into a temporary data
// folder and loaded by the mesh primitive), solid boxes, and round bodies
// (collision spheres) for the things a swing can hit; and the same with the
// real audio manager running.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/AudioMgr.h"
#include "engine/audio/tests/AudioTestUtil.h"
#include "engine/collision/CollisionComponent.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/CollisionTriMesh.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/collision/tests/MovementTestSupport.h"
#include "engine/foundation/Timer.h"
#include "engine/renderer/M3D.h"
#include "engine/renderer/VertexStream.h"
#include "engine/shell/EngineComponents.h"

namespace qvtest {

class WorldTest : public MovementTest {
protected:
    void SetUp() override
    {
        MovementTest::SetUp();
        // These components work in z-up space.
        GlobalUpVector = NVec3(0.0f, 0.0f, 1.0f);
        srand(29);
    }

public:
    // A solid mesh of triangles (three corners each, counter-clockwise seen
    // from the open side), owned by a level entity at the origin.
    NEntity* BuildMesh(const std::vector<NVec3>& corners)
    {
        const std::string name = "mesh" + std::to_string(meshCount++) + ".m3d";
        std::vector<float> positions;
        std::vector<uint16_t> indices;
        for (size_t i = 0; i < corners.size(); ++i) {
            positions.insert(positions.end(), {corners[i].x, corners[i].y, corners[i].z});
            indices.push_back(uint16_t(i));
        }
        NVertStr stream;
        stream.data = positions.data();
        stream.stride = 12;
        stream.usage = STREAM_USAGE_POSITION;
        NM3DHeader record;
        EXPECT_TRUE(FillM3DHeaderFromData(&stream, 1, int(corners.size()), indices.data(), int(indices.size()), record));
        EXPECT_TRUE(SaveM3D(folder.Full(name).c_str(), record));

        NEntity* level = Build({ComponentNode("Spatial"), ComponentNode("Collision", {{"Blocker", "True"}})});
        NCollisionTriMesh* mesh = new NCollisionTriMesh();
        mesh->SetController(Spatial(level));
        EXPECT_TRUE(mesh->LoadM3DMesh(name.c_str(), 1.0f));
        MakeSolid(mesh);
        Collision(level)->SetPrimitive(mesh, NHashedString(name.c_str()));
        return level;
    }

    // A flat floor at height z, facing up, 200 units square around the origin.
    NEntity* BuildFloor(float z)
    {
        return BuildMesh({NVec3(-100, -100, z), NVec3(100, -100, z), NVec3(100, 100, z), NVec3(-100, -100, z),
                          NVec3(100, 100, z), NVec3(-100, 100, z)});
    }

    // An entity whose main primitive is a sphere of the radius, touched by
    // what sweeps into it.
    NEntity* BuildBody(const NVec3& at, float radius, std::initializer_list<NDefFileNode> more = {})
    {
        NEntity* entity = Build({ComponentNode("Spatial", {}, {VectorNode("Position", at)}), ComponentNode("Collision")});
        for (const NDefFileNode& node : more) {
            if (NDefinedComponent* component = CreateEngineComponentByName(entity, node.name))
                component->ReadDef(node);
        }
        NCollisionSphere* sphere = new NCollisionSphere();
        sphere->SetController(Spatial(entity));
        sphere->SetRadius(radius);
        MakeSolid(sphere);
        Collision(entity)->SetPrimitive(sphere, NHashedString());
        return entity;
    }

    static void MakeSolid(NCollisionInterface* primitive)
    {
        primitive->SetRespondsCallback(NCollisionComponent::AlwaysRespondsCallback);
        primitive->SetBlocksCallback(NCollisionComponent::BlockerCallback);
    }

    static void Place(NEntity* entity, const NVec3& at)
    {
        Spatial(entity)->SetPosition(at);
        Spatial(entity)->SnapSpatialHistory();
    }

    // Facing along the angle (radians) about z.
    static void Face(NEntity* entity, float angle)
    {
        Spatial(entity)->SetRotation(NQuaternion(NVec3(0.0f, 0.0f, 1.0f), angle));
        Spatial(entity)->SnapSpatialHistory();
    }

    audiotest::TempDataFolder folder;
    int meshCount = 0;
};

// The same with the real audio manager started on SDL's dummy driver, and
// the engine timer running (a sound of one name starts again only 0.05 s of
// engine time after its last start).
class SoundWorldTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        gTimer.Start();
        gTimer.Update();
        NAudioMgr::GetInstance()->Init();
        NAudioMgr::GetInstance()->Start();
    }

    void TearDown() override
    {
        WorldTest::TearDown();
        NAudioMgr::GetInstance()->UnloadAllSounds();
        NAudioMgr::GetInstance()->Shutdown();
        NAudioMgr::DestroyInstance();
    }

    audiotest::ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
};

}  // namespace qvtest
