// The render object model without GL: informant chains and their loop and
// depth guard, parameter sets, instance binding of renderables and
// materials, and the technique a material gives per pass.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/renderer/Material.h"
#include "engine/renderer/Renderable.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/ShaderMgr.h"
#include "engine/renderer/ShaderParams.h"

namespace {

// ---- Informant chains ---------------------------------------------------------------

// Answers one name (when given) and records every request it sees.
class NamedInformant : public NShaderParamInformant {
public:
    // Stored as given; nullptr means it answers nothing and only forwards.
    explicit NamedInformant(const char* answered = nullptr) : answers(answered) {}

    // Logs every request before judging it; unanswered ones go to the base class, which forwards
    // them to the parent with the same requester or declines when there is none.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override {
        seen.push_back(mapping->name);
        requesters.push_back(requester);
        // Hashed names compare without regard to case: an informant built with "colour" answers a
        // mapping named "Colour".
        if (answers != nullptr && mapping->name == NHashedString(answers))
            return true;
        return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
    }

    const char* answers;
    std::vector<NHashedString> seen;
    std::vector<NShaderParamInformant*> requesters;
};

// A chain of count informants: chain[0] -> chain[1] -> ... (the last has no parent).
std::vector<NShaderParamInformant> MakeChain(int count) {
    // Sized once and never grown, and the buffer moves with the returned vector, so the parent
    // pointers stay valid in the caller.
    std::vector<NShaderParamInformant> chain(static_cast<size_t>(count));
    // Linked directly: the guard under test would refuse the long ones.
    for (int i = count - 2; i >= 0; --i)
        chain[size_t(i)].parent = &chain[size_t(i) + 1];
    return chain;
}

// The limit counts the new parent and all its ancestors: 10 in all is taken, 11 is refused, and a
// refusal keeps the previous parent.
TEST(InformantChain, ANewParentMayBringAtMostTenInformants) {
    struct Case {
        int chainLength;
        bool accepted;
    };
    const Case cases[] = {{1, true}, {9, true}, {10, true}, {11, false}, {25, false}};
    for (const Case& testCase : cases) {
        std::vector<NShaderParamInformant> chain = MakeChain(testCase.chainLength);
        NShaderParamInformant child;
        NShaderParamInformant oldParent;
        // Set first so that a refusal shows as the parent staying &oldParent.
        child.SetParentInformant(&oldParent);
        child.SetParentInformant(&chain[0]);
        EXPECT_EQ(child.parent, testCase.accepted ? &chain[0] : &oldParent) << testCase.chainLength;
    }
}

TEST(InformantChain, LoopsAreRefusedAndNullIsAlwaysAccepted) {
    std::vector<NShaderParamInformant> chain = MakeChain(4);
    NShaderParamInformant* last = &chain[3];
    // Itself, or an informant whose chain leads back to it.
    chain[0].SetParentInformant(&chain[0]);
    // Linking an informant to itself is refused; its parent chain[1] stays.
    EXPECT_EQ(chain[0].parent, &chain[1]);
    last->SetParentInformant(&chain[0]);
    // This link would close 0 -> 1 -> 2 -> 3 -> 0, so chain[3] keeps no parent.
    EXPECT_EQ(last->parent, nullptr);
    chain[2].SetParentInformant(&chain[1]);
    // chain[1] already reaches chain[2] through its parent, so this would loop; chain[2] keeps
    // chain[3].
    EXPECT_EQ(chain[2].parent, &chain[3]);

    // Cuts 1 -> 2, leaving the two chains 0 -> 1 and 2 -> 3.
    chain[1].SetParentInformant(nullptr);
    EXPECT_EQ(chain[1].parent, nullptr);
    // With the loop broken the same link is fine.
    last->SetParentInformant(&chain[0]);
    // chain[0] now ends at chain[1], so this link forms no loop.
    EXPECT_EQ(last->parent, &chain[0]);
}

TEST(InformantChain, UnansweredRequestsClimbTheChainWithTheFirstRequester) {
    NamedInformant top("colour");
    NamedInformant middle("scale");
    NamedInformant bottom;
    middle.SetParentInformant(&top);
    bottom.SetParentInformant(&middle);

    const NHashedString pass("Some Pass");
    NShaderParamMapping colour(nullptr, NHashedString("Colour"), SHADER_PARAM_VECTOR, 1);
    NShaderParamMapping scale(nullptr, NHashedString("scale"), SHADER_PARAM_FLOAT, 1);
    NShaderParamMapping nobody(nullptr, NHashedString("nobody"), SHADER_PARAM_FLOAT, 1);
    // "Colour" passes bottom and middle unanswered and is answered by top; "nobody" runs off the
    // top of the chain and yields false.
    EXPECT_TRUE(bottom.InformShaderParam(&colour, pass, &bottom));
    EXPECT_TRUE(bottom.InformShaderParam(&scale, pass, &bottom));
    EXPECT_FALSE(bottom.InformShaderParam(&nobody, pass, &bottom));

    // Bottom and middle log all three names, since each is asked before it forwards.
    EXPECT_EQ(bottom.seen.size(), 3u);
    EXPECT_EQ(middle.seen.size(), 3u);
    EXPECT_EQ(top.seen.size(), 2u);  // "scale" stopped at the middle
    // Forwarding keeps the first requester, so top sees bottom, not middle, on every request.
    for (NShaderParamInformant* requester : top.requesters)
        EXPECT_EQ(requester, &bottom);

    // A bare informant without a parent declines.
    NShaderParamInformant bare;
    EXPECT_FALSE(bare.InformShaderParam(&colour, pass, &bare));
    // Copies start without the original's parent.
    NShaderParamInformant copy(middle);
    // A copied informant is not linked into the source's chain.
    EXPECT_EQ(copy.parent, nullptr);
}

TEST(ShaderParamSet, OffersEveryMappingInOrderAndCopiesByCloning) {
    NShaderParamSet set;
    set.mappings.push(new NShaderParamMapping(nullptr, NHashedString("first"), SHADER_PARAM_MATRIX, 1));
    set.mappings.push(new NShaderParamMapping(nullptr, NHashedString("second"), SHADER_PARAM_VECTOR, 4));
    set.mappings.push(new NShaderParamMapping(nullptr, NHashedString("third"), SHADER_PARAM_TEXTURE, 1));

    NamedInformant informant("second");
    // Every mapping is offered in order with the informant as its own requester; answering
    // "second" does not stop "third" being offered.
    set.InformParams(&informant, NHashedString("Pass"));
    ASSERT_EQ(informant.seen.size(), 3u);
    EXPECT_EQ(informant.seen[0], NHashedString("first"));
    EXPECT_EQ(informant.seen[1], NHashedString("second"));
    EXPECT_EQ(informant.seen[2], NHashedString("third"));
    EXPECT_EQ(informant.requesters[0], &informant);
    // A null informant is accepted; the call only has to return.
    set.InformParams(nullptr, NHashedString("Pass"));

    NShaderParamSet copy(set);
    ASSERT_EQ(copy.mappings.count, 3u);
    // Cloned: new mapping objects with the same name, type and count.
    EXPECT_NE(copy.mappings[1], set.mappings[1]);
    EXPECT_EQ(copy.mappings[1]->name, NHashedString("second"));
    EXPECT_EQ(copy.mappings[1]->type, SHADER_PARAM_VECTOR);
    EXPECT_EQ(copy.mappings[1]->count, 4);

    NShaderParamSet other;
    other.mappings.push(new NShaderParamMapping(nullptr, NHashedString("old"), SHADER_PARAM_INT, 1));
    // Assign replaces the old contents, so "old" is gone.
    other.Assign(set);
    ASSERT_EQ(other.mappings.count, 3u);
    EXPECT_EQ(other.mappings[0]->name, NHashedString("first"));
    // Self-assignment keeps the three mappings.
    other.Assign(other);
    EXPECT_EQ(other.mappings.count, 3u);
    other.Clear();
    EXPECT_EQ(other.mappings.count, 0u);
}

// ---- Instances ---------------------------------------------------------------------------

class CountingRenderable : public NRenderable {
public:
    // Logs instanceCount at hook time: "first:0" means the first-instance hook runs before the new
    // instance is counted, "last:0" that the last-instance hook runs after uncounting.
    void OnFirstInstance() override { events.push_back("first:" + std::to_string(instanceCount)); }
    void OnLastInstance() override { events.push_back("last:" + std::to_string(instanceCount)); }
    std::vector<std::string> events;
};

class CountingMaterial : public NMaterial {
public:
    void OnFirstInstance() override { ++first; }
    void OnLastInstance() override { ++last; }
    int first = 0;
    int last = 0;
};

TEST(RenderableInstances, BindingCountsAndRunsTheTemplateHooks) {
    CountingRenderable mesh;
    {
        NRenderableInst a;
        a.SetTemplate(&mesh);
        EXPECT_EQ(mesh.instanceCount, 1);
        EXPECT_EQ(a.GetTemplate(), &mesh);
        EXPECT_EQ(a.GetInstance(), &a);
        // The copy is bound and counted, but the first-instance hook does not run again.
        NRenderableInst b(a);  // a copy is bound and counted
        EXPECT_EQ(b.GetTemplate(), &mesh);
        EXPECT_EQ(mesh.instanceCount, 2);
        EXPECT_EQ(mesh.events, std::vector<std::string>({"first:0"}));
    }
    // Destruction unbinds: the hook runs after the last one is uncounted.
    EXPECT_EQ(mesh.instanceCount, 0);
    EXPECT_EQ(mesh.events, std::vector<std::string>({"first:0", "last:0"}));

    // Rebinding the only instance to the same template: last, then first.
    mesh.events.clear();
    NRenderableInst* only = mesh.NewInstance();
    // Not skipped as a no-op: the instance unbinds (last:0) and binds again (first:0), after the
    // first:0 that NewInstance logged.
    only->SetTemplate(&mesh);
    EXPECT_EQ(mesh.events, std::vector<std::string>({"first:0", "last:0", "first:0"}));
    EXPECT_EQ(mesh.instanceCount, 1);
    only->SetTemplate(nullptr);
    EXPECT_EQ(only->GetTemplate(), nullptr);
    EXPECT_EQ(mesh.instanceCount, 0);
    // Already unbound, so deleting it does not take the count below zero.
    delete only;
    EXPECT_EQ(mesh.instanceCount, 0);

    // A template is its own template and has no instance.
    EXPECT_EQ(mesh.GetTemplate(), &mesh);
    EXPECT_EQ(mesh.GetInstance(), nullptr);
}

TEST(RenderableInstances, AnInstanceUsesItsOwnMaterialElseItsTemplates) {
    NMaterial templateMaterial;
    NMaterial ownMaterial;
    NRenderable mesh;
    NRenderableInst instance;
    // Looked up on each call, so a material set on the template after binding shows through at
    // once, and the instance's own material wins over it.
    EXPECT_EQ(instance.GetMaterial(), nullptr);
    instance.SetTemplate(&mesh);
    EXPECT_EQ(instance.GetMaterial(), nullptr);
    mesh.material = &templateMaterial;
    EXPECT_EQ(instance.GetMaterial(), &templateMaterial);
    instance.material = &ownMaterial;
    EXPECT_EQ(instance.GetMaterial(), &ownMaterial);

    // Copying a renderable copies visible and material, not the parent.
    NShaderParamInformant owner;
    instance.SetParentInformant(&owner);
    instance.visible = false;
    // The copy binds to the same template, so mesh counts two instances.
    NRenderableInst copy(instance);
    EXPECT_FALSE(copy.visible);
    EXPECT_EQ(copy.material, &ownMaterial);
    EXPECT_EQ(copy.parent, nullptr);
    EXPECT_EQ(mesh.instanceCount, 2);
}

TEST(MaterialInstances, BindingCountsAndTechniquesComeFromTheTemplate) {
    // A shader without an effect file, with techniques filed by hand.
    NShader* shader = NShaderMgr::GetInstance()->LoadShader("NoSuchEffect.fxo", NHashedString("Object Model Shader"));
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(shader->techniques.count, 0u);
    NTechnique* plain = new NTechnique(shader, "Plain");
    NTechnique* glow = new NTechnique(shader, "Glow");
    shader->AddTechnique(plain);
    shader->AddTechnique(glow);
    EXPECT_EQ(plain->glTechnique, nullptr);
    // Technique names match regardless of case.
    EXPECT_EQ(shader->FindTechnique(NHashedString("GLOW")), glow);

    CountingMaterial material;
    const NHashedString hudPass("HUD Pass");
    const NHashedString worldPass("World Pass");
    EXPECT_EQ(material.GetTechniqueForPass(hudPass), nullptr);
    // A found technique becomes the default; an unknown name returns nullptr and leaves the
    // default unchanged.
    EXPECT_EQ(material.SetTechnique(shader, NHashedString("plain")), plain);
    EXPECT_EQ(material.SetTechnique(shader, NHashedString("Missing")), nullptr);
    EXPECT_EQ(material.defaultTechnique, plain);
    EXPECT_EQ(material.SetTechniqueForPass(shader, NHashedString("Glow"), hudPass), glow);
    EXPECT_EQ(material.SetTechniqueForPass(shader, NHashedString("Missing"), worldPass), nullptr);
    EXPECT_EQ(material.GetTechniqueForPass(hudPass), glow);
    // The failed per-pass set above leaves "World Pass" on the default.
    EXPECT_EQ(material.GetTechniqueForPass(worldPass), plain);
    EXPECT_EQ(material.GetTemplate(), &material);
    EXPECT_EQ(material.GetInstance(), nullptr);

    // NewInstance binds at once, running the first-instance hook.
    NMaterialInst* instance = material.NewInstance();
    EXPECT_EQ(material.first, 1);
    EXPECT_EQ(instance->GetTemplate(), &material);
    EXPECT_EQ(instance->GetInstance(), instance);
    // Instances resolve techniques through their template.
    EXPECT_EQ(instance->GetTechniqueForPass(hudPass), glow);
    NMaterialInst second(*instance);
    EXPECT_EQ(material.instanceCount, 2);
    // With no template every pass gives nullptr; the last-instance hook waits because instance is
    // still bound.
    second.SetTemplate(nullptr);
    EXPECT_EQ(second.GetTechniqueForPass(hudPass), nullptr);
    EXPECT_EQ(material.last, 0);
    // Deleting the last bound instance runs the last-instance hook exactly once.
    delete instance;
    EXPECT_EQ(material.instanceCount, 0);
    EXPECT_EQ(material.last, 1);

    // A copy of a material takes its per-pass techniques.
    NMaterial copy(material);
    EXPECT_EQ(copy.GetTechniqueForPass(hudPass), glow);
    EXPECT_EQ(copy.defaultTechnique, nullptr);

    // Loaded once in this test, so one release removes it from the manager.
    NShaderMgr::GetInstance()->ReleaseShader(NHashedString("Object Model Shader"));
    EXPECT_FALSE(NShaderMgr::GetInstance()->Exists(NHashedString("Object Model Shader")));
}

TEST(ShaderLevels, OnlyALevelWithMappingsAsksItsInformant) {
    NShader* shader = NShaderMgr::GetInstance()->LoadShader("NoSuchEffect.fxo", NHashedString("Level Shader"));
    ASSERT_NE(shader, nullptr);
    // A technique pass object of no effect, standing in as the key of its sets.
    static int passKey = 0;
    NShaderParamSetWrapper* wrapper = new NShaderParamSetWrapper();
    // The shader keys its sets by this address; static storage keeps it valid for the whole run.
    shader->paramSets.insert(wrapper, &passKey);
    NGLObjectTechniquePass* pass = reinterpret_cast<NGLObjectTechniquePass*>(&passKey);
    // Only the render-instance level gets a mapping; the material level of the same wrapper stays
    // empty.
    wrapper->sets[SHADER_PARAM_LEVEL_RENDINST].mappings.push(
        new NShaderParamMapping(nullptr, NHashedString("shift"), SHADER_PARAM_VECTOR, 1));

    NamedInformant informant;
    bool answered = false;
    // This level has no mappings, so the informant is not asked and answered stays false.
    shader->InformParams(SHADER_PARAM_LEVEL_MATERIAL, &informant, NHashedString(), &answered, pass);
    EXPECT_FALSE(answered);
    EXPECT_TRUE(informant.seen.empty());
    shader->InformParams(SHADER_PARAM_LEVEL_RENDINST, &informant, NHashedString(), &answered, pass);
    // answered means mappings were offered, not that the informant answered: this one answers
    // nothing and has no parent.
    EXPECT_TRUE(answered);
    ASSERT_EQ(informant.seen.size(), 1u);
    // Hashed names ignore case, so the mapping "shift" equals "SHIFT".
    EXPECT_EQ(informant.seen[0], NHashedString("SHIFT"));
    // Out-of-range levels and unknown passes change nothing.
    answered = false;
    // Reset first, as the call above set it; level 4 and a null pass then each leave it false.
    shader->InformParams(4, &informant, NHashedString(), &answered, pass);
    shader->InformParams(SHADER_PARAM_LEVEL_RENDINST, &informant, NHashedString(), &answered, nullptr);
    EXPECT_FALSE(answered);
    NShaderMgr::GetInstance()->ReleaseShader(NHashedString("Level Shader"));
}

}  // namespace
