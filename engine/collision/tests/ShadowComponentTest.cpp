// The blob shadow on real triangle meshes: on flat ground, with nothing
// below, on a 45 degree slope, frozen in place, and its "wvpMat".

#include <gtest/gtest.h>

#include <cmath>

#include "engine/collision/GameOctree.h"
#include "engine/collision/ShadowComponent.h"
#include "engine/collision/tests/CollisionTestSupport.h"
#include "engine/entities/tests/WorldTestSupport.h"
#include "engine/renderer/Renderable.h"
#include "engine/renderer/tests/MaterialTestSupport.h"

namespace {

using namespace qvtest;

// WorldTest supplies Build, BuildFloor, BuildMesh, Place, Destroy and kSkin.
class ShadowComponentTest : public WorldTest {
protected:
    // The caster is an entity with a Spatial component (position and scale) and a Shadow
    // component.
    NEntity* BuildCaster(const NVec3& at, const NVec3& scale = NVec3(1, 1, 1))
    {
        NEntity* caster = Build({ComponentNode("Spatial", {}, {VectorNode("Position", at), VectorNode("Scale", scale)}),
                                 ComponentNode("Shadow")});
        return caster;
    }

    static NShadowComponent* Shadow(NEntity* entity) { return entity->GetComponent<NShadowComponent>(); }

    // Reads the first three elements of a row of the 16-element matrix. Rows 0 to 2 are the axes
    // and row 3 is the placement, in elements 12 to 14.
    static NVec3 Row(const NMatrix& m, int row) { return NVec3(m[4 * row], m[4 * row + 1], m[4 * row + 2]); }
};

TEST_F(ShadowComponentTest, LiesOnWhatIsBelowWithinAHundredUnits)
{
    BuildFloor(0.0f);
    struct Case {
        const char* name;
        NVec3 at;
        NVec3 scale;
        float shadowScale;
        NVec3 expectedPlace;
        float expectedSize;
    };
    // The size is the entity's scale times the shadow's own scale: 2 × 1 = 2 and 2 × 0.5 = 1. At
    // 150 the floor is beyond reach, and the place stays at the caster's height minus kSkin.
    const Case cases[] = {
        {"10 above the floor", NVec3(3, 4, 10), NVec3(2, 2, 2), 1.0f, NVec3(3, 4, 0), 2.0f},
        {"own scale times the entity's", NVec3(3, 4, 10), NVec3(2, 2, 2), 0.5f, NVec3(3, 4, 0), 1.0f},
        {"150 above the floor", NVec3(3, 4, 150), NVec3(1, 1, 1), 1.0f, NVec3(3, 4, 150 - kSkin), 1.0f},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        NEntity* caster = BuildCaster(row.at, row.scale);
        Shadow(caster)->scale = row.shadowScale;
        const NMatrix m = Shadow(caster)->ComputeShadowMatrix();
        // On the floor: the contact point (a skin width above it) lowered by the skin.
        ExpectVec3Near(Row(m, 3), row.expectedPlace, 1e-4f, "place");
        ExpectVec3Near(Row(m, 0), NVec3(row.expectedSize, 0, 0), 1e-6f, "row 0");
        ExpectVec3Near(Row(m, 1), NVec3(0, row.expectedSize, 0), 1e-6f, "row 1");
        ExpectVec3Near(Row(m, 2), NVec3(0, 0, row.expectedSize), 1e-6f, "row 2");
        // Each case destroys its caster, so only one caster exists at a time; the floor stays.
        Destroy(caster);
    }
}

TEST_F(ShadowComponentTest, TiltsToASlope)
{
    // The plane z = x, rising towards +x; its open side faces up and back.
    BuildMesh({NVec3(-50, -50, -50), NVec3(50, -50, 50), NVec3(50, 50, 50), NVec3(-50, -50, -50), NVec3(50, 50, 50),
               NVec3(-50, 50, -50)});
    NEntity* caster = BuildCaster(NVec3(0, 7, 10));
    const NMatrix m = Shadow(caster)->ComputeShadowMatrix();
    // The unit normal of the slope is (−1, 0, 1) / √2, and each nonzero component has magnitude
    // √0.5.
    const float half = sqrtf(0.5f);
    ExpectVec3Near(Row(m, 2), NVec3(-half, 0, half), 1e-5f, "third row: the slope's normal");
    // Row 0 is perpendicular to the normal: their dot product is zero.
    EXPECT_NEAR(Row(m, 0).x * Row(m, 2).x + Row(m, 0).y * Row(m, 2).y + Row(m, 0).z * Row(m, 2).z, 0.0f, 1e-5f);
    // Straight below, where the drop stopped a skin width off the slope,
    // lowered by the skin.
    ExpectVec3Near(Row(m, 3), NVec3(0, 7, kSkin / half - kSkin), 1e-4f, "place");
}

TEST_F(ShadowComponentTest, AFrozenShadowStaysWhileTheEntityMoves)
{
    BuildFloor(0.0f);
    NEntity* caster = BuildCaster(NVec3(3, 4, 10));
    NShadowComponent* shadow = Shadow(caster);
    materialtest::CaptureMapping wvp("wvpMat");

    // Freezing at (3, 4, 10) keeps the shadow at (3, 4, 0) on the floor while the entity moves to
    // (20, 30, 5).
    shadow->SetFrozen(true);
    Place(caster, NVec3(20, 30, 5));
    ASSERT_TRUE(shadow->InformShaderParam(&wvp, NHashedString(), shadow));
    ExpectVec3Near(Row(wvp.matrixValue, 3), NVec3(3, 4, 0), 1e-4f, "frozen");
    // Freezing again keeps the old placement; a refresh takes the new one.
    shadow->SetFrozen(true);
    ExpectVec3Near(Row(shadow->GetKeptMatrix(), 3), NVec3(3, 4, 0), 1e-4f, "frozen twice");
    // A refresh recomputes the kept matrix for the entity's current position, even while frozen.
    shadow->RefreshFrozenMatrix();
    ExpectVec3Near(Row(shadow->GetKeptMatrix(), 3), NVec3(20, 30, 0), 1e-4f, "refreshed");

    // Unfrozen, the shadow follows the entity again and lands on the floor below (−7, 2).
    shadow->SetFrozen(false);
    Place(caster, NVec3(-7, 2, 50));
    ASSERT_TRUE(shadow->InformShaderParam(&wvp, NHashedString(), shadow));
    ExpectVec3Near(Row(wvp.matrixValue, 3), NVec3(-7, 2, 0), 1e-4f, "live again");
    // Without a camera the world matrix alone.
    const NMatrix world = shadow->ComputeShadowMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(wvp.matrixValue[i], world[i]) << "element " << i;

    materialtest::CaptureMapping other("tint");
    // Names other than "wvpMat" are not answered.
    EXPECT_FALSE(shadow->InformShaderParam(&other, NHashedString(), shadow));
    NRenderableInterface* blob = new NRenderableInterface();
    // Handing the shadow a renderable makes the shadow its parent informant.
    shadow->SetShadowRenderable(blob);
    EXPECT_EQ(blob->GetParentInformant(), static_cast<NShaderParamInformant*>(shadow));
}

TEST_F(ShadowComponentTest, WithoutAPlaceTheMatrixIsTheIdentity)
{
    BuildFloor(0.0f);
    // The entity has a Shadow component but no Spatial one, so even with a floor below, the matrix
    // stays the identity.
    NEntity* bare = Build({ComponentNode("Shadow")});
    const NMatrix m = Shadow(bare)->ComputeShadowMatrix();
    // A default-constructed NMatrix is the identity it is compared with.
    const NMatrix identity;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], identity[i]) << "element " << i;
}

}  // namespace
