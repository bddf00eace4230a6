// The render graph: building and unlinking stages, passes and groups, the
// viewport arithmetic and the frame states without GL; then, on a real
// context, the drawing order of stages, passes and groups, the clear and
// target rules, viewports read back from the window, and the render-target
// dump into the per-user folder.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/Core.h"
#include "engine/foundation/FileSystem.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/RenderTarget.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/ShaderMgr.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/tests/GLTestContext.h"
#include "engine/renderer/tests/QuadFixture.h"

using namespace quadfixture;

namespace {

// ---- Without GL ----------------------------------------------------------------------

class DummyRenderable : public NRenderable {};

// Runs on the renderer singleton with no GL context. It checks that repeated Create calls return
// the existing object, that linking ignores duplicates and unknown ids, and that destroying by id
// also unlinks. It ends with empty pass and group lists.
TEST(RenderGraphLists, CreateFindLinkUnlinkAndDestroyById) {
    NRenderer* r = NRenderer::GetInstance();
    const NHashedString passA("List Pass A");
    const NHashedString passB("List Pass B");
    const NHashedString group("List Group");
    const NHashedString stage("List Stage");
    const NHashedString missing("List Missing");

    NRenderPass* a = r->CreateRenderPass(passA);
    ASSERT_NE(a, nullptr);
    // A new pass carries its defaults.
    EXPECT_TRUE(a->targets.count == 0 && !a->clearColor && a->clearDepth && a->clearDepthValue == 1.0f);
    EXPECT_TRUE(a->enabled && !a->alwaysClear && !a->targetSetter && a->setterTarget == nullptr);
    EXPECT_EQ(a->clearColorValue, NColor32(0, 0, 0, 0));
    EXPECT_TRUE(a->viewportX == 0.0f && a->viewportY == 0.0f && a->viewportWidth == 1.0f &&
                a->viewportHeight == 1.0f && a->depthRangeNear == 0.0f && a->depthRangeFar == 1.0f);
    EXPECT_EQ(a->preRenderCallback, nullptr);
    // A second create under the same id hands back the first pass, so only two new entries are
    // appended.
    EXPECT_EQ(r->CreateRenderPass(passA), a);
    NRenderPass* b = r->CreateRenderPass(passB);
    EXPECT_EQ(r->FindRenderPass(passB), b);
    EXPECT_EQ(r->FindRenderPass(missing), nullptr);
    // Indexes from the end, so the creation-order check holds whatever the list held before this
    // test.
    const uint32_t passCount = r->passes.count;
    EXPECT_EQ(r->passes[passCount - 2], a);
    EXPECT_EQ(r->passes[passCount - 1], b);

    NRenderGroup* g = r->CreateRenderGroup(group);
    EXPECT_TRUE(g->enabled);
    EXPECT_EQ(r->CreateRenderGroup(group), g);
    // The repeated link and the links naming a missing group or a missing pass all leave exactly
    // the one link checked below.
    r->AddGroupToPass(group, passA);
    r->AddGroupToPass(group, passA);
    r->AddGroupToPass(missing, passA);
    r->AddGroupToPass(group, missing);
    ASSERT_EQ(a->groups.count, 1u);

    DummyRenderable renderable;
    // As with groups, adding twice or to a missing group leaves one entry.
    r->AddToRenderGroup(&renderable, group);
    r->AddToRenderGroup(&renderable, group);
    r->AddToRenderGroup(&renderable, missing);
    EXPECT_EQ(g->renderables.count, 1u);
    // Removing from a group that does not exist changes nothing.
    r->RemoveFromRenderGroup(&renderable, missing);
    EXPECT_EQ(g->renderables.count, 1u);
    r->RemoveFromAllRenderGroups(&renderable);
    EXPECT_EQ(g->renderables.count, 0u);

    NRenderStage* s = r->CreateRenderStage(stage);
    EXPECT_EQ(r->CreateRenderStage(stage), s);
    // Stage order is first-add order. Re-adding passB neither duplicates nor moves it, and the
    // missing pass is dropped, giving [b, a].
    r->AddPassToStage(passB, stage);
    r->AddPassToStage(passA, stage);
    r->AddPassToStage(passB, stage);
    r->AddPassToStage(missing, stage);
    ASSERT_EQ(s->passes.count, 2u);
    EXPECT_EQ(s->passes[0], b);
    r->RemovePassFromStage(passB, stage);
    EXPECT_EQ(s->passes.count, 1u);

    // Destroying by id also unlinks, so nothing keeps a dangling pointer.
    r->DestroyRenderGroup(group);
    EXPECT_EQ(r->FindRenderGroup(group), nullptr);
    EXPECT_EQ(a->groups.count, 0u);
    // Destroying pass A removes it from the stage too, leaving the stage's list empty.
    r->DestroyRenderPass(passA);
    EXPECT_EQ(r->FindRenderPass(passA), nullptr);
    EXPECT_EQ(s->passes.count, 0u);
    // Destroying a missing pass, destroying the stage a second time and unlinking the already
    // destroyed group are all no-ops.
    r->DestroyRenderPass(missing);
    r->DestroyRenderStage(stage);
    EXPECT_EQ(r->FindRenderStage(stage), nullptr);
    r->DestroyRenderStage(stage);
    r->RemoveGroupFromPass(group, passB);
    r->DestroyAllRenderPasses();
    r->DestroyAllRenderGroups();
    EXPECT_EQ(r->passes.count, 0u);
    EXPECT_EQ(r->groups.count, 0u);
}

// Fractions are measured from the top of the target, while the rect's bottom counts rows up from
// the bottom. Case one: 0.03125 × 1024 = 32 rows off the top, 0.9375 × 1024 = 960 rows tall, so
// bottom = 1024 − 32 − 960 = 32.
TEST(RenderGraphViewport, FractionsFromTheTopBecomeRowsFromTheBottom) {
    struct Case {
        float x, y, width, height;
        int targetWidth, targetHeight;
        NViewportRect expected;
    };
    // The last case matches rounding each product before subtracting. Left 63.75 gives 64 and
    // width 127.5 gives 128. The top offset 55.75 gives 56 and height 111.5 gives 112, so bottom =
    // 223 − 56 − 112 = 55.
    const Case cases[] = {
        {0.0f, 0.03125f, 1.0f, 0.9375f, 1280, 1024, {0, 32, 1280, 960}},
        {0.0f, 0.0f, 1.0f, 1.0f, 1280, 1024, {0, 0, 1280, 1024}},
        {0.5f, 0.0f, 0.5f, 0.5f, 64, 48, {32, 24, 32, 24}},
        {0.0f, 0.5f, 0.5f, 0.5f, 64, 48, {0, 0, 32, 24}},
        {0.25f, 0.25f, 0.5f, 0.5f, 255, 223, {64, 55, 128, 112}},
    };
    for (const Case& c : cases) {
        const NViewportRect rect = ComputePassViewport(c.x, c.y, c.width, c.height, c.targetWidth, c.targetHeight);
        EXPECT_EQ(rect.left, c.expected.left);
        EXPECT_EQ(rect.bottom, c.expected.bottom);
        EXPECT_EQ(rect.width, c.expected.width);
        EXPECT_EQ(rect.height, c.expected.height);
    }
    // These pairs bound the tolerance. About one millionth apart near 1 counts as equal, a
    // thousandth does not, and 0 against 0.000001 does not.
    EXPECT_TRUE(ViewportValuesEqual(0.0f, 0.0f));
    EXPECT_TRUE(ViewportValuesEqual(1.0f, 1.000001f));
    EXPECT_FALSE(ViewportValuesEqual(1.0f, 1.001f));
    EXPECT_FALSE(ViewportValuesEqual(0.0f, 0.000001f));
}

// With no window, Present has nothing to swap. BeginScene opens a scene only after a Present,
// Present does nothing while a scene is open, and a second BeginScene keeps the scene open.
TEST(RenderGraphFrame, ASceneOpensOnceAndPresentWaitsForItsEnd) {
    NRenderer* r = NRenderer::GetInstance();
    ASSERT_EQ(r->window, nullptr);  // nothing to swap here
    // Sets the starting state by hand so the sequence does not depend on what earlier tests left.
    r->sceneOpen = false;
    r->presented = true;
    r->BeginScene();
    EXPECT_TRUE(r->sceneOpen);
    EXPECT_FALSE(r->presented);
    r->EndScene();
    r->BeginScene();  // not presented yet: stays closed
    EXPECT_FALSE(r->sceneOpen);
    r->Present();
    EXPECT_TRUE(r->presented);
    r->BeginScene();
    r->Present();  // inside an open scene: nothing
    EXPECT_FALSE(r->presented);
    r->EndScene();
    r->Present();
    EXPECT_TRUE(r->presented);
    r->BeginScene();
    r->BeginScene();
    EXPECT_TRUE(r->sceneOpen);
    EXPECT_FALSE(r->presented);
    // Leaves the scene closed and presented for any later test.
    r->EndScene();
    r->Present();
}

// ---- On a real context ------------------------------------------------------------------

std::vector<std::string>& GraphEvents() {
    // Function-local statics give the free callbacks somewhere to record. SetUp clears both before
    // each test.
    static std::vector<std::string> events;
    return events;
}

// Returned by reference so a test can assign the pass that EnablingCallback will switch on.
NRenderPass*& PassToEnable() {
    static NRenderPass* pass = nullptr;
    return pass;
}

// The label depends on the argument, so the expected event lists show that the renderer passed
// null.
void RecordFirstCallback(void* argument) {
    GraphEvents().emplace_back(argument == nullptr ? "callback:first" : "callback:first(argument)");
}

void RecordLateCallback(void*) {
    GraphEvents().emplace_back("callback:late");
}

// Enables the pass it belongs to before the enabled flag is looked at. The
// events are made in place: GCC 12's Release build reads a moved string's
// copy as running past its end once these callbacks share a unit with
// other tests.
void EnablingCallback(void*) {
    GraphEvents().emplace_back("callback:enabling");
    if (PassToEnable() != nullptr)
        PassToEnable()->enabled = true;
}

// A quad that records its name each time it is drawn.
class NamedQuad : public QuadMesh {
public:
    NamedQuad(const char* quadName, const NMatrix& wvp = NMatrix()) : QuadMesh(wvp), name(quadName) {}
    // Records before delegating, so the event list gives the true draw order between callbacks.
    void RenderWith(NRenderer* renderer, NRenderableInst* instance) override {
        GraphEvents().push_back(std::string("draw:") + name);
        QuadMesh::RenderWith(renderer, instance);
    }
    std::string name;
};

// The colour image of a target, red-green-blue-alpha per pixel, bottom row first.
std::vector<uint32_t> TargetPixels(NRenderTarget& target) {
    // One uint32 per pixel, so the byte size handed to ReadPixels is the pixel count times 4.
    std::vector<uint32_t> pixels(size_t(target.width) * size_t(target.height), 0);
    target.ReadPixels(pixels.data(), uint32_t(pixels.size() * 4));
    // Rebuilds each pixel from its bytes in memory order, so the result is 0xRRGGBBAA on any host.
    // Bytes FF 00 00 FF give 0xFF0000FF, which is kRed.
    for (uint32_t& pixel : pixels) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&pixel);
        pixel = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    }
    return pixels;
}

// Row y counts from the bottom, as TargetPixels stores it. Each call reads back the whole target.
uint32_t TargetPixel(NRenderTarget& target, int x, int y) {
    return TargetPixels(target)[size_t(y) * size_t(target.width) + size_t(x)];
}

class RenderGraphTest : public GLTest {
protected:
    // The effect folder is mounted once for the whole suite, after the GL base setup.
    static void SetUpTestSuite() {
        GLTest::SetUpTestSuite();
        MountEffects();
    }
    static void TearDownTestSuite() {
        // The shader manager singleton is destroyed before the folder is unmounted and before the
        // GL base teardown.
        NShaderMgr::DestroyInstance();
        UnmountEffects();
        GLTest::TearDownTestSuite();
    }
    void SetUp() override {
        GLTest::SetUp();
        GraphEvents().clear();
        PassToEnable() = nullptr;
    }
    // Removes the stages the tests name and every pass and group. It also clears the default
    // target and dump flag and rebinds the back buffer, so each test starts with an empty graph.
    void TearDown() override {
        NRenderer* r = NRenderer::GetInstance();
        for (const char* stage : {"Stage One", "Stage Two"})
            r->DestroyRenderStage(NHashedString(stage));
        r->DestroyAllRenderPasses();
        r->DestroyAllRenderGroups();
        r->defaultRenderTarget = nullptr;
        r->outputRenderTargets = false;
        r->SetBackBuffer();
    }

    // A pass that draws the named groups into the given targets.
    NRenderPass* Pass(const char* name, std::vector<NRenderTarget*> targets = {},
                      std::vector<const char*> groupNames = {}) {
        // CreateRenderPass and CreateRenderGroup return existing objects for a known name. Passes
        // that name the same group therefore share one group.
        NRenderer* r = renderer();
        NRenderPass* pass = r->CreateRenderPass(NHashedString(name));
        for (NRenderTarget* target : targets)
            pass->targets.push(target);
        for (const char* groupName : groupNames) {
            r->CreateRenderGroup(NHashedString(groupName));
            r->AddGroupToPass(NHashedString(groupName), NHashedString(name));
        }
        return pass;
    }

    // Only sets the colour clear. Whether the clear happens is still decided by the target-change,
    // first-position and always-clear rules.
    static void ClearWith(NRenderPass* pass, NColor32 colour) {
        pass->clearColor = true;
        pass->clearColorValue = colour;
    }

    // Clear values in NColor32 byte form, matching pixelcolor's kRed, kGreen and kBlue once read
    // back.
    static constexpr NColor32 kRedBytes = NColor32(255, 0, 0, 255);
    static constexpr NColor32 kGreenBytes = NColor32(0, 255, 0, 255);
    static constexpr NColor32 kBlueBytes = NColor32(0, 0, 255, 255);
};

TEST_F(RenderGraphTest, StagesPassesAndGroupsDrawInTheirOrder) {
    NRenderer* r = renderer();
    TintMaterial material(NVec4(0.0f, 1.0f, 0.0f, 1.0f));
    NamedQuad first("first");
    NamedQuad second("second");
    NamedQuad hidden("hidden");
    first.material = &material;
    second.material = &material;
    hidden.material = &material;
    // Stays in group B, so the expected lists below also show that invisible renderables are
    // skipped.
    hidden.visible = false;

    NRenderPass* passOne = Pass("Order One", {}, {"Order Group A", "Order Group B"});
    passOne->preRenderCallback = RecordFirstCallback;
    NRenderPass* passTwo = Pass("Order Two", {}, {"Order Group B"});
    NRenderPass* disabled = Pass("Order Disabled", {}, {"Order Group A"});
    disabled->enabled = false;
    disabled->preRenderCallback = RecordLateCallback;
    r->AddToRenderGroup(&first, NHashedString("Order Group A"));
    r->AddToRenderGroup(&second, NHashedString("Order Group B"));
    r->AddToRenderGroup(&hidden, NHashedString("Order Group B"));

    // The null stage draws every pass in creation order; a disabled pass
    // still calls its callback; the invisible renderable is never drawn.
    r->RenderStage(NHashedString());
    // Trace: pass one's callback, then group A draws first and group B draws second (hidden is
    // skipped). Pass two draws group B again. The disabled pass runs only its callback.
    EXPECT_EQ(GraphEvents(), std::vector<std::string>({"callback:first", "draw:first", "draw:second", "draw:second",
                                                  "callback:late"}));
    // The stage leaves the dump flag off and finalDraw set.
    EXPECT_FALSE(r->outputRenderTargets);
    EXPECT_TRUE(r->finalDraw);

    // A stage draws its own list in its order; a missing stage draws all.
    r->CreateRenderStage(NHashedString("Stage One"));
    r->AddPassToStage(NHashedString("Order Two"), NHashedString("Stage One"));
    r->AddPassToStage(NHashedString("Order One"), NHashedString("Stage One"));
    GraphEvents().clear();
    // Stage One lists Order Two before Order One, so group B's quad draws before pass one's
    // callback.
    r->RenderStage(NHashedString("Stage One"));
    EXPECT_EQ(GraphEvents(),
              std::vector<std::string>({"draw:second", "callback:first", "draw:first", "draw:second"}));
    GraphEvents().clear();
    r->RenderStage(NHashedString("No Such Stage"));
    // An unknown stage falls back to every pass, giving the same five events as the null stage.
    EXPECT_EQ(GraphEvents().size(), 5u);

    // A disabled group is skipped by every pass; a callback may enable its
    // own pass before the check.
    r->FindRenderGroup(NHashedString("Order Group B"))->enabled = false;
    disabled->preRenderCallback = EnablingCallback;
    PassToEnable() = disabled;
    GraphEvents().clear();
    r->RenderStage(NHashedString());
    EXPECT_EQ(GraphEvents(),
              std::vector<std::string>({"callback:first", "draw:first", "callback:enabling", "draw:first"}));
    // Disabling a group leaves it linked to its passes.
    EXPECT_EQ(passTwo->groups.count, 1u);
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderGraphTest, ClearsFollowTargetChangesTheFirstPositionAndAlwaysClear) {
    NRenderer* r = renderer();
    // A 16×8 colour target shared by all three target passes, so the clear decision rests on
    // target changes alone.
    NRenderTarget target(NHashedString("Graph Clear Target"), 16, 8, TEXTURE_FORMAT_RGBA, false, false);

    // The same targets as the pass before, without always-clear: no clear.
    NRenderPass* first = Pass("Clear First", {&target});
    ClearWith(first, kRedBytes);
    NRenderPass* same = Pass("Clear Same", {&target});
    ClearWith(same, kGreenBytes);
    NRenderPass* always = Pass("Clear Always", {&target});
    ClearWith(always, kBlueBytes);
    always->alwaysClear = true;
    r->CreateRenderStage(NHashedString("Stage One"));
    r->AddPassToStage(NHashedString("Clear First"), NHashedString("Stage One"));
    r->AddPassToStage(NHashedString("Clear Same"), NHashedString("Stage One"));
    // Clear First binds a new target and clears red. Clear Same keeps the same target set and
    // skips its green clear.
    r->RenderStage(NHashedString("Stage One"));
    EXPECT_EQ(TargetPixel(target, 3, 3), kRed);
    // With always-clear it clears without a target change.
    r->AddPassToStage(NHashedString("Clear Always"), NHashedString("Stage One"));
    // Now red, no clear, then blue from always-clear, so blue is what remains.
    r->RenderStage(NHashedString("Stage One"));
    EXPECT_EQ(TargetPixel(target, 3, 3), kBlue);

    // The pass at position 0 clears by its flags even though the back buffer
    // was bound before the stage.
    NRenderPass* backFirst = Pass("Clear Back First");
    ClearWith(backFirst, kGreenBytes);
    NRenderPass* backDisabled = Pass("Clear Back Disabled");
    backDisabled->enabled = false;
    NRenderPass* backSecond = Pass("Clear Back Second");
    ClearWith(backSecond, kBlueBytes);
    r->CreateRenderStage(NHashedString("Stage Two"));
    r->AddPassToStage(NHashedString("Clear Back First"), NHashedString("Stage Two"));
    // Clear Back First is at position 0 with no targets, so it clears the back buffer green.
    r->RenderStage(NHashedString("Stage Two"));
    EXPECT_EQ(BackBufferPixel(10, 10), kGreen);
    // Behind a disabled pass no pass gets the first-position clear.
    r->RemovePassFromStage(NHashedString("Clear Back First"), NHashedString("Stage Two"));
    r->AddPassToStage(NHashedString("Clear Back Disabled"), NHashedString("Stage Two"));
    r->AddPassToStage(NHashedString("Clear Back Second"), NHashedString("Stage Two"));
    // Clear Back Second sits at position 1 behind the disabled pass on an unchanged back buffer,
    // so it skips its blue clear and the green from the previous stage remains.
    r->RenderStage(NHashedString("Stage Two"));
    EXPECT_EQ(BackBufferPixel(10, 10), kGreen);
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderGraphTest, ATargetSetterChangesTheDefaultTargetOfLaterPasses) {
    NRenderer* r = renderer();
    NRenderTarget own(NHashedString("Graph Own Target"), 16, 16, TEXTURE_FORMAT_RGBA, false, false);
    NRenderTarget installed(NHashedString("Graph Installed Target"), 16, 16, TEXTURE_FORMAT_RGBA, false, false);
    TintMaterial material(NVec4(0.0f, 1.0f, 0.0f, 1.0f));
    // Covers the top-right quarter of whatever it is drawn into.
    NamedQuad quad("quad", MatrixScaleUniform(0.5f) * MatrixTranslation(NVec3(0.5f, 0.5f, 0.0f)));
    quad.material = &material;

    // The back buffer starts black, so the final read shows that no later pass cleared or drew
    // into it.
    r->ClearColor(NColor32(0, 0, 0, 255));
    NRenderPass* ownPass = Pass("Setter Own", {&own});
    ClearWith(ownPass, kRedBytes);
    NRenderPass* setter = Pass("Setter");
    setter->targetSetter = true;
    setter->setterTarget = &installed;
    NRenderPass* later = Pass("Setter Later", {}, {"Setter Group"});
    ClearWith(later, kBlueBytes);
    r->AddToRenderGroup(&quad, NHashedString("Setter Group"));

    // Own clears its target red. The setter only installs its target as the default. Later has no
    // targets of its own, so it binds the installed one, clears it blue and draws the green quad
    // there.
    r->RenderStage(NHashedString());
    EXPECT_EQ(r->defaultRenderTarget, &installed);
    // The setter changed nothing at once; the later pass bound the new
    // default, cleared it and drew into it.
    EXPECT_EQ(TargetPixel(own, 12, 12), kRed);
    // In a 16×16 target, (12,12) lies in the quad's top-right quarter and (3,3) lies outside it in
    // the cleared blue.
    EXPECT_EQ(TargetPixel(installed, 12, 12), kGreen);
    EXPECT_EQ(TargetPixel(installed, 3, 3), kBlue);
    r->SetBackBuffer();
    EXPECT_EQ(BackBufferPixel(40, 30), kBlack);

    // The default target persists into the next frame.
    GraphEvents().clear();
    // With the other two passes gone, Later is at position 0 and clears the installed target red.
    // The default installed last frame is still used.
    r->DestroyRenderPass(NHashedString("Setter Own"));
    r->DestroyRenderPass(NHashedString("Setter"));
    later->clearColorValue = kRedBytes;
    r->RenderStage(NHashedString());
    EXPECT_EQ(TargetPixel(installed, 3, 3), kRed);
    EXPECT_EQ(TargetPixel(installed, 12, 12), kGreen);
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderGraphTest, ViewportFractionsPlaceEachPassInItsTarget) {
    NRenderer* r = renderer();
    TintMaterial material(NVec4(0.0f, 1.0f, 0.0f, 1.0f));
    NamedQuad quad("fullscreen");
    quad.material = &material;

    // topRight covers the right half of the top half, since y is measured from the top. bottomLeft
    // covers the left half of the bottom half. Only topRight clears.
    NRenderPass* topRight = Pass("Viewport Top Right", {}, {"Viewport Group"});
    ClearWith(topRight, kRedBytes);
    topRight->viewportX = 0.5f;
    topRight->viewportWidth = 0.5f;
    topRight->viewportHeight = 0.5f;
    NRenderPass* bottomLeft = Pass("Viewport Bottom Left", {}, {"Viewport Group"});
    bottomLeft->viewportY = 0.5f;
    bottomLeft->viewportWidth = 0.5f;
    bottomLeft->viewportHeight = 0.5f;
    r->AddToRenderGroup(&quad, NHashedString("Viewport Group"));

    r->RenderStage(NHashedString());
    const int width = NGLTestContext::kDefaultWidth;
    const int height = NGLTestContext::kDefaultHeight;
    // Green marks the two viewports. The other two quarters are red although neither viewport
    // covers them, so the clear fills the whole back buffer.
    EXPECT_EQ(BackBufferPixel(width * 3 / 4, height * 3 / 4), kGreen);
    EXPECT_EQ(BackBufferPixel(width / 4, height / 4), kGreen);
    EXPECT_EQ(BackBufferPixel(width / 4, height * 3 / 4), kRed);
    EXPECT_EQ(BackBufferPixel(width * 3 / 4, height / 4), kRed);
    GLint viewport[4] = {};
    // After the stage, GL keeps the last pass's viewport, the bottom-left quarter, at (0, 0,
    // width/2, height/2).
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], width / 2);
    EXPECT_EQ(viewport[3], height / 2);
}

// ---- The render-target dump ------------------------------------------------------------------

std::string DumpFolder() {
    char folder[kMaxPathBufferSize];
    NCore* core = NCore::GetInstance();
    GetUserFolderPath(folder, sizeof(folder), core->GetLocalAppDataPathName(), core->GetScreenshotFolderName(),
                      true);
    return folder;
}

// Builds the file name from kRenderTargetDumpFormat and the counter value, inside the per-user
// screenshot folder.
std::string DumpPath(uint32_t number) {
    return DumpFolder() + FormatTempString(kRenderTargetDumpFormat, int(number));
}

std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Casts each char to uint8_t before widening, so a byte of 0x80 or more cannot sign-extend into
// the higher bits.
uint32_t LittleEndian32(const std::string& bytes, size_t offset) {
    return uint32_t(uint8_t(bytes[offset])) | uint32_t(uint8_t(bytes[offset + 1])) << 8 |
           uint32_t(uint8_t(bytes[offset + 2])) << 16 | uint32_t(uint8_t(bytes[offset + 3])) << 24;
}

TEST_F(RenderGraphTest, TheDumpWritesReplacedTargetsAsNumberedBitmapsWithoutOverwriting) {
    NRenderer* r = renderer();
    NRenderTarget first(NHashedString("Graph Dump A"), 8, 4, TEXTURE_FORMAT_RGBA, false, false);
    NRenderTarget second(NHashedString("Graph Dump B"), 8, 4, TEXTURE_FORMAT_RGBA, false, false);
    NRenderPass* passA = Pass("Dump A", {&first});
    ClearWith(passA, NColor32(255, 0, 0, 255));
    NRenderPass* passB = Pass("Dump B", {&second});
    ClearWith(passB, NColor32(0, 128, 255, 255));
    Pass("Dump Back Buffer");

    // An earlier file under the next number stays as it was.
    const uint32_t start = r->outputCounter;
    const std::string earlier = DumpPath(start);
    {
        std::ofstream file(earlier, std::ios::binary);
        file << "earlier dump";
    }

    r->outputRenderTargets = true;
    r->RenderStage(NHashedString());
    EXPECT_FALSE(r->outputRenderTargets);
    EXPECT_EQ(ReadBytes(earlier), "earlier dump");
    // Three numbers are used: start is skipped because its file exists, start+1 holds Dump A and
    // start+2 holds Dump B. The back-buffer pass writes nothing.
    EXPECT_EQ(r->outputCounter, start + 3);

    struct Expected {
        uint32_t number;
        uint8_t blue, green, red;
    };
    // BMP pixels are stored blue, green, red. Dump B was cleared to (0, 128, 255), so its first
    // bytes read 255, 128, 0.
    for (const Expected& expected : {Expected{start + 1, 0, 0, 255}, Expected{start + 2, 255, 128, 0}}) {
        const std::string bytes = ReadBytes(DumpPath(expected.number));
        // The bound is the 54-byte header plus 4 rows of 8 pixels at 3 bytes each. At 24 bytes, a
        // row needs no padding.
        ASSERT_GE(bytes.size(), 54u + 4u * 3u * 8u) << DumpPath(expected.number);
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        // Standard BMP header fields: width at offset 18, height at 22, bits per pixel at 28 and
        // the pixel data offset at 10.
        EXPECT_EQ(LittleEndian32(bytes, 18), 8u);
        EXPECT_EQ(LittleEndian32(bytes, 22), 4u);
        EXPECT_EQ(uint8_t(bytes[28]), 24);
        const size_t data = LittleEndian32(bytes, 10);
        ASSERT_LT(data + 2, bytes.size());
        EXPECT_EQ(uint8_t(bytes[data]), expected.blue);
        EXPECT_EQ(uint8_t(bytes[data + 1]), expected.green);
        EXPECT_EQ(uint8_t(bytes[data + 2]), expected.red);
    }
    EXPECT_FALSE(FileExists(DumpPath(start + 3).c_str()));

    // The flag lasts one stage: the next one writes nothing.
    r->RenderStage(NHashedString());
    EXPECT_EQ(r->outputCounter, start + 3);
    EXPECT_FALSE(FileExists(DumpPath(start + 3).c_str()));
}

}  // namespace
