// The console and menu backdrops and their material (see Backdrop.h).

#include "engine/renderer/Backdrop.h"

#include <cstdint>
#include <cstring>

#include "engine/foundation/Log.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/RendererHost.h"
#include "engine/renderer/ShaderParams.h"
#include "engine/renderer/VertexStream.h"

namespace {

// Slot indices into the streams array built in the constructor; NMenuBackdrop uses the colour slot
// again to lock and rewrite that stream, so both must match the order given to CreateBuffers.
constexpr int kPositionStream = 0;
constexpr int kColorStream = 1;

const float kPositions[NConsoleBackdrop::kVertexCount][3] = {
    {-1.0f, 0.0f, 0.0f},
    {1.0f, 0.0f, 0.0f},
    {-1.0f, 1.0f, 0.0f},
    {1.0f, 1.0f, 0.0f},
};

// Bytes in memory order; the alpha byte is last.
const uint8_t kConsoleColors[NConsoleBackdrop::kVertexCount][4] = {
    {0, 0, 0, 255},
    {0, 0, 0, 192},
    {32, 32, 32, 255},
    {32, 32, 32, 192},
};

// Same vertex order as kPositions: vertices 0 and 1 sit on y = 0 and vertices 2 and 3 on y = 1, so
// the first pair gets alpha 128 and the second 192; the table must stay exactly as large as
// kConsoleColors, since NMenuBackdrop copies sizeof of this table over the colour stream.
const uint8_t kMenuColors[NConsoleBackdrop::kVertexCount][4] = {
    {0, 0, 0, 128},
    {0, 0, 0, 128},
    {0, 0, 0, 192},
    {0, 0, 0, 192},
};

// Two triangles, 0-2-1 and 1-2-3, share the diagonal from vertex 1 to vertex 2 and together cover
// the quad; the six entries must match kIndexCount.
const uint16_t kIndices[NConsoleBackdrop::kIndexCount] = {0, 2, 1, 1, 2, 3};

// A function-local static, built on the first call, so the material's load and the release in its
// destructor use one and the same key.
const NHashedString& BackdropShaderKey() {
    static const NHashedString key("__Console_Backdrop Shader");
    return key;
}

}  // namespace

// ---- NConsoleBackdrop ----------------------------------------------------------------

NConsoleBackdrop::NConsoleBackdrop() {
    NVertStr streams[2];
    streams[kPositionStream].data = kPositions;
    streams[kPositionStream].stride = 3 * sizeof(float);
    streams[kPositionStream].usage = STREAM_USAGE_POSITION;
    streams[kColorStream].data = kConsoleColors;
    // Four bytes per vertex, one byte for each colour channel in the order of the tables above.
    streams[kColorStream].stride = 4;
    streams[kColorStream].usage = STREAM_USAGE_COLOR;
    primitiveType = MESH_PRIMITIVE_TRIANGLES;
    // A refusal is only logged; the object is still constructed.
    if (!CreateBuffers(streams, 2, kVertexCount, kIndices, kIndexCount))
        NLogger::Log("NConsoleBackdrop: the quad's buffers were refused; it draws nothing");
}

NConsoleBackdrop::~NConsoleBackdrop() { ReleaseBuffers(); }

bool NConsoleBackdrop::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                         NShaderParamInformant* requester) {
    static const NHashedString wvpMatName("wvpMat");
    if (mapping->name == wvpMatName) {
        mapping->SetMatrix(transform);
        return true;
    }
    return NMesh::InformShaderParam(mapping, passId, requester);
}

// Example: SetHeight(300) maps y = 1 to -300, so the quad spans 0 to -300 pixels downward; with a
// 720-pixel game height the effect's 2 / 720 factor turns that into about 0.83 clip units.
void NConsoleBackdrop::SetHeight(float height) { transform = MatrixScale(NVec3(1.0f, -height, 0.0f)); }

// ---- NMenuBackdrop -------------------------------------------------------------------

NMenuBackdrop::NMenuBackdrop() {
    // The base constructor has already run; without a stream set there is nothing to recolour, and
    // the quad is left as the base built it.
    if (streamSet == nullptr)
        return;
    void* colors = streamSet->LockStream(kColorStream, true);
    if (colors == nullptr) {
        NLogger::Log("NMenuBackdrop: the colour stream could not be mapped; it keeps the console's colours");
        return;
    }
    // Overwrites the colours of all four vertices, 16 bytes, in place; positions and indices stay
    // the console's.
    memcpy(colors, kMenuColors, sizeof(kMenuColors));
    streamSet->UnlockStream(kColorStream);
}

// ---- NConsoleBackdropMaterial --------------------------------------------------------

NConsoleBackdropMaterial::NConsoleBackdropMaterial() {
    // The key from BackdropShaderKey names the loaded shader so that the destructor can release
    // the same one.
    NShader* shader = NRenderer::GetInstance()->LoadShader("__YOTL_Console_Backdrop.fxo", BackdropShaderKey());
    static const NHashedString techniqueName("Backdrop");
    if (SetTechnique(shader, techniqueName) == nullptr)
        NLogger::Log("NConsoleBackdropMaterial: no technique \"Backdrop\"; the backdrop draws nothing");
}

NConsoleBackdropMaterial::~NConsoleBackdropMaterial() { NRenderer::GetInstance()->ReleaseShader(BackdropShaderKey()); }

bool NConsoleBackdropMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                                 NShaderParamInformant* requester) {
    static const NHashedString invHalfScreenHeightName("invHalfScreenHeight");
    static const NHashedString backdropOpacityName("BackdropOpacity");

    const NHashedString& name = mapping->name;
    if (name == invHalfScreenHeightName) {
        const NRendererHost& host = NRendererHost::Get();
        // At least one pixel, before the game shell has a resolution.
        const float height =
            host.GetBackBufferHeight() > 0 ? float(host.GetBackBufferHeight()) : 1.0f;
        // Example: a 720-pixel game height gives 2 / 720, about 0.00278, the factor that turns the
        // pixel heights set by SetHeight into clip units.
        mapping->SetFloat(2.0f / height);
        return true;
    }
    if (name == backdropOpacityName) {
        mapping->SetFloat(1.0f);
        return true;
    }
    return NMaterial::InformShaderParam(mapping, passId, requester);
}
