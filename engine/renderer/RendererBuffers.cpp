// NRenderer: vertex and index buffers, the binding of a stream set to the
// current program's attributes, and the indexed draw calls.
//
// Draw calls never reach past what is bound: the index count is clamped to
// the bound index buffer, and a buffer whose largest index lies past the
// bound stream set's vertices is not drawn at all, since GL would read
// attribute data beyond the end of the vertex buffers.

#include <GL/glew.h>

#include <cstring>

#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/GLObject.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/VertexStream.h"

namespace {

// Attribute locations that binding a stream set always sweeps.
constexpr int kSweptAttributeLocations = 16;

// Linear scan over the list. Here it checks whether a GL attribute location was enabled by the set
// just bound.
bool Contains(const NUtilVector<int>& list, int value) {
    for (uint32_t i = 0; i < list.count; ++i) {
        if (list[i] == value)
            return true;
    }
    return false;
}

}  // namespace

// ---- Vertex buffers ------------------------------------------------------------

bool NRenderer::CreateVertexBuffer(int sizeInBytes, bool dynamic, bool, NGLObjectVertexBuffer** outBuffer) {
    // A null out-pointer returns false before any GL call. Nulling *outBuffer first means every
    // later false leaves the caller holding null.
    if (outBuffer == nullptr)
        return false;
    *outBuffer = nullptr;
    // A zero or negative size is refused before glGenBuffers, so a refused request creates no GL
    // buffer name.
    if (sizeInBytes < 1)
        return false;
    GLuint id = 0;
    glGenBuffers(1, &id);
    // Binds only to allocate storage, with no initial data. Attribute pointers are tied to this
    // buffer later, when SetVertexStreams binds it again.
    glBindBuffer(GL_ARRAY_BUFFER, id);
    glBufferData(GL_ARRAY_BUFFER, sizeInBytes, nullptr, dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    NGLObjectVertexBuffer* buffer = NGLObjMgr::CreateObject<NGLObjectVertexBuffer>(id);
    buffer->dynamic = dynamic;
    *outBuffer = buffer;
    return true;
}

void* NRenderer::LockVertexBuffer(NGLObjectVertexBuffer* buffer, int, int, bool writeOnly, bool) {
    if (buffer == nullptr)
        return nullptr;
    // Unbinding right after glMapBuffer keeps the mapping, because it belongs to the buffer object
    // and not to the binding point. The result is null when GL refuses to map. With writeOnly, the
    // pointer must not be read.
    glBindBuffer(GL_ARRAY_BUFFER, buffer->id);
    void* data = glMapBuffer(GL_ARRAY_BUFFER, writeOnly ? GL_WRITE_ONLY : GL_READ_WRITE);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return data;
}

void NRenderer::UnlockVertexBuffer(NGLObjectVertexBuffer* buffer) {
    if (buffer == nullptr)
        return;
    // Unmapping acts through a binding point, so the buffer is bound again. Each Lock needs its
    // Unlock before GL draws from the buffer.
    glBindBuffer(GL_ARRAY_BUFFER, buffer->id);
    glUnmapBuffer(GL_ARRAY_BUFFER);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void NRenderer::ReleaseVertexBuffer(NGLObjectVertexBuffer* buffer) {
    if (buffer == nullptr)
        return;
    // Without a context, the GL delete is skipped but the wrapper is still destroyed.
    if (context != nullptr)
        glDeleteBuffers(1, &buffer->id);
    NGLObjMgr::DestroyObject(buffer);
}

void NRenderer::CreateVertexDeclaration(const NVertStr* descriptors, int count,
                                        NGLObjectVertexDeclaration** outDeclaration) {
    if (outDeclaration == nullptr)
        return;
    // A declaration has no GL name. It only copies the descriptors, which SetVertexStreams reads
    // by stream position.
    NGLObjectVertexDeclaration* declaration = NGLObjMgr::CreateObject<NGLObjectVertexDeclaration>(0);
    // Null descriptors or a count of zero or less give an empty declaration. SetVertexStreams then
    // uses the stream set's own usages and strides.
    for (int i = 0; descriptors != nullptr && i < count; ++i)
        declaration->elements.push(descriptors[i]);
    *outDeclaration = declaration;
}

void NRenderer::ReleaseVertexDeclaration(NGLObjectVertexDeclaration* declaration) {
    NGLObjMgr::DestroyObject(declaration);
}

// ---- Index buffers ---------------------------------------------------------------
// The element buffer binding is what glDrawElements reads, so every operation
// that binds another element buffer puts the bound holder's buffer back.

void NRenderer::RestoreIndexBinding() {
    // Zero, which unbinds the element buffer, when no holder is bound or the bound holder has no
    // buffer.
    const GLuint id = boundIndexBuffer != nullptr && boundIndexBuffer->buffer != nullptr ? boundIndexBuffer->buffer->id
                                                                                          : 0;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, id);
}

// Nulled first so that a refused size leaves no stale buffer in the holder.
bool NRenderer::CreateIndexBuffer(int sizeInBytes, int, bool dynamic, NIndexBuffer16& holder) {
    holder.buffer = nullptr;
    if (sizeInBytes < 1)
        return false;
    GLuint id = 0;
    glGenBuffers(1, &id);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, id);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeInBytes, nullptr, dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    // Allocating bound the new buffer to the element target. Putting the bound holder's buffer
    // back keeps draw calls reading the right indices.
    RestoreIndexBinding();
    NGLObjectIndexBuffer* buffer = NGLObjMgr::CreateObject<NGLObjectIndexBuffer>(id);
    buffer->dynamic = dynamic;
    holder.buffer = buffer;
    return true;
}

void* NRenderer::LockIndexBuffer(NGLObjectIndexBuffer* buffer, int, int) {
    if (buffer == nullptr)
        return nullptr;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer->id);
    void* data = glMapBuffer(GL_ELEMENT_ARRAY_BUFFER, GL_READ_WRITE);
    // The mapping survives the rebinding, as with vertex buffers.
    RestoreIndexBinding();
    return data;
}

void NRenderer::UnlockIndexBuffer(NGLObjectIndexBuffer* buffer) {
    if (buffer == nullptr)
        return;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer->id);
    glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
    RestoreIndexBinding();
}

void NRenderer::ReleaseIndexBuffer(NIndexBuffer16& holder) {
    if (boundIndexBuffer == &holder) {
        // A released holder must not stay bound: its next buffer would be
        // skipped as "already bound".
        boundIndexBuffer = nullptr;
        // A zero count makes DrawableIndexCount return 0 until SetIndexBuffer binds again.
        boundIndexCount = 0;
        if (context != nullptr)
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    // Clearing the marker lets a later refusal of this holder be logged again.
    if (lastRefusedIndexBuffer == &holder)
        lastRefusedIndexBuffer = nullptr;
    if (holder.buffer == nullptr)
        return;
    if (context != nullptr)
        glDeleteBuffers(1, &holder.buffer->id);
    NGLObjMgr::DestroyObject(holder.buffer);
    holder.buffer = nullptr;
}

// ---- Binding -------------------------------------------------------------------

void NRenderer::ForgetBoundStreams() {
    // Only the pointers are cleared; the counts and GL state stay. The next SetVertexStreams or
    // SetIndexBuffer call then binds even the same object instead of returning early.
    boundVertexStreams = nullptr;
    boundIndexBuffer = nullptr;
}

void NRenderer::OnVertexStreamsReleased(NVertexStreamSet* streamSet) {
    // Only the bound set has attribute state here; any other set returns at once.
    if (streamSet == nullptr || streamSet != boundVertexStreams)
        return;
    boundVertexStreams = nullptr;
    boundVertexCount = 0;
    if (context != nullptr) {
        // Disables the attributes this set enabled, so none keeps pointing into the released
        // buffers.
        for (uint32_t i = 0; i < enabledAttributes.count; ++i)
            glDisableVertexAttribArray(enabledAttributes[i]);
    }
    enabledAttributes.setSize(0);
}

void NRenderer::SetVertexStreams(NVertexStreamSet* streamSet) {
    // An empty set is ignored and the old binding stays. For the same set, the early return does
    // not look at the current pass.
    if (streamSet == nullptr || streamSet->vertexCount <= 0 || streamSet == boundVertexStreams)
        return;
    boundVertexStreams = streamSet;

    // The old list is kept so that locations at or past 16 enabled by the old set can be disabled
    // once the new list is built.
    NUtilVector<int> previouslyEnabled;
    previouslyEnabled.copyFrom(enabledAttributes);
    enabledAttributes.setSize(0);

    NGLObjectTechniquePass* pass = currentTechniquePass;
    const NGLObjectVertexDeclaration* declaration = streamSet->declaration;
    // With no current pass, nothing is enabled and the sweep below disables locations 0 to 15.
    for (int i = 0; pass != nullptr && i < streamSet->streamCount; ++i) {
        const StreamUsage usage = streamSet->usages[i];
        // Skipped: streams whose usage the pass maps to no attribute name, and streams with no
        // buffer.
        if (!pass->attributes.exists(usage) || streamSet->buffers[i] == nullptr)
            continue;
        const char* attributeName = pass->attributes[usage].GetString();
        // glVertexAttribPointer ties the attribute to whatever array buffer is bound, and its null
        // pointer means offset 0 in that buffer.
        glBindBuffer(GL_ARRAY_BUFFER, streamSet->buffers[i]->id);
        const GLint location = attributeName != nullptr ? glGetAttribLocation(pass->program, attributeName) : -1;
        if (location != -1) {
            // Declaration element i describes stream i. Without one, the stream's own usage and
            // stride are used.
            const NVertStr* element =
                declaration != nullptr && uint32_t(i) < declaration->elements.count ? &declaration->elements[i]
                                                                                    : nullptr;
            const StreamUsage elementUsage = element != nullptr ? element->usage : usage;
            const int stride = element != nullptr ? element->stride : streamSet->strides[i];
            // Colour and blend-index streams hold one byte per component. Usages from position to
            // blend weight hold 4-byte floats. A float stride of 12 gives size 3, and 3*4 == 12
            // passes. A colour stride of 4 gives 4 bytes. A float stride of 6 gives size 1, and 4
            // != 6 is refused.
            const bool bytes = elementUsage == STREAM_USAGE_COLOR || elementUsage == STREAM_USAGE_BLENDINDICES;
            int size = -1;
            if (bytes)
                size = stride;
            else if (elementUsage >= STREAM_USAGE_POSITION && elementUsage <= STREAM_USAGE_BLENDWEIGHT)
                size = stride / 4;
            // Tightly packed streams: the attribute must cover the stride
            // exactly, or GL would read past the last vertex (or reject the
            // size and keep a previous set's pointer).
            const int componentBytes = bytes ? 1 : 4;
            // 1 to 4 components is the range glVertexAttribPointer accepts.
            if (size >= 1 && size <= 4 && size * componentBytes == stride) {
                enabledAttributes.push(location);
                glEnableVertexAttribArray(location);
                // A stride of 0 tells GL the data is tightly packed. Colour bytes are normalized
                // to 0..1, while blend indices reach the shader as their integer values in float.
                glVertexAttribPointer(location, size, bytes ? GL_UNSIGNED_BYTE : GL_FLOAT,
                                      elementUsage == STREAM_USAGE_COLOR ? GL_TRUE : GL_FALSE, 0, nullptr);
            } else {
                NLogger::Log(FormatTempString("SetVertexStreams: stream %d (usage %d, stride %d) has no valid "
                                              "attribute format; not bound",
                                              i, int(elementUsage), stride));
            }
        }
        // The attribute keeps its buffer after the array binding is cleared.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    // Disables every location from 0 to 15 not enabled by this set, including those the previous
    // set left on.
    for (int location = 0; location < kSweptAttributeLocations; ++location) {
        if (!Contains(enabledAttributes, location))
            glDisableVertexAttribArray(location);
    }
    // Locations past the swept range that the previous set enabled.
    for (uint32_t i = 0; i < previouslyEnabled.count; ++i) {
        const int location = previouslyEnabled[i];
        if (location >= kSweptAttributeLocations && !Contains(enabledAttributes, location))
            glDisableVertexAttribArray(location);
    }
    // Set last. DrawableIndexCount compares the bound buffer's largest index against this count.
    boundVertexCount = streamSet->vertexCount;
}

void NRenderer::SetIndexBuffer(NIndexBuffer16* holder) {
    if (holder == nullptr || holder->indexCount < 1 || holder->buffer == nullptr) {
        // Unbind rather than keep the previous mesh's indices for this one.
        boundIndexBuffer = nullptr;
        boundIndexCount = 0;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        return;
    }
    if (holder == boundIndexBuffer)
        return;
    // The index count is read from the holder only here, when it is bound.
    boundIndexBuffer = holder;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, holder->buffer->id);
    boundIndexCount = holder->indexCount;
}

// ---- Draw calls ------------------------------------------------------------------

int NRenderer::DrawableIndexCount(int requestedPrimitives, int indicesPerPrimitive) {
    // With no bound indices, every draw call draws nothing.
    if (boundIndexBuffer == nullptr || boundIndexCount <= 0)
        return 0;
    // An index equal to the vertex count is already past the end: with 100 vertices, index 99 is
    // drawn but 100 is refused. The log line is written once per refused holder, not once per
    // frame.
    if (boundIndexBuffer->maxIndex >= boundVertexCount) {
        if (lastRefusedIndexBuffer != boundIndexBuffer) {
            NLogger::Log(FormatTempString("Draw refused: index %d is past the %d bound vertices",
                                          boundIndexBuffer->maxIndex, boundVertexCount));
            lastRefusedIndexBuffer = boundIndexBuffer;
        }
        return 0;
    }
    // -1 asks for every bound index.
    if (requestedPrimitives == -1)
        return boundIndexCount;
    if (requestedPrimitives < 0)
        return 0;
    // The product is taken in 64 bits so that huge requests cannot overflow. For 10 triangles with
    // 24 bound indices, 30 is wanted and 24 is drawn.
    const int64_t wanted = int64_t(requestedPrimitives) * indicesPerPrimitive;
    return wanted < boundIndexCount ? int(wanted) : boundIndexCount;
}

void NRenderer::DrawIndexedTriangles(int count) {
    const int indices = DrawableIndexCount(count, 3);
    // The indices are 16-bit and read from offset 0 of the bound element buffer.
    if (indices > 0)
        glDrawElements(GL_TRIANGLES, indices, GL_UNSIGNED_SHORT, nullptr);
}

void NRenderer::DrawIndexedLines(int count) {
    const int indices = DrawableIndexCount(count, 2);
    if (indices > 0)
        glDrawElements(GL_LINES, indices, GL_UNSIGNED_SHORT, nullptr);
}

void NRenderer::DrawIndexedPoints(int count) {
    // -1 draws as many points as the bound set has vertices.
    const int indices = DrawableIndexCount(count == -1 ? boundVertexCount : count, 1);
    // With 50 vertices and 80 bound indices, -1 asks for 50 points, so 50 indices are drawn.
    if (indices > 0)
        glDrawElements(GL_POINTS, indices, GL_UNSIGNED_SHORT, nullptr);
}
