// Quad batches drawn through a mesh's dynamic buffers (see QuadBatch.h).

#include "engine/renderer/QuadBatch.h"

#include "engine/foundation/UtilVector.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/Mesh.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/VertexStream.h"

namespace {

// Stream order of the dynamic set.
enum QuadStream { STREAM_POSITION, STREAM_TEXCOORD0, STREAM_TEXCOORD1, STREAM_COLOR, STREAM_COUNT };

// Copies into the locked stream and then unlocks it. When LockStream returns null the copy is
// skipped and the stream keeps whatever it held before.
void CopyIntoStream(NVertexStreamSet* streamSet, int streamIndex, const void* data, size_t bytes) {
    if (void* target = streamSet->LockStream(streamIndex, true)) {
        memcpy(target, data, bytes);
        streamSet->UnlockStream(streamIndex);
    }
}

}  // namespace

void RenewQuadBuffers(NMesh* mesh, const NQuadStreams& streams) {
    NRenderer* renderer = NRenderer::GetInstance();
    // Registration happens even when the renderer is not initialised yet; in that case the mesh is
    // left without buffers.
    renderer->RegisterResource(mesh);
    // GL buffers need the renderer's context.
    if (!renderer->IsInitialised())
        return;
    NVertStr descriptors[STREAM_COUNT];
    // Each descriptor names the batch array that fills the stream, its stride in bytes (12 for
    // positions, 8 for each coordinate pair, 4 for a colour) and its usage. The order must match
    // QuadStream, because DrawQuadStreams locks streams by these indices.
    descriptors[STREAM_POSITION] = {streams.positions, 3 * int(sizeof(float)), STREAM_USAGE_POSITION, true};
    descriptors[STREAM_TEXCOORD0] = {streams.texCoords, 2 * int(sizeof(float)), STREAM_USAGE_TEXCOORD0, true};
    descriptors[STREAM_TEXCOORD1] = {streams.modCoords, 2 * int(sizeof(float)), STREAM_USAGE_TEXCOORD1, true};
    descriptors[STREAM_COLOR] = {streams.colors, int(sizeof(uint32_t)), STREAM_USAGE_COLOR, true};
    mesh->streamSet = new NVertexStreamSet;
    if (!mesh->streamSet->Create(descriptors, STREAM_COUNT, streams.maxVertices)) {
        delete mesh->streamSet;
        mesh->streamSet = nullptr;
    }

    // Quads are top-left, top-right, bottom-left, bottom-right.
    const int quadCount = streams.maxVertices / 4;
    NUtilVector<uint16_t> indices;
    // Example: maxVertices 8 gives two quads and 12 indices: 0,2,1, 1,2,3, 4,6,5, 5,6,7.
    indices.setSize(uint32_t(quadCount) * 6);
    for (int quad = 0; quad < quadCount; ++quad) {
        const uint16_t base = uint16_t(quad * 4);
        const uint16_t order[6] = {base, uint16_t(base + 2), uint16_t(base + 1),
                                   uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 3)};
        memcpy(&indices[uint32_t(quad) * 6], order, sizeof(order));
    }
    mesh->indexBuffer = new NIndexBuffer16;
    if (!CreateIndexBuffer16(*mesh->indexBuffer, indices.items, int(indices.count), false)) {
        delete mesh->indexBuffer;
        mesh->indexBuffer = nullptr;
    }
}

void DrawQuadStreams(NRenderer* renderer, NMesh* mesh, const NQuadStreams& streams, int vertexCount) {
    NVertexStreamSet* streamSet = mesh->streamSet;
    if (vertexCount < 2 || streamSet == nullptr || mesh->indexBuffer == nullptr || renderer == nullptr)
        return;
    const size_t count = size_t(vertexCount);
    CopyIntoStream(streamSet, STREAM_POSITION, streams.positions, count * 3 * sizeof(float));
    CopyIntoStream(streamSet, STREAM_TEXCOORD0, streams.texCoords, count * 2 * sizeof(float));
    CopyIntoStream(streamSet, STREAM_TEXCOORD1, streams.modCoords, count * 2 * sizeof(float));
    CopyIntoStream(streamSet, STREAM_COLOR, streams.colors, count * sizeof(uint32_t));
    renderer->SetVertexStreams(streamSet);
    renderer->SetIndexBuffer(mesh->indexBuffer);
    // Four vertices make one quad of two triangles, hence vertexCount / 2: 12 vertices draw 6
    // triangles from the first 18 indices.
    renderer->DrawIndexedTriangles(vertexCount / 2);
}
