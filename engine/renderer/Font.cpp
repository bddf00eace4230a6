// Bitmap fonts (see Font.h).

#include "engine/renderer/Font.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "engine/foundation/Core.h"
#include "engine/foundation/FileSystem.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/MessageBox.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/String.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/GlyphSet.h"
#include "engine/renderer/Renderer.h"

static_assert(NFont::kMaxIndices == NFont::kMaxVertices / 4 * 6, "six indices a quad");

namespace {

constexpr const char* kDefaultGlyphFile = "Font_Tahoma_8_256.uv";
constexpr size_t kGlyphFileHeaderSize = 8;  // magic and version
constexpr size_t kGlyphFileCountAndMetricsSize = 4 + 4 * kGlyphFileMetricsWords;

// ---- Reading the text ----------------------------------------------------------

enum CharKind {
    CHAR_END,        // zero byte, end of the bytes, or a glyph escape cut short
    CHAR_LINEFEED,
    CHAR_PRINTABLE,  // a character with a code (it may have no glyph record)
    CHAR_ESCAPE,     // 0x7F and two 32-bit name ids
    CHAR_SKIP,       // consumed, draws nothing
};

struct TextChar {
    CharKind kind = CHAR_END;
    int bytes = 0;
    uint16_t code = 0;
    uint32_t familyId = 0;
    uint32_t glyphId = 0;
};

// Where a text's bytes end.
struct TextSpan {
    const char* end = nullptr;

    ptrdiff_t Remaining(const char* at) const { return end - at; }
};

// Bytes that draw nothing (unused codes of the old 8-bit code page).
bool IsIgnoredByte(uint8_t byte) {
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

bool IsWordBreak(uint8_t byte) {
    return byte <= 0x20 || byte == NString::kGlyphEscapeByte || IsIgnoredByte(byte);
}

// The decoder's mode: UTF-8 unless the core says otherwise.
bool TextIsUTF8() {
    const NCore* core = NCore::PeekInstance();
    return core == nullptr || core->IsUTF8();
}

// Bytes a UTF-8 sequence claims by its lead byte; 0 for a byte that starts none.
int UTF8SequenceLength(uint8_t lead) {
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

uint32_t ReadLE32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// The character at the text; nothing at or past the span's end is read.
TextChar ReadChar(const char* at, const TextSpan& span) {
    TextChar result;
    const ptrdiff_t remaining = span.Remaining(at);
    if (remaining <= 0)
        return result;
    const uint8_t byte = uint8_t(*at);
    if (byte == 0)
        return result;
    result.bytes = 1;
    if (byte == 0x0A) {
        result.kind = CHAR_LINEFEED;
        return result;
    }
    if (byte == NString::kGlyphEscapeByte) {
        // An escape cut short by the end of the text is its last unit, as
        // NString counts it: nothing of it is read or drawn.
        if (remaining < NString::kGlyphEscapeLength) {
            result.bytes = 0;
            return result;
        }
        const uint8_t* ids = reinterpret_cast<const uint8_t*>(at + 1);
        result.kind = CHAR_ESCAPE;
        result.bytes = NString::kGlyphEscapeLength;
        result.familyId = ReadLE32(ids);
        result.glyphId = ReadLE32(ids + 4);
        return result;
    }
    if (byte < 0x20 || IsIgnoredByte(byte)) {
        result.kind = CHAR_SKIP;
        return result;
    }
    // A stray continuation byte or a sequence the text's end cuts short is
    // one byte that draws nothing: the layout always moves on.
    result.kind = CHAR_SKIP;
    const int claimed = TextIsUTF8() ? UTF8SequenceLength(byte) : 1;
    if (claimed == 0 || claimed > remaining)
        return result;
    int length = 0;
    const uint16_t code = DecodeUTF8Char(at, &length);
    if (length <= 0 || length > claimed)
        return result;
    result.kind = CHAR_PRINTABLE;
    result.bytes = length;
    result.code = code;
    return result;
}

NHashedString NameFromId(uint32_t id) { return NHashedString::FromId(id); }

}  // namespace

const char* GetGlyphFileResultText(NGlyphFileResult result) {
    switch (result) {
    case GLYPH_FILE_OK: return "ok";
    case GLYPH_FILE_NOT_FOUND: return "not found";
    case GLYPH_FILE_TRUNCATED_HEADER: return "shorter than its header";
    case GLYPH_FILE_TRUNCATED_RECORDS: return "holds fewer glyph records than its count";
    }
    return "unknown";
}

// ============================================================================
// Layout: what measuring and drawing share
// ============================================================================

struct NFont::Layout {
    // Sum of the full advances (x scale) of the printable characters from at
    // up to the next word break; 0 when at is a break.
    static float WordWidth(const NFont& font, const char* at, const TextSpan& span, float scaleX) {
        float width = 0.0f;
        while (span.Remaining(at) > 0 && !IsWordBreak(uint8_t(*at))) {
            const TextChar next = ReadChar(at, span);
            if (next.bytes <= 0)
                break;
            if (next.kind == CHAR_PRINTABLE) {
                if (const NFontMapping* mapping = font.FindMapping(next.code))
                    width += (mapping->preAdvance + mapping->width + mapping->postAdvance) * scaleX;
            }
            at += next.bytes;
        }
        return width;
    }

    // The glyph set the font's family map names for the escape's family.
    static NGlyphSet* FindEscapeSet(const NFont& font, const TextChar& escape) {
        const NHashedString family = NameFromId(escape.familyId);
        if (!font.familyMap.exists(family))
            return nullptr;
        const NGlyphSetMgr* registry = NGlyphSetMgr::PeekInstance();
        return registry != nullptr ? registry->FindGlyphSet(family, font.familyMap[family]) : nullptr;
    }
};

// ============================================================================
// NFont
// ============================================================================

NFont::NFont()
    : justify(false), lineSpacing(1.0f), lastLength(0), lastSource(nullptr), bufferFill(0) {
    memset(metrics, 0, sizeof(metrics));
    memset(textBuffer, 0, sizeof(textBuffer));
    queue.noShrink = true;
    RenewDynamic();
}

NFont::~NFont() {
    ReleaseDynamic();
    if (NRenderer* renderer = NRenderer::PeekInstance())
        renderer->UnregisterResource(this);
    familyMap.clear();
    glyphs.clear();
}

const NFontMapping* NFont::FindMapping(uint16_t code) const {
    if (glyphs.root == nullptr)
        return nullptr;
    const auto* node = glyphs.root->find(code);
    return node != nullptr ? &node->value : nullptr;
}

// ---- Glyph file ---------------------------------------------------------------

bool NFont::LoadGlyphFile(const char* path) {
    char* buffer = nullptr;
    int size = -1;
    NGlyphFileResult result = GLYPH_FILE_NOT_FOUND;
    if (path != nullptr &&
        NStreamMgr::GetInstance()->ReadFile(path, &buffer, &size, NStreamMgr::LOOKUP_SOURCES, false) &&
        buffer != nullptr && size >= 0)
        result = ParseGlyphFile(reinterpret_cast<const uint8_t*>(buffer), size_t(size));
    delete[] buffer;
    if (result != GLYPH_FILE_OK) {
        NLogger::Log(FormatTempString("Font: glyph file \"%s\" %s", path != nullptr ? path : "(null)",
                                      GetGlyphFileResultText(result)));
        return false;
    }
    return true;
}

NGlyphFileResult NFont::ParseGlyphFile(const uint8_t* bytes, size_t size) {
    return ParseGlyphFileBytes(bytes, size, metrics, glyphs);
}

NGlyphFileResult ParseGlyphFileBytes(const uint8_t* bytes, size_t size, uint32_t (&outMetrics)[kGlyphFileMetricsWords],
                                     NUtilMap<NFontMapping, unsigned short>& glyphs) {
    if (bytes == nullptr)
        return GLYPH_FILE_TRUNCATED_HEADER;
    // Without the magic the file is the old layout: no version, 8-bit codes.
    size_t offset = 0;
    bool wideCodes = false;
    if (size >= sizeof(kGlyphFileMagic) && memcmp(bytes, kGlyphFileMagic, sizeof(kGlyphFileMagic)) == 0) {
        offset = kGlyphFileHeaderSize;
        wideCodes = true;
    }
    if (size < offset || size - offset < kGlyphFileCountAndMetricsSize)
        return GLYPH_FILE_TRUNCATED_HEADER;
    const int32_t count = int32_t(ReadLE32(bytes + offset));
    offset += 4;
    const size_t recordSize = wideCodes ? kGlyphFileRecordSize : kGlyphFileOldRecordSize;
    const size_t metricsOffset = offset;
    offset += 4 * kGlyphFileMetricsWords;
    // The count is checked against the bytes before anything is stored.
    if (count > 0 && (size - offset) / recordSize < size_t(count))
        return GLYPH_FILE_TRUNCATED_RECORDS;

    for (int word = 0; word < kGlyphFileMetricsWords; ++word)
        outMetrics[word] = ReadLE32(bytes + metricsOffset + 4 * size_t(word));
    for (int32_t index = 0; index < count; ++index) {
        const uint8_t* record = bytes + offset + size_t(index) * recordSize;
        uint16_t code = record[0];
        if (wideCodes)
            code = uint16_t(record[0] | record[1] << 8);
        const uint8_t* fields = record + (wideCodes ? 2 : 1);
        NFontMapping mapping;
        float values[4];
        memcpy(values, fields + 4, sizeof(values));
        mapping.width = float(ReadLE32(fields));
        mapping.topLeft = NVec2(values[0], values[1]);
        mapping.bottomRight = NVec2(values[2], values[3]);
        mapping.preAdvance = float(int32_t(ReadLE32(fields + 20)));
        mapping.postAdvance = float(int32_t(ReadLE32(fields + 24)));
        glyphs.insert(mapping, code);
    }
    return GLYPH_FILE_OK;
}

// ---- Queueing -----------------------------------------------------------------

void NFont::QueueString(const char* text, int32_t byteLength, uint32_t colour, uint32_t colour2, bool useColour2,
                        float x, float y, float scaleX, float scaleY, float wrapWidth, float wrapHeight) {
    if (text == nullptr || byteLength <= 0)
        return;
    QueuedString element;
    element.x = x;
    element.y = y;
    element.scaleX = scaleX;
    element.scaleY = scaleY;
    element.wrapWidth = wrapWidth;
    element.wrapHeight = wrapHeight;
    element.topColor = colour;
    element.bottomColor = useColour2 ? colour2 : colour;
    element.byteLength = byteLength;

    // The same text again (a shadow and its string) shares the last copy, as
    // long as that copy is still in the buffer and still holds these bytes:
    // a caller may rewrite its buffer between two calls.
    const int64_t copyLength = int64_t(byteLength) + 1;
    const int64_t lastStart = int64_t(bufferFill) - lastLength;
    if (text == lastSource && lastLength == copyLength && lastStart >= 0 &&
        memcmp(textBuffer + lastStart, text, size_t(byteLength)) == 0) {
        element.text = textBuffer + lastStart;
        queue.push(element);
        return;
    }
    if (int64_t(bufferFill) + copyLength > kTextBufferSize) {
        ShowMessageBox("Font rendering exceeded maximum characters per frame.", "Dev Error", MESSAGEBOX_ERROR);
        return;
    }
    char* copy = textBuffer + bufferFill;
    memmove(copy, text, size_t(byteLength));
    copy[byteLength] = 0;
    element.text = copy;
    queue.push(element);
    lastSource = text;
    lastLength = int32_t(copyLength);
    bufferFill += int32_t(copyLength);
}

void NFont::QueueShadowedString(const char* text, int32_t byteLength, uint32_t colour, uint32_t colour2,
                                bool useColour2, float x, float y, float scaleX, float scaleY, float wrapWidth,
                                float wrapHeight, float shadowX, float shadowY) {
    const uint32_t shadow = colour & 0xFF000000;
    QueueString(text, byteLength, shadow, shadow, false, x + shadowX, y + shadowY, scaleX, scaleY, wrapWidth,
                wrapHeight);
    QueueString(text, byteLength, colour, colour2, useColour2, x, y, scaleX, scaleY, wrapWidth, wrapHeight);
}

void NFont::ClearQueue() {
    queue.setSize(0);
    bufferFill = 0;
    lastSource = nullptr;
    lastLength = 0;
}

void NFont::Tick(uint8_t, float) { ClearQueue(); }

// ---- Measuring ----------------------------------------------------------------

const char* NFont::MeasureString(const char* text, int32_t length, float* outWidth, float* outHeight, float scaleX,
                                 float scaleY, float wrapWidth, float wrapHeight, int32_t byteLength) const {
    const float lineHeight = float(GetLineHeight());
    const float lineStep = lineHeight * scaleY;
    const float newLine = lineStep * lineSpacing;
    float width = 0.0f;
    float height = lineStep;
    float lineWidth = 0.0f;
    const char* at = text;

    if (text != nullptr && length > 0) {
        // Without a byte length the text ends at its zero byte: a glyph
        // escape cut short there must not read the bytes after it.
        TextSpan span;
        span.end = text + (byteLength >= 0 ? size_t(byteLength) : strlen(text));
        const bool wrapping = wrapWidth > 0.0f || wrapHeight > 0.0f;
        int32_t counted = 0;
        while (counted < length) {
            const TextChar next = ReadChar(at, span);
            if (next.kind == CHAR_END)
                break;
            if (wrapping) {
                if (height > wrapHeight) {
                    height = std::fmax(0.0f, height - newLine);
                    break;
                }
                const float word = Layout::WordWidth(*this, at, span, scaleX);
                if (lineWidth + word > wrapWidth) {
                    width = std::fmax(width, lineWidth);
                    if (0.0f + word > wrapWidth) {
                        // The word fits no line: it would move down line by
                        // line until the height limit ends measuring. Taken
                        // in one step, which also ends when a line takes no
                        // height at all.
                        if (newLine > 0.0f && height + newLine <= wrapHeight)
                            height += std::floor((wrapHeight - height) / newLine) * newLine;
                        break;
                    }
                    lineWidth = 0.0f;
                    height += newLine;
                    continue;  // the same character again, on the new line
                }
            }
            switch (next.kind) {
            case CHAR_PRINTABLE:
                if (const NFontMapping* mapping = FindMapping(next.code))
                    lineWidth += (mapping->preAdvance + mapping->width + mapping->postAdvance) * scaleX;
                break;
            case CHAR_LINEFEED:
                width = std::fmax(width, lineWidth);
                height += newLine;
                lineWidth = 0.0f;
                break;
            case CHAR_ESCAPE:
                if (NGlyphSet* set = Layout::FindEscapeSet(*this, next))
                    set->MeasureGlyph(NameFromId(next.glyphId), &lineWidth, lineHeight, scaleX);
                break;
            default:
                break;
            }
            at += next.bytes;
            ++counted;
        }
    }
    width = std::fmax(width, lineWidth);
    if (outWidth != nullptr)
        *outWidth = width;
    if (outHeight != nullptr)
        *outHeight = height;
    return at;
}

// ---- Drawing ------------------------------------------------------------------

void NFont::RenderWith(NRenderer* renderer, NRenderableInst*) {
    if (renderer == nullptr)
        return;
    const float lineHeight = float(GetLineHeight());

    uint32_t current = 0;
    const QueuedString* string = nullptr;
    const char* at = nullptr;
    TextSpan span;
    float penX = 0.0f;
    float penY = 0.0f;
    auto load = [&](uint32_t index) {
        string = index < queue.count ? &queue[index] : nullptr;
        if (string == nullptr)
            return;
        at = string->text;
        span.end = string->text + string->byteLength;
        penX = string->x;
        penY = -string->y;
    };

    // Spreads the quads of the current line (from vertex lineStart to
    // vertexCount) over the wrap width; the k-th moves right by k x free / gaps.
    auto spread = [&](int lineStart, int vertexCount) {
        const int gaps = (vertexCount - lineStart) / 4 - 1;
        if (!justify || gaps <= 0)
            return;
        const float extra = string->wrapWidth - (penX - string->x);
        for (int quad = 1; quad <= gaps; ++quad) {
            const float shift = float(quad) * extra / float(gaps);
            for (int corner = 0; corner < 4; ++corner)
                batch.positions[(lineStart + quad * 4 + corner) * 3] += shift;
        }
    };

    load(current);
    while (string != nullptr) {
        int vertexCount = 0;
        int lineStart = 0;
        while (string != nullptr && vertexCount < kMaxVertices) {
            const TextChar next = ReadChar(at, span);
            const float lineDrop = lineHeight * string->scaleY * lineSpacing;
            if (next.kind == CHAR_LINEFEED) {
                penX = string->x;
                penY -= lineDrop;
                lineStart = vertexCount;
                at += next.bytes;
                continue;
            }
            if (string->wrapWidth > 0.0f || string->wrapHeight > 0.0f) {
                const float word = Layout::WordWidth(*this, at, span, string->scaleX);
                if (-(string->y + string->wrapHeight) > penY - lineHeight * string->scaleY) {
                    spread(lineStart, vertexCount);
                    load(++current);
                    lineStart = vertexCount;
                    continue;
                }
                if (penX + word > string->x + string->wrapWidth) {
                    spread(lineStart, vertexCount);
                    if (string->x + word > string->x + string->wrapWidth) {
                        // The word fits no line: it would move down line by
                        // line until the height limit drops the rest of the
                        // string, so the rest is dropped now.
                        load(++current);
                        lineStart = vertexCount;
                        continue;
                    }
                    penX = string->x;
                    penY -= lineDrop;
                    lineStart = vertexCount;
                    continue;  // the same character again, on the new line
                }
            }
            if (next.kind == CHAR_END) {
                load(++current);
                lineStart = vertexCount;
                continue;
            }
            if (next.kind == CHAR_PRINTABLE) {
                if (const NFontMapping* glyph = FindMapping(next.code)) {
                    penX += glyph->preAdvance * string->scaleX;
                    const float right = penX + glyph->width * string->scaleX;
                    const float bottom = penY - lineHeight * string->scaleY;
                    // The modulation texture spans a square of the line
                    // height centred on the glyph.
                    const float side = lineHeight > 0.0f ? (lineHeight - glyph->width) / (2.0f * lineHeight) : 0.0f;
                    batch.SetQuad(vertexCount, {penX, penY, right, bottom},
                                  {glyph->topLeft.x, glyph->topLeft.y, glyph->bottomRight.x, glyph->bottomRight.y},
                                  {side, 0.0f, 1.0f - side, 1.0f}, string->topColor, string->bottomColor);
                    penX = right + glyph->postAdvance * string->scaleX;
                    vertexCount += 4;
                }
            } else if (next.kind == CHAR_ESCAPE) {
                if (NGlyphSet* set = Layout::FindEscapeSet(*this, next))
                    set->QueueGlyph(NameFromId(next.glyphId), &penX, &penY, string->topColor, string->bottomColor,
                                    lineHeight, string->scaleX, string->scaleY, string->wrapWidth,
                                    string->wrapHeight, true);
            }
            at += next.bytes;
        }

        batch.Draw(renderer, this, vertexCount);
    }

    bufferFill = 0;
    if (renderer->finalDraw)
        queue.setSize(0);
}

// ---- Dynamic buffers ------------------------------------------------------------

void NFont::ReleaseDynamic() { ReleaseBuffers(); }

void NFont::RenewDynamic() {
    ReleaseDynamic();
    batch.RenewBuffers(this);
}

// ============================================================================
// NDefaultFont
// ============================================================================

NDefaultFont::NDefaultFont() { LoadGlyphFile(kDefaultGlyphFile); }
