// The effect loader: technique lists, GLSL programs, the per-pass settings
// and the parameter sets built from them (see Effect.h for the file set).

#include "engine/renderer/Effect.h"

#include <GL/glew.h>

#include "engine/foundation/IniFile.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/MessageBox.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/StringUtil.h"
#include "engine/foundation/XmlFile.h"
#include "engine/renderer/GLObject.h"
#include "engine/renderer/RenderStates.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Shader.h"

// These suffixes are appended by LoadEffect and GetEffectPassFileName to the effect's base name;
// the header lists the complete file set they produce.
const char* const kEffectTechniqueListSuffix = "_GLSL.xml";
const char* const kEffectVertexShaderSuffix = "_VS.glsl";
const char* const kEffectPixelShaderSuffix = "_PS.glsl";
const char* const kEffectStateSuffix = "_State.ini";

namespace {

constexpr int kEffectNameSuffixLength = 4;  // ".fxo"
constexpr int kUniformNameBufferSize = 64;
// Every read and every existence check in this file goes through the data sources with this flag,
// so an effect's files can come from any source NStreamMgr searches.
constexpr int kSourceFlags = NStreamMgr::LOOKUP_SOURCES;

const char* const kShaderCompileErrorTitle = "GLSL Shader Compile Error";
const char* const kProgramLinkErrorTitle = "GLSL Program Link Error";

// Section names of a pass's settings, matched with their letter case.
const NHashedString& RenderStatesSection() {
    // A function-local static is built on first call, so the name exists whenever any caller
    // reaches it. The second argument keeps the letter case, which makes "renderstates" a
    // different section.
    static const NHashedString name("RenderStates", true);
    return name;
}

const NHashedString& UniformsSection() {
    static const NHashedString name("Uniforms", true);
    return name;
}

const NHashedString& AttributesSection() {
    static const NHashedString name("Attributes", true);
    return name;
}

// The value of the element's "name" attribute (letter case of the attribute
// name ignored; the last one counts), or the empty text.
NString GetNameAttribute(const NXMLTree* element) {
    // A missing or unnamed attribute leaves this empty, and callers skip the technique or pass
    // whose name comes back empty.
    NString name;
    for (uint32_t i = 0; i < element->attributes.count; ++i) {
        const NXMLAttribute* attribute = element->attributes[i];
        if (attribute != nullptr && attribute->name.EqualsNoCase("name"))
            name = attribute->value;
    }
    return name;
}

// The whole file as text; a file no source holds reads as the empty text.
NString ReadDataFile(const NString& path) {
    // The buffer is freed whether or not the read succeeds. A file of zero bytes is treated like
    // an absent one and gives the empty text.
    char* buffer = nullptr;
    int size = -1;
    NString text;
    if (NStreamMgr::GetInstance()->ReadFile(path.c_str(), &buffer, &size, kSourceFlags, true) && buffer != nullptr &&
        size > 0)
        text = NString(buffer, size);
    delete[] buffer;
    return text;
}

NString ReadShaderInfoLog(GLuint shader) {
    // The reported length counts the terminating zero. The buffer is one byte longer and
    // zero-filled, so the text ends even if the driver writes less than it reported.
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return NString();
    char* log = new char[size_t(length) + 1]();
    glGetShaderInfoLog(shader, length, nullptr, log);
    NString text(log);
    delete[] log;
    return text;
}

NString ReadProgramInfoLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return NString();
    char* log = new char[size_t(length) + 1]();
    glGetProgramInfoLog(program, length, nullptr, log);
    NString text(log);
    delete[] log;
    return text;
}

// Compiles one stage; a failure is shown and the shader kept, as GL keeps it.
GLuint CompileStage(GLenum stage, const NString& source, const NString& fileName, const NString& techniqueName,
                    const NString& passName) {
    // The length is passed explicitly, so GL reads exactly the source's bytes. A failed stage is
    // still returned, and the link that follows then fails too, so a broken stage usually shows
    // two message boxes.
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    const GLint length = source.Length();
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        // Only the title line differs between the two stages; file, technique, pass and the
        // driver's log fill the same four slots.
        const char* format = stage == GL_VERTEX_SHADER
                                 ? "Error in vertex shader compilation.\n\nSource file: %s\nTechnique: %s\nPass: "
                                   "%s\n\n%s"
                                 : "Error in pixel shader compilation.\n\nSource file: %s\nTechnique: %s\nPass: "
                                   "%s\n\n%s";
        const NString log = ReadShaderInfoLog(shader);
        ShowMessageBox(FormatTempString(format, fileName.c_str(), techniqueName.c_str(), passName.c_str(),
                                        log.c_str()),
                       kShaderCompileErrorTitle, MESSAGEBOX_ERROR);
    }
    return shader;
}

// The settings are parsed before compiling because ReadAttributes, ReadRenderStates and
// ReadSamplerStates all read pass->settings. A missing State.ini gives empty settings, and those
// three readers then leave their maps empty.
void BuildPass(NGLObjectTechniquePass* pass, const NString& baseName, const NString& techniqueName) {
    const NString vertexFile =
        GetEffectPassFileName(baseName, techniqueName, pass->name, kEffectVertexShaderSuffix);
    const NString pixelFile = GetEffectPassFileName(baseName, techniqueName, pass->name, kEffectPixelShaderSuffix);
    const NString stateFile = GetEffectPassFileName(baseName, techniqueName, pass->name, kEffectStateSuffix);
    const NString vertexSource = ReadDataFile(vertexFile);
    const NString pixelSource = ReadDataFile(pixelFile);
    const NString stateText = ReadDataFile(stateFile);

    BuildINIFile(pass->settings, stateText.c_str(), stateText.Length(), true, true);
    pass->ReadAttributes();
    pass->ReadRenderStates();
    pass->ReadSamplerStates();

    const GLuint vertexShader = CompileStage(GL_VERTEX_SHADER, vertexSource, vertexFile, techniqueName, pass->name);
    const GLuint pixelShader = CompileStage(GL_FRAGMENT_SHADER, pixelSource, pixelFile, techniqueName, pass->name);

    // The program is created and linked even when a stage failed to compile. Its handles are
    // stored regardless of the outcome, so ReleaseEffect can delete them later.
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, pixelShader);
    glLinkProgram(program);
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        const NString log = ReadProgramInfoLog(program);
        ShowMessageBox(FormatTempString("Error in shader linking.\n\nSource files: %s / %s\nTechnique: %s\nPass: "
                                        "%s\n\n%s",
                                        vertexFile.c_str(), pixelFile.c_str(), techniqueName.c_str(),
                                        pass->name.c_str(), log.c_str()),
                       kProgramLinkErrorTitle, MESSAGEBOX_ERROR);
    }
    // The pass's object id and its program are the same GL handle.
    pass->id = program;
    pass->program = program;
    pass->vertexShader = vertexShader;
    pass->fragmentShader = pixelShader;
}

// Handles of every active uniform of the pass's program, by exact name.
void ReadActiveUniforms(NGLObjectTechniquePass* pass) {
    // An unlinked program has no active uniforms to ask about, so the pass keeps no handles.
    // BuildPassParams then adds no mapping for it.
    GLint linked = GL_FALSE;
    glGetProgramiv(pass->program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
        return;
    GLint uniformCount = 0;
    glGetProgramiv(pass->program, GL_ACTIVE_UNIFORMS, &uniformCount);
    for (GLint index = 0; index < uniformCount; ++index) {
        // Names are fetched into a 64-byte zeroed buffer; GL writes at most 63 characters plus the
        // terminating zero.
        char name[kUniformNameBufferSize] = {};
        GLsizei nameLength = 0;
        GLint arraySize = 0;
        GLenum type = 0;
        glGetActiveUniform(pass->program, GLuint(index), kUniformNameBufferSize, &nameLength, &arraySize, &type,
                           name);
        if (nameLength <= 0)
            continue;
        const GLint location = glGetUniformLocation(pass->program, name);
        NGLObjectShaderParamHandle* handle = NGLObjMgr::CreateObject<NGLObjectShaderParamHandle>(GLuint(location));
        handle->location = location;
        handle->sampler = nullptr;
        handle->activeIndex = index;
        handle->arraySize = arraySize;
        handle->glType = type;
        // This case-sensitive key is the one that BuildPassParams and FindShaderParamHandle look
        // handles up by.
        const NHashedString key(name, true);
        // Two names cannot collide in one program; keep the first all the same.
        if (pass->paramHandles.exists(key))
            NGLObjMgr::DestroyObject(handle);
        else
            pass->paramHandles.insert(handle, key);
    }
}

// Mappings for the pass's "Uniforms" lines whose names the program uses.
void BuildPassParams(NGLObjectTechniquePass* pass, NShaderParamSetWrapper* wrapper, const NString& techniqueName) {
    if (!pass->settings.base.exists(UniformsSection()))
        return;
    // Texture units are counted per pass from 0, in the Uniforms map's iteration order, and only
    // for active texture uniforms. For example, two active texture lines get units 0 and 1, while
    // an optimised-away third takes no unit.
    int textureUnit = 0;
    const NINIKeyMap& uniforms = pass->settings.base[UniformsSection()];
    for (NUtilMapIter<NString, NHashedString> it(uniforms); it.isValid(); it.next()) {
        const char* uniformName = it.current->key.GetString();
        if (uniformName == nullptr)
            continue;
        NUniformEntry entry;
        if (!ParseUniformEntry(it.current->value, entry)) {
            NLogger::Log(FormatTempString("Effect technique %s, pass %s: Uniforms value \"%s\" of %s is not "
                                          "type,count,level; skipped",
                                          techniqueName.c_str(), pass->name.c_str(), it.current->value.c_str(),
                                          uniformName));
            continue;
        }
        // Names the compiler optimised away are not active: no mapping, no unit.
        if (!pass->paramHandles.exists(it.current->key))
            continue;
        // The entry's level chooses which of the wrapper's parameter sets receives the mapping.
        wrapper->sets[entry.level].AddShaderParam(uniformName, pass, entry.type, entry.count);
        if (entry.type == SHADER_PARAM_TEXTURE) {
            NGLObjectShaderParamHandle* handle = pass->paramHandles[it.current->key];
            // The handle already has a sampler, so the continue skips the unit increment and no
            // second unit is used.
            if (handle->sampler != nullptr)
                continue;
            NGLObjectSampler* sampler = NGLObjMgr::CreateObject<NGLObjectSampler>(0);
            sampler->textureUnit = textureUnit++;
            // The same case-sensitive id as the sampler-state section name.
            sampler->name = NHashedString(uniformName, true);
            handle->sampler = sampler;
        }
    }
}

}  // namespace

// ---- File names ------------------------------------------------------------------

NString GetEffectBaseName(const char* effectName) {
    const NString name(effectName);
    // For example, "__YOTL_Default_HUD.fxo" has 22 characters, so 18 are kept, giving
    // "__YOTL_Default_HUD". Any name of four characters or fewer gives the empty base.
    const int baseLength = name.Length() - kEffectNameSuffixLength;
    return baseLength > 0 ? NString(name.c_str(), baseLength) : NString();
}

NString GetEffectPassFileName(const NString& baseName, const NString& techniqueName, const NString& passName,
                              const char* suffix) {
    // For example, base "B", technique "HUD", pass "P0" and the vertex suffix give
    // "B_HUD_P0_VS.glsl".
    return baseName + "_" + techniqueName + "_" + passName + suffix;
}

// ---- Pass settings -----------------------------------------------------------------

void NGLObjectTechniquePass::ReadAttributes() {
    // The map is cleared first, so a second read reflects only the current settings.
    attributes.clear();
    if (!settings.base.exists(AttributesSection()))
        return;
    const NINIKeyMap& section = settings.base[AttributesSection()];
    // Ascending name ids: of two names with one semantic, the later wins.
    for (NUtilMapIter<NString, NHashedString> it(section); it.isValid(); it.next())
        attributes.insert(it.current->key, ParseStreamUsage(it.current->value.c_str()));
}

void NGLObjectTechniquePass::ReadRenderStates() {
    renderStates.clear();
    if (!settings.base.exists(RenderStatesSection()))
        return;
    const NINIKeyMap& section = settings.base[RenderStatesSection()];
    for (NUtilMapIter<NString, NHashedString> it(section); it.isValid(); it.next()) {
        // The value is hashed without the case flag, unlike the key. The registry records every
        // value seen for each state name, across all passes and effects, and nothing here ever
        // removes an entry.
        const NHashedString value(it.current->value.c_str());
        renderStates.insert(value, it.current->key);
        RenderStateRegistry[it.current->key].insert(true, value);
    }
}

void NGLObjectTechniquePass::ReadSamplerStates() {
    static const NHashedString borderColor("BorderColor", true);
    samplerStates.clear();
    // Every section other than the three named ones and the unnamed section counts as a sampler
    // block. Its case-sensitive name matches sampler->name, which BuildPassParams sets from the
    // texture uniform's name.
    for (NUtilMapIter<NINIKeyMap, NHashedString> sectionIt(settings.base); sectionIt.isValid(); sectionIt.next()) {
        const NHashedString& sectionName = sectionIt.current->key;
        if (sectionName == RenderStatesSection() || sectionName == UniformsSection() ||
            sectionName == AttributesSection() || sectionName == NHashedString())
            continue;
        // The block is created even if every one of its entries is then skipped.
        NUtilMap<NHashedString, NHashedString>& block = samplerStates[sectionName];
        for (NUtilMapIter<NString, NHashedString> it(sectionIt.current->value); it.isValid(); it.next()) {
            float colour[4];
            // The parsed colour serves only as a check; the block stores the value's text as a
            // hashed name.
            if (it.current->key == borderColor && !ParseBorderColor(it.current->value.c_str(), colour)) {
                NLogger::Log(FormatTempString("Effect pass %s: BorderColor \"%s\" of sampler %s is shorter than "
                                              "0xAARRGGBB; skipped",
                                              name.c_str(), it.current->value.c_str(), sectionName.GetString()));
                continue;
            }
            block.insert(NHashedString(it.current->value.c_str()), it.current->key);
        }
    }
}

// ---- Loading and releasing effects ---------------------------------------------------

NGLObjectShader* NRenderer::LoadEffect(const char* effectName) {
    // A missing technique list gives null with no log entry. A list that exists but names no
    // technique still gives an effect, with no techniques in it.
    const NString baseName = GetEffectBaseName(effectName);
    const NString listName = baseName + kEffectTechniqueListSuffix;
    NStreamMgr* streams = NStreamMgr::GetInstance();
    if (!streams->Exists(listName.c_str(), kSourceFlags))
        return nullptr;
    // Without a context GLEW has loaded no entry points to compile with.
    if (glCreateShader == nullptr || glCreateProgram == nullptr) {
        NLogger::Log(FormatTempString("LoadEffect %s: no GL context; not loaded", listName.c_str()));
        return nullptr;
    }

    NGLObjectShader* effect = NGLObjMgr::CreateObject<NGLObjectShader>(0);
    {
        const NString listText = ReadDataFile(listName);
        NXMLFile document;
        document.ParseXMLText(listText.c_str(), listText.Length());
        for (uint32_t i = 0; i < document.roots.count; ++i) {
            const NXMLTree* element = document.roots[i];
            // Only top-level elements are examined. "technique" is matched ignoring case, while
            // "pass" further down is matched exactly. A technique with no named passes is still
            // kept.
            if (element == nullptr || !element->name.EqualsNoCase("technique"))
                continue;
            const NString techniqueName = GetNameAttribute(element);
            if (techniqueName.IsEmpty())
                continue;
            NGLObjectTechnique* technique = NGLObjMgr::CreateObject<NGLObjectTechnique>(0);
            technique->name = techniqueName;
            for (uint32_t j = 0; j < element->children.count; ++j) {
                const NXMLTree* child = element->children[j];
                if (child == nullptr || child->name != "pass")
                    continue;
                const NString passName = GetNameAttribute(child);
                if (passName.IsEmpty())
                    continue;
                NGLObjectTechniquePass* pass = NGLObjMgr::CreateObject<NGLObjectTechniquePass>(0);
                pass->name = passName;
                technique->passes.push(pass);
            }
            effect->techniques.push(technique);
        }
    }
    if (effect->techniques.count == 0)
        NLogger::Log(FormatTempString("LoadEffect %s: no technique with a name", listName.c_str()));

    // Passes are built only after the whole list is parsed, in list order, so a compile error box
    // names techniques and passes in that order.
    for (uint32_t i = 0; i < effect->techniques.count; ++i) {
        NGLObjectTechnique* technique = effect->techniques[i];
        for (uint32_t j = 0; j < technique->passes.count; ++j)
            BuildPass(technique->passes[j], baseName, technique->name);
    }
    return effect;
}

// Techniques are added to the shader first, then one parameter-set wrapper per pass, keyed by the
// pass object. This expects an effect from LoadEffect whose programs have already been linked by
// BuildPass.
void NRenderer::BuildShaderParams(NShader* shader, const NHashedString&, NGLObjectShader* effect) {
    if (shader == nullptr || effect == nullptr)
        return;
    for (uint32_t i = 0; i < effect->techniques.count; ++i)
        shader->AddTechnique(new NTechnique(shader, effect->techniques[i]->name.c_str()));
    for (uint32_t i = 0; i < effect->techniques.count; ++i) {
        NGLObjectTechnique* technique = effect->techniques[i];
        for (uint32_t j = 0; j < technique->passes.count; ++j) {
            NGLObjectTechniquePass* pass = technique->passes[j];
            NShaderParamSetWrapper* wrapper = new NShaderParamSetWrapper();
            shader->paramSets.insert(wrapper, pass);
            ReadActiveUniforms(pass);
            BuildPassParams(pass, wrapper, technique->name);
        }
    }
}

void NRenderer::ReleaseEffect(NGLObjectShader* effect) {
    if (effect == nullptr)
        return;
    for (uint32_t i = 0; i < effect->techniques.count; ++i) {
        NGLObjectTechnique* technique = effect->techniques[i];
        for (uint32_t j = 0; j < technique->passes.count; ++j) {
            NGLObjectTechniquePass* pass = technique->passes[j];
            // The renderer's current pass and technique are cleared before they are destroyed, so
            // nothing keeps a pointer to a freed object.
            if (currentTechniquePass == pass)
                currentTechniquePass = nullptr;
            if (pass->program != 0) {
                // Shaders are detached before the program is deleted, and then deleted themselves,
                // so both objects are freed right away.
                glDetachShader(pass->program, pass->vertexShader);
                glDetachShader(pass->program, pass->fragmentShader);
                glDeleteProgram(pass->program);
            }
            if (pass->vertexShader != 0)
                glDeleteShader(pass->vertexShader);
            if (pass->fragmentShader != 0)
                glDeleteShader(pass->fragmentShader);
            for (NUtilMapIter<NGLObjectShaderParamHandle*, NHashedString> it(pass->paramHandles); it.isValid();
                 it.next()) {
                NGLObjectShaderParamHandle* handle = it.current->value;
                // Each sampler belongs to the one handle that created it, so it is destroyed
                // together with that handle.
                if (handle->sampler != nullptr)
                    NGLObjMgr::DestroyObject(handle->sampler);
                NGLObjMgr::DestroyObject(handle);
            }
            pass->paramHandles.clear();
            NGLObjMgr::DestroyObject(pass);
        }
        if (currentTechnique == technique) {
            currentTechnique = nullptr;
            techniquePassCount = 0;
        }
        NGLObjMgr::DestroyObject(technique);
    }
    NGLObjMgr::DestroyObject(effect);
}

NGLObjectTechnique* NRenderer::FindEffectTechnique(NShader* shader, const char* name) {
    if (shader == nullptr || shader->effect == nullptr || name == nullptr)
        return nullptr;
    NGLObjectShader* effect = shader->effect;
    for (uint32_t i = 0; i < effect->techniques.count; ++i) {
        // Technique names are compared ignoring case, and the first match in list order wins.
        if (effect->techniques[i]->name.EqualsNoCase(name))
            return effect->techniques[i];
    }
    return nullptr;
}

NGLObjectShaderParamHandle* NRenderer::FindShaderParamHandle(NGLObjectTechniquePass* pass, const char* uniformName) {
    if (pass == nullptr || uniformName == nullptr)
        return nullptr;
    const NHashedString key(uniformName, true);
    // A uniform the program does not use, or a name differing only in letter case, gives null.
    return pass->paramHandles.exists(key) ? pass->paramHandles[key] : nullptr;
}

// ---- Current shader, technique and pass ----------------------------------------------

void NRenderer::SetCurrentShader(NShader* shader) {
    currentShader = shader;
    // Switching shaders drops the technique and pass, so SetCurrentTechnique and BeginPass must
    // follow before drawing.
    currentTechnique = nullptr;
    currentTechniquePass = nullptr;
}

void NRenderer::SetCurrentTechnique(NGLObjectTechnique* technique) {
    currentTechnique = technique;
    // The pass count is cached, and no pass is current until BeginPass picks one.
    techniquePassCount = technique != nullptr ? technique->passes.count : 0;
    currentTechniquePass = nullptr;
}

uint32_t NRenderer::BeginTechnique() {
    // Callers draw by calling BeginPass(i) for i from 0 up to this count; with no technique the
    // count is 0 and nothing is drawn.
    return currentTechnique != nullptr ? currentTechnique->passes.count : 0;
}

void NRenderer::BeginPass(uint32_t passIndex) {
    // An index out of range leaves the previous pass and program bound.
    if (currentTechnique == nullptr || passIndex >= currentTechnique->passes.count)
        return;
    currentTechniquePass = currentTechnique->passes[passIndex];
    glUseProgram(currentTechniquePass->program);
    // Render states are applied only after the new pass is current and its program is in use.
    ApplyRenderStates();
    // Another program: the next stream binding looks its attributes up again.
    boundVertexStreams = nullptr;
}

// Nothing to release; GL objects are not lost with the device.
void NRenderer::OnEffectLostDevice(NGLObjectShader*) {
    // GLSL programs survive a device reset.
}

// Nothing to rebuild; the programs and handles from loading stay valid.
void NRenderer::OnEffectResetDevice(NGLObjectShader*) {
    // GLSL programs survive a device reset.
}
