// State words of effect passes, and applying a pass's render and sampler
// states to GL.

#include "engine/renderer/RenderStates.h"

#include <GL/glew.h>

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "engine/foundation/String.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/GLObject.h"
#include "engine/renderer/RenderTarget.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture.h"

NUtilMap<NUtilMap<bool, NHashedString>, NHashedString> RenderStateRegistry;

namespace {

// One word of an effect's state text and the GL constant or engine enum value it stands for; each
// table below is an array of these and is read through NWordTable.
struct NWordValue {
    const char* word;
    uint32_t value;
};

// A word list interned once, on first use; look-ups compare ids only.
class NWordTable {
public:
    // N is deduced from the array, so count always matches the table. Every caller keeps its table
    // in a function-local static, so each word is hashed once, on the first call, and later
    // look-ups only compare ids.
    template <size_t N>
    explicit NWordTable(const NWordValue (&entries)[N]) : count(int(N)) {
        ids = new NHashedString[N];
        values = new uint32_t[N];
        for (size_t i = 0; i < N; ++i) {
            ids[i] = NHashedString(entries[i].word);
            values[i] = entries[i].value;
        }
    }
    // Copying is deleted because the two arrays are owned and freed in the destructor, so a copy
    // would free them twice.
    NWordTable(const NWordTable&) = delete;
    NWordTable& operator=(const NWordTable&) = delete;
    ~NWordTable() {
        delete[] ids;
        delete[] values;
    }

    // A linear scan over the interned ids, where the first match wins. On a miss it returns false
    // and leaves outValue as it was.
    bool Find(const NHashedString& word, uint32_t& outValue) const {
        for (int i = 0; i < count; ++i) {
            if (ids[i] == word) {
                outValue = values[i];
                return true;
            }
        }
        return false;
    }

    // This relies on Find leaving value untouched on a miss, so an unknown word yields fallback.
    // For example, "Sometimes" given to RenderStateComparison returns GL_ALWAYS.
    uint32_t FindOr(const NHashedString& word, uint32_t fallback) const {
        uint32_t value = fallback;
        Find(word, value);
        return value;
    }

private:
    // These are parallel arrays of count entries: ids[i] is the interned word and values[i] is its
    // value.
    NHashedString* ids;
    uint32_t* values;
    int count;
};

const NWordValue kComparisons[] = {
    {"Always", GL_ALWAYS},
    {"Never", GL_NEVER},
    {"Less", GL_LESS},
    {"LessEqual", GL_LEQUAL},
    {"Equal", GL_EQUAL},
    {"GreaterEqual", GL_GEQUAL},
    {"Greater", GL_GREATER},
    {"NotEqual", GL_NOTEQUAL},
};

const NWordValue kBlendFactors[] = {
    {"Zero", GL_ZERO},
    {"One", GL_ONE},
    {"SrcColor", GL_SRC_COLOR},
    {"InvSrcColor", GL_ONE_MINUS_SRC_COLOR},
    {"SrcAlpha", GL_SRC_ALPHA},
    {"InvSrcAlpha", GL_ONE_MINUS_SRC_ALPHA},
    {"DestAlpha", GL_DST_ALPHA},
    {"InvDestAlpha", GL_ONE_MINUS_DST_ALPHA},
    {"DestColor", GL_DST_COLOR},
    {"InvDestColor", GL_ONE_MINUS_DST_COLOR},
    {"SrcAlphaSat", GL_SRC_ALPHA_SATURATE},
};

const NWordValue kFillModes[] = {
    {"Solid", GL_FILL},
    {"Wireframe", GL_LINE},
    {"Point", GL_POINT},
};

const NWordValue kAddressModes[] = {
    {"Wrap", GL_REPEAT},
    {"Clamp", GL_CLAMP_TO_EDGE},
    {"Border", GL_CLAMP_TO_BORDER},
    {"Mirror", GL_MIRRORED_REPEAT},
    {"MirrorOnce", 0x8743},  // GL_MIRROR_CLAMP_TO_EDGE
};

// "None" gives 0 here. SamplerMinFilter tests the word "None" directly rather than going through
// this table.
const NWordValue kFilters[] = {
    {"Linear", GL_LINEAR},
    {"Point", GL_NEAREST},
    {"None", 0},
};

const NWordValue kParamTypes[] = {
    {"int", SHADER_PARAM_INT},
    {"float", SHADER_PARAM_FLOAT},
    {"vector", SHADER_PARAM_VECTOR},
    {"matrix", SHADER_PARAM_MATRIX},
    {"bool", SHADER_PARAM_BOOL},
    {"texture", SHADER_PARAM_TEXTURE},
};

// "instance" is a second word for the rendinst level, and both map to the same value.
const NWordValue kParamLevels[] = {
    {"material", SHADER_PARAM_LEVEL_MATERIAL},
    {"matinst", SHADER_PARAM_LEVEL_MATINST},
    {"renderable", SHADER_PARAM_LEVEL_RENDERABLE},
    {"rendinst", SHADER_PARAM_LEVEL_RENDINST},
    {"instance", SHADER_PARAM_LEVEL_RENDINST},
};

// Attribute semantics by leading letters, tried in this order.
const NWordValue kStreamUsages[] = {
    {"POSITION", STREAM_USAGE_POSITION},
    {"NORMAL", STREAM_USAGE_NORMAL},
    {"COLOR", STREAM_USAGE_COLOR},
    {"TANGENT", STREAM_USAGE_TANGENT},
    {"BINORMAL", STREAM_USAGE_BINORMAL},
    {"BLENDINDICES", STREAM_USAGE_BLENDINDICES},
    {"BLENDWEIGHT", STREAM_USAGE_BLENDWEIGHT},
};

}  // namespace

// ---- Render states --------------------------------------------------------------

bool RenderStateBool(const NHashedString& value) {
    // Only the exact word "True" is true. Every other value, including an unknown word, reads as
    // false and so disables the state.
    static const NHashedString trueWord("True");
    return value == trueWord;
}

uint32_t RenderStateComparison(const NHashedString& value) {
    static const NWordTable table(kComparisons);
    return table.FindOr(value, GL_ALWAYS);
}

uint32_t RenderStateBlendFactor(const NHashedString& value) {
    static const NWordTable table(kBlendFactors);
    return table.FindOr(value, GL_ONE);
}

uint32_t RenderStateFillMode(const NHashedString& value) {
    static const NWordTable table(kFillModes);
    return table.FindOr(value, GL_FILL);
}

// The text is a decimal byte mapped to 0..1. For example, "128" gives 128/255, about 0.502; "300"
// gives 1.0; and "-5", a non-number or null gives 0.
float RenderStateAlphaRef(const char* text) {
    // strtol saturates where atoi's overflow is undefined; the clamp follows.
    const long value = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    if (value <= 0)
        return 0.0f;
    if (value >= 255)
        return 1.0f;
    return float(value) / 255.0f;
}

// For "CW", culling is enabled and the front face is GL_CCW, so clockwise triangles are the ones
// treated as back faces. Any other word leaves the state as constructed, and ApplyRenderStates
// then skips the cull mode only when cull.known is false.
NCullModeState RenderStateCullMode(const NHashedString& value) {
    static const NHashedString noneWord("None");
    static const NHashedString clockwiseWord("CW");
    static const NHashedString counterClockwiseWord("CCW");
    NCullModeState state;
    // The words name the winding that is culled: GL names the one kept.
    if (value == noneWord) {
        state.known = true;
        state.cullEnabled = false;
        state.frontFace = GL_CCW;
    } else if (value == clockwiseWord) {
        state.known = true;
        state.cullEnabled = true;
        state.frontFace = GL_CCW;
    } else if (value == counterClockwiseWord) {
        state.known = true;
        state.cullEnabled = true;
        state.frontFace = GL_CW;
    }
    return state;
}

// ---- Sampler states --------------------------------------------------------------

uint32_t SamplerAddressMode(const NHashedString& value) {
    static const NWordTable table(kAddressModes);
    return table.FindOr(value, GL_REPEAT);
}

uint32_t SamplerFilter(const NHashedString& value) {
    static const NWordTable table(kFilters);
    return table.FindOr(value, GL_LINEAR);
}

// Without mipmaps the mip filter is ignored and only MinFilter counts. With mipmaps the two words
// pick one GL filter: for example, Point with Linear gives GL_NEAREST_MIPMAP_LINEAR, and Linear
// with None gives GL_LINEAR. Any unlisted pair falls through to GL_LINEAR_MIPMAP_LINEAR.
uint32_t SamplerMinFilter(const NHashedString& minFilter, const NHashedString& mipFilter, bool mipmapped) {
    if (!mipmapped)
        return SamplerFilter(minFilter);
    static const NHashedString linearWord("Linear");
    static const NHashedString pointWord("Point");
    static const NHashedString noneWord("None");
    if (mipFilter == noneWord) {
        if (minFilter == linearWord)
            return GL_LINEAR;
        if (minFilter == pointWord)
            return GL_NEAREST;
    } else if (minFilter == linearWord) {
        if (mipFilter == linearWord)
            return GL_LINEAR_MIPMAP_LINEAR;
        if (mipFilter == pointWord)
            return GL_LINEAR_MIPMAP_NEAREST;
    } else if (minFilter == pointWord) {
        if (mipFilter == linearWord)
            return GL_NEAREST_MIPMAP_LINEAR;
        if (mipFilter == pointWord)
            return GL_NEAREST_MIPMAP_NEAREST;
    }
    return GL_LINEAR_MIPMAP_LINEAR;
}

// The text is two prefix characters, which are not checked, then eight hex digits in alpha, red,
// green, blue order; characters beyond those ten are ignored. For example, "0x80FF0000" gives
// bytes {0x80, 0xFF, 0x00, 0x00} and RGBA (1, 0, 0, 0.502).
bool ParseBorderColor(const char* text, float outRGBA[4]) {
    constexpr size_t kPrefixLength = 2;
    constexpr size_t kDigitCount = 8;
    if (text == nullptr || std::strlen(text) < kPrefixLength + kDigitCount)
        return false;
    uint8_t bytes[4];  // alpha, red, green, blue as written
    for (int i = 0; i < 4; ++i) {
        const int high = HexDigitValue(static_cast<unsigned char>(text[kPrefixLength + 2 * i]));
        const int low = HexDigitValue(static_cast<unsigned char>(text[kPrefixLength + 2 * i + 1]));
        // A stray character counts as the digit 0, as in every hexadecimal
        // text the engine reads.
        bytes[i] = uint8_t((high < 0 ? 0 : high) * 16 + (low < 0 ? 0 : low));
    }
    // The bytes are reordered from the written alpha-first order to the red, green, blue, alpha
    // order that GL expects.
    outRGBA[0] = bytes[1] / 255.0f;
    outRGBA[1] = bytes[2] / 255.0f;
    outRGBA[2] = bytes[3] / 255.0f;
    outRGBA[3] = bytes[0] / 255.0f;
    return true;
}

// ---- Uniforms and attributes -----------------------------------------------------

StreamUsage ParseStreamUsage(const char* text) {
    // Matching is by case-insensitive prefix, tried in table order, so "position1" or "NORMALS"
    // still match. The first entry that is a prefix wins.
    if (text == nullptr)
        return STREAM_USAGE_NONE;
    for (const NWordValue& entry : kStreamUsages) {
        if (strncasecmp(text, entry.word, std::strlen(entry.word)) == 0)
            return StreamUsage(entry.value);
    }
    static const char kTexCoord[] = "TEXCOORD";
    const size_t length = std::strlen(text);
    // sizeof includes the terminator, so the length must be 9: the eight letters plus exactly one
    // character. "TEXCOORD3" gives TEXCOORD0 + 3, while "TEXCOORD" alone or "TEXCOORD10" gives
    // none.
    if (length == sizeof(kTexCoord) && strncasecmp(text, kTexCoord, sizeof(kTexCoord) - 1) == 0) {
        const char digit = text[length - 1];
        // Only 0-7: 8 and 9 would land on the blend semantics.
        if (digit >= '0' && digit <= '7')
            return StreamUsage(STREAM_USAGE_TEXCOORD0 + (digit - '0'));
    }
    return STREAM_USAGE_NONE;
}

EShaderParamType ParseShaderParamType(const char* word) {
    static const NWordTable table(kParamTypes);
    // An unknown type word gives SHADER_PARAM_UNKNOWN. In ParseShaderParamLevel below, an unknown
    // level word falls back to the material level instead.
    return EShaderParamType(table.FindOr(NHashedString(word), SHADER_PARAM_UNKNOWN));
}

EShaderParamLevel ParseShaderParamLevel(const char* word) {
    static const NWordTable table(kParamLevels);
    return EShaderParamLevel(table.FindOr(NHashedString(word), SHADER_PARAM_LEVEL_MATERIAL));
}

// The value is "type,count,level"; for example, "float,4,material" gives a float type, count 4 and
// material level. With fewer than three words it returns false and leaves outEntry untouched.
// Extra words are ignored, and a count that is not a number becomes 0.
bool ParseUniformEntry(const NString& value, NUniformEntry& outEntry) {
    NUtilVector<NString> words;
    if (value.Split(",", words) < 3)
        return false;
    outEntry.type = ParseShaderParamType(words[0].c_str());
    outEntry.count = std::atoi(words[1].c_str());
    outEntry.level = ParseShaderParamLevel(words[2].c_str());
    return true;
}

// ---- Applying a pass's states -------------------------------------------------------

void NRenderer::ApplyRenderStates() {
    // Only the states named in the current technique pass are changed; every other GL state keeps
    // whatever the previous pass left. With no current pass, nothing is changed.
    NGLObjectTechniquePass* pass = currentTechniquePass;
    if (pass == nullptr)
        return;
    static const NHashedString alphaBlendEnable("AlphaBlendEnable", true);
    static const NHashedString srcBlend("SrcBlend", true);
    static const NHashedString destBlend("DestBlend", true);
    static const NHashedString alphaTestEnable("AlphaTestEnable", true);
    static const NHashedString alphaFunc("AlphaFunc", true);
    static const NHashedString alphaRef("AlphaRef", true);
    static const NHashedString zEnable("ZEnable", true);
    static const NHashedString zWriteEnable("ZWriteEnable", true);
    static const NHashedString zFunc("ZFunc", true);
    static const NHashedString fillMode("FillMode", true);
    static const NHashedString cullMode("CullMode", true);

    // Whether each blend factor was named, not whether it is non-zero: GL_ZERO
    // is 0, and "Zero" must set the blend rather than keep the previous one.
    bool hasSrcBlend = false;
    bool hasDestBlend = false;
    uint32_t srcFactor = GL_ONE;
    uint32_t destFactor = GL_ONE;
    bool hasAlphaFunc = false;
    uint32_t alphaFunction = GL_ALWAYS;
    // This is the reference used when the pass names AlphaFunc but no AlphaRef.
    float alphaReference = 0.0f;

    // The blend factors and the alpha function are only collected in this loop and applied after
    // it. This way AlphaRef is used whether it comes before or after AlphaFunc in the map's
    // iteration order.
    for (NUtilMapIter<NHashedString, NHashedString> it(pass->renderStates); it.isValid(); it.next()) {
        const NHashedString& name = it.current->key;
        const NHashedString& value = it.current->value;
        if (name == alphaBlendEnable) {
            if (RenderStateBool(value))
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
        } else if (name == srcBlend) {
            hasSrcBlend = true;
            srcFactor = RenderStateBlendFactor(value);
        } else if (name == destBlend) {
            hasDestBlend = true;
            destFactor = RenderStateBlendFactor(value);
        } else if (name == alphaTestEnable) {
            if (RenderStateBool(value))
                glEnable(GL_ALPHA_TEST);
            else
                glDisable(GL_ALPHA_TEST);
        } else if (name == alphaFunc) {
            hasAlphaFunc = true;
            alphaFunction = RenderStateComparison(value);
        } else if (name == alphaRef) {
            alphaReference = RenderStateAlphaRef(value.GetString());
        } else if (name == zEnable) {
            if (RenderStateBool(value))
                glEnable(GL_DEPTH_TEST);
            else
                glDisable(GL_DEPTH_TEST);
        } else if (name == zWriteEnable) {
            glDepthMask(RenderStateBool(value) ? GL_TRUE : GL_FALSE);
        } else if (name == zFunc) {
            glDepthFunc(RenderStateComparison(value));
        } else if (name == fillMode) {
            glPolygonMode(GL_FRONT_AND_BACK, RenderStateFillMode(value));
        } else if (name == cullMode) {
            const NCullModeState cull = RenderStateCullMode(value);
            // An unknown cull word changes neither culling nor the front face.
            if (cull.known) {
                if (cull.cullEnabled)
                    glEnable(GL_CULL_FACE);
                else
                    glDisable(GL_CULL_FACE);
                glFrontFace(cull.frontFace);
            }
        }
        // "StencilEnable" and every other name: nothing.
    }

    // If only one of SrcBlend and DestBlend is named, the blend function stays as it was.
    if (hasSrcBlend && hasDestBlend)
        glBlendFunc(srcFactor, destFactor);
    if (hasAlphaFunc)
        glAlphaFunc(alphaFunction, alphaReference);
}

// glTexParameter acts on the texture currently bound to GL_TEXTURE_2D on the active unit. The
// caller must therefore bind the texture before this call, and texture is only used to decide
// whether it has mipmaps.
void NRenderer::ApplySamplerStates(const NHashedString& samplerName, const NTexture* texture) {
    NGLObjectTechniquePass* pass = currentTechniquePass;
    // A sampler with no state block in the pass leaves the texture's parameters as they are.
    if (pass == nullptr || !pass->samplerStates.exists(samplerName))
        return;
    static const NHashedString addressU("AddressU", true);
    static const NHashedString addressV("AddressV", true);
    static const NHashedString magFilter("MagFilter", true);
    static const NHashedString minFilter("MinFilter", true);
    static const NHashedString mipFilter("MipFilter", true);
    static const NHashedString borderColor("BorderColor", true);

    bool hasMinFilter = false;
    bool hasMipFilter = false;
    NHashedString minValue;
    NHashedString mipValue;
    const NUtilMap<NHashedString, NHashedString>& block = pass->samplerStates[samplerName];
    for (NUtilMapIter<NHashedString, NHashedString> it(block); it.isValid(); it.next()) {
        const NHashedString& name = it.current->key;
        const NHashedString& value = it.current->value;
        if (name == addressU) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(SamplerAddressMode(value)));
        } else if (name == addressV) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(SamplerAddressMode(value)));
        } else if (name == magFilter) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(SamplerFilter(value)));
        } else if (name == minFilter) {
            hasMinFilter = true;
            minValue = value;
        } else if (name == mipFilter) {
            hasMipFilter = true;
            mipValue = value;
        } else if (name == borderColor) {
            float colour[4];
            // Short values were dropped (and logged) when the pass was read.
            if (ParseBorderColor(value.GetString(), colour))
                glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, colour);
        }
    }

    // The min filter is written only when both MinFilter and MipFilter are named, because the GL
    // value combines the two words. Otherwise it stays unchanged.
    if (!hasMinFilter || !hasMipFilter)
        return;
    bool mipmapped = false;
    if (texture != nullptr) {
        // Any level count other than 1 or -1, such as 0 or 5, counts as mipmapped, and so does a
        // texture backed by a mipmapped render target. A null texture counts as not mipmapped. For
        // example, with levelCount 1 and no render target, "Point" gives GL_NEAREST whatever the
        // mip filter says.
        mipmapped = (texture->levelCount != 1 && texture->levelCount != -1) ||
                    (texture->renderTarget != nullptr && texture->renderTarget->mipMapped);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(SamplerMinFilter(minValue, mipValue, mipmapped)));
}
