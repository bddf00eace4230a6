// The forgiving XML reader and its writer.
//
// Every scan is bounded twice: by the end of the range being parsed and by a
// NUL byte, so text handed in without a terminator is never over-read.

#include "engine/foundation/XmlFile.h"

#include <cstdlib>
#include <cstring>

#include "engine/foundation/FileSystem.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/StringUtil.h"

namespace {

// Deeper elements are kept without their content: each level costs stack
// and a rescan of the content.
constexpr int kMaxXMLDepth = 200;

//-----------------------------------------------------------------------------
// Scanning
//-----------------------------------------------------------------------------

struct XMLCursor {
    // Next byte to read; it only moves forward.
    const char* at;
    // One past the last byte of the range; a NUL byte before it also ends the range.
    const char* end;

    // Both limits are checked here, so each helper that loops on AtEnd stays inside the range and
    // stops before any NUL.
    bool AtEnd() const { return at >= end || *at == 0; }
    // Answers 0 at the end, so callers can compare the result with a markup byte without checking
    // AtEnd first.
    char Peek() const { return AtEnd() ? 0 : *at; }
};

bool IsXMLSpace(char c)
{
    // Space, or one of the bytes 9 to 13: tab, line feed, vertical tab, form feed and carriage
    // return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

void SkipSpace(XMLCursor& cursor)
{
    while (!cursor.AtEnd() && IsXMLSpace(*cursor.at))
        ++cursor.at;
}

// Moves to the next c (or the end); answers whether it was found.
bool SkipTo(XMLCursor& cursor, char c)
{
    // When c is missing, the cursor is left at the end, so a later SkipPast or Peek also sees the
    // end.
    while (!cursor.AtEnd() && *cursor.at != c)
        ++cursor.at;
    return !cursor.AtEnd();
}

void SkipPast(XMLCursor& cursor, char c)
{
    // When c is absent, the cursor stays at the end instead of stepping past it.
    if (SkipTo(cursor, c))
        ++cursor.at;
}

// Bytes up to whitespace, one of the stop bytes, or the end.
NString ReadToken(XMLCursor& cursor, const char* stopBytes)
{
    const char* begin = cursor.at;
    // AtEnd is tested before strchr because strchr would match a NUL byte against the stop
    // string's own terminator.
    while (!cursor.AtEnd() && !IsXMLSpace(*cursor.at) && strchr(stopBytes, *cursor.at) == nullptr)
        ++cursor.at;
    // A token that is empty because the cursor already sat on a stop byte gives an empty string,
    // which callers use to detect a missing name.
    return NString(begin, int(cursor.at - begin));
}

NString ReadTagName(XMLCursor& cursor)
{
    SkipSpace(cursor);
    // Stops at '/' and '>' as well as at space, so "<br/>" gives "br", and "</a>" read just after
    // '<' gives an empty name.
    return ReadToken(cursor, "/>");
}

struct XMLEntity {
    const char* text;
    int length;
    char value;
};

// Each length must equal the byte count of its text, since the decoder compares exactly that many
// bytes.
constexpr XMLEntity kXMLEntities[] = {
    {"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''},
};

NString DecodeEntities(const char* begin, const char* end)
{
    // Without any '&', the range is copied unchanged and no scratch buffer is needed.
    if (memchr(begin, '&', size_t(end - begin)) == nullptr)
        return NString(begin, int(end - begin));
    // Each entity shrinks to one byte and every other byte is copied once, so the output never
    // needs more than the input's length.
    char* decoded = new char[size_t(end - begin) + 1];
    int length = 0;
    for (const char* at = begin; at < end;)
    {
        bool replaced = false;
        if (*at == '&')
        {
            for (const XMLEntity& entity : kXMLEntities)
            {
                // The length check keeps memcmp inside the range: "&am" at the end of a value is
                // shorter than "&amp;" and is copied as three plain bytes.
                if (end - at >= entity.length && memcmp(at, entity.text, size_t(entity.length)) == 0)
                {
                    decoded[length++] = entity.value;
                    at += entity.length;
                    replaced = true;
                    break;
                }
            }
        }
        // An unknown sequence such as "&nbsp;" is copied byte by byte, so it survives as written.
        if (!replaced)
            decoded[length++] = *at++;
    }
    NString result(decoded, length);
    delete[] decoded;
    return result;
}

//-----------------------------------------------------------------------------
// Reading
//-----------------------------------------------------------------------------

void ParseContent(NUtilVector<NXMLTree*>& elements, XMLCursor cursor, NXMLTree* parent, int depth);

// The cursor is just after the element's start tag. Answers the position of
// the closing tag's '<' and leaves the cursor past its '>', or null (cursor
// at the end) when the content has no closing tag.
const char* FindClosingTag(XMLCursor& cursor, const NString& elementName)
{
    // Counts open elements of any name, not only elementName. For "<a><b/><c>x</c></a>", starting
    // after "<a>": "<b/>" leaves 1, "<c>" makes 2, "</c>" makes 1, and "</a>" makes 0 with a
    // matching name, so its '<' is answered.
    int depth = 1;
    for (;;)
    {
        if (!SkipTo(cursor, '<'))
            return nullptr;
        // Remembered before stepping over '<', because the content ends just before it.
        const char* opening = cursor.at;
        ++cursor.at;
        SkipSpace(cursor);
        // Space between '<' and '/' is accepted, so "< /a>" also closes a.
        if (cursor.Peek() == '/')
        {
            ++cursor.at;
            const NString closingName = ReadTagName(cursor);
            // Every closing tag lowers the count, whatever its name; only a matching name at
            // exactly zero ends the search.
            --depth;
            if (!closingName.IsEmpty() && closingName == elementName && depth == 0)
            {
                SkipPast(cursor, '>');
                return opening;
            }
        }
        else
        {
            // An empty element "/>" or a comment end "-->" opens no level.
            const bool found = SkipTo(cursor, '>');
            // The cursor has already passed '<', so the byte before '>' lies inside the range.
            const char before = found ? cursor.at[-1] : 0;
            if (!(found && (before == '/' || before == '-')))
                ++depth;
            // A tag with no '>' leaves the cursor at the end, and the next SkipTo then answers
            // null.
            if (found)
                ++cursor.at;
        }
    }
}

void ReadAttributes(XMLCursor& cursor, NXMLTree* element)
{
    // Reads one attribute per turn until a name comes out empty, which happens at '/', '=', '>' or
    // the end of the range.
    for (;;)
    {
        SkipSpace(cursor);
        const NString attributeName = ReadToken(cursor, "/=>");
        SkipSpace(cursor);
        NString value;
        // Without '=', the value stays empty, so a bare name such as "checked" becomes an
        // attribute with an empty value.
        if (cursor.Peek() == '=')
        {
            ++cursor.at;
            SkipSpace(cursor);
            const char quote = cursor.Peek();
            if (quote == '"' || quote == '\'')
            {
                ++cursor.at;
                const char* begin = cursor.at;
                // An unterminated quote takes everything up to the end of the range as the value.
                SkipTo(cursor, quote);
                value = DecodeEntities(begin, cursor.at);
                if (!cursor.AtEnd())
                    ++cursor.at;
            }
            else
            {
                // An unquoted value runs to the next whitespace, '/' or '>'. The token is read
                // only to move the cursor; the same bytes are then decoded.
                const char* begin = cursor.at;
                ReadToken(cursor, "/>");
                value = DecodeEntities(begin, cursor.at);
            }
        }
        // The value has already been consumed, so "=x" with no name is dropped together with its
        // value before the loop ends.
        if (attributeName.IsEmpty())
            return;
        NXMLAttribute* attribute = new NXMLAttribute();
        attribute->name = attributeName;
        attribute->value = value;
        // Kept in document order with duplicates, so FindAttribute answers the first of several
        // equal names.
        element->attributes.push(attribute);
    }
}

// The cursor is just after '<'.
void ParseElement(NUtilVector<NXMLTree*>& elements, XMLCursor& cursor, int depth)
{
    SkipSpace(cursor);
    if (cursor.Peek() == '!' || cursor.Peek() == '?')
    {
        // Declarations, comments and processing instructions are dropped up to their first '>',
        // even when that '>' lies inside a comment's text.
        SkipPast(cursor, '>');
        return;
    }
    const NString elementName = ReadTagName(cursor);
    SkipSpace(cursor);
    // A nameless tag makes no element. For a stray "</x>", the cursor stops at '/', and
    // ParseContent then reads the bytes from '/' to the next '<' as a text run of the parent.
    if (elementName.IsEmpty())
        return;

    // The element is added before its attributes and content are read, so it is kept however
    // malformed the rest is.
    NXMLTree* element = new NXMLTree();
    element->name = elementName;
    elements.push(element);

    ReadAttributes(cursor, element);
    SkipSpace(cursor);
    // Read before SkipPast moves on: '/' here marks an empty element such as "<a x='1'/>", which
    // has no content to search.
    const char tagEnd = cursor.Peek();
    SkipPast(cursor, '>');
    if (tagEnd == '/')
        return;

    const char* contentBegin = cursor.at;
    // Moves the caller's cursor past the closing tag, even when the content is later dropped for
    // depth.
    const char* closing = FindClosingTag(cursor, elementName);
    // Without a closing tag the search has used up the text; the element
    // keeps no content.
    if (closing == nullptr || closing == contentBegin)
        return;
    // Checked only after the closing tag was found, so the cursor has already passed the whole
    // element and its siblings are still parsed.
    if (depth >= kMaxXMLDepth)
    {
        NLogger::Log(FormatTempString("ParseXMLContent: content of <%s> nested deeper than %d dropped",
                                      elementName.c_str(), kMaxXMLDepth));
        return;
    }
    // The content is parsed again with a cursor bounded just before the closing tag, so nothing
    // inside can read past this element.
    ParseContent(element->children, XMLCursor{contentBegin, closing}, element, depth + 1);
}

// Takes the cursor by value: each call scans its own range without moving the caller's position.
void ParseContent(NUtilVector<NXMLTree*>& elements, XMLCursor cursor, NXMLTree* parent, int depth)
{
    while (!cursor.AtEnd())
    {
        if (*cursor.at == '<')
        {
            ++cursor.at;
            ParseElement(elements, cursor, depth);
            continue;
        }
        // Leading whitespace of a run is skipped here and trailing whitespace is trimmed below;
        // for "  hi  <b/>" the run is "hi".
        SkipSpace(cursor);
        const char* begin = cursor.at;
        SkipTo(cursor, '<');
        if (parent == nullptr)
            continue;
        const char* end = cursor.at;
        while (end > begin && IsXMLSpace(end[-1]))
            --end;
        // A run of only whitespace trims to nothing and adds no entry.
        if (end > begin)
            parent->texts.push(DecodeEntities(begin, end));
    }
}

//-----------------------------------------------------------------------------
// Writing
//-----------------------------------------------------------------------------

void WriteTabs(FILE* file, int count)
{
    for (int i = 0; i < count; ++i)
        fputc('\t', file);
}

// Escapes what the reader would otherwise take as markup: '&' (entities),
// '<' (a tag), '>' (the end of a tag during the closing-tag search) and '"'
// (the end of a quoted value).
void WriteEscaped(FILE* file, const NString& text)
{
    const char* bytes = text.c_str();
    // Stops at the first NUL as well as at the length, as the reader ends a range at NUL.
    for (int i = 0; i < text.Length() && bytes[i] != 0; ++i)
    {
        switch (bytes[i])
        {
        case '&': fputs("&amp;", file); break;
        case '<': fputs("&lt;", file); break;
        case '>': fputs("&gt;", file); break;
        case '"': fputs("&quot;", file); break;
        default: fputc(bytes[i], file); break;
        }
    }
}

} // namespace

//-----------------------------------------------------------------------------
// Elements and documents
//-----------------------------------------------------------------------------

NXMLTree::~NXMLTree()
{
    // Texts are stored by value; only attributes and children are owned pointers that need
    // deleting.
    for (uint32_t i = 0; i < attributes.count; ++i)
        delete attributes[i];
    for (uint32_t i = 0; i < children.count; ++i)
        delete children[i];
}

template <typename T>
static T* FindByName(const NUtilVector<T*>& list, const char* name, int* position)
{
    // A null or non-positive position starts the search at index 0.
    uint32_t index = (position != nullptr && *position > 0) ? uint32_t(*position) : 0;
    for (; index < list.count; ++index)
    {
        if (list[index]->name == name)
        {
            // For names a, b, a: from 0, the first a is found and position becomes 1; from 1, the
            // second a is found and position becomes 3; from 3, nothing is found and position
            // stays 3, the count.
            if (position != nullptr)
                *position = int(index + 1);
            return list[index];
        }
    }
    if (position != nullptr)
        *position = int(list.count);
    return nullptr;
}

NXMLTree* NXMLTree::FindChild(const char* childName, int* position) const
{
    return FindByName(children, childName, position);
}

NXMLAttribute* NXMLTree::FindAttribute(const char* attributeName, int* position) const
{
    return FindByName(attributes, attributeName, position);
}

bool NXMLTree::GetAttribute(const char* attributeName, NString& outValue) const
{
    // Only the first attribute with this name is used; the getters below share this rule.
    const NXMLAttribute* attribute = FindAttribute(attributeName);
    if (attribute == nullptr)
        return false;
    outValue = attribute->value;
    return true;
}

bool NXMLTree::GetAttributeHashedString(const char* attributeName, NHashedString& outValue) const
{
    const NXMLAttribute* attribute = FindAttribute(attributeName);
    if (attribute == nullptr)
        return false;
    outValue = NHashedString(attribute->value.c_str(), false);
    return true;
}

bool NXMLTree::GetAttributeInt(const char* attributeName, int& outValue) const
{
    const NXMLAttribute* attribute = FindAttribute(attributeName);
    if (attribute == nullptr)
        return false;
    // atoi gives 0 for text that is not a number, and the call still answers true, so "abc" reads
    // as 0.
    outValue = atoi(attribute->value.c_str());
    return true;
}

bool NXMLTree::GetAttributeFloat(const char* attributeName, float& outValue) const
{
    const NXMLAttribute* attribute = FindAttribute(attributeName);
    if (attribute == nullptr)
        return false;
    // As with the integer getter, unreadable text yields 0 and still answers true.
    outValue = float(atof(attribute->value.c_str()));
    return true;
}

bool NXMLTree::GetAttributeBool(const char* attributeName, bool& outValue) const
{
    const NXMLAttribute* attribute = FindAttribute(attributeName);
    if (attribute == nullptr)
        return false;
    outValue = ParseBool(attribute->value.c_str());
    return true;
}

NXMLFile::~NXMLFile()
{
    Clear();
    roots.free();
}

void NXMLFile::Clear()
{
    for (uint32_t i = 0; i < roots.count; ++i)
        delete roots[i];
    roots.setSize(0);
}

void NXMLFile::ParseXMLText(const char* text, int length)
{
    Clear();
    ParseXMLContent(roots, text, length, nullptr);
}

NXMLTree* NXMLFile::FindTree(const char* treeName, int* position) const
{
    return FindByName(roots, treeName, position);
}

void ParseXMLContent(NUtilVector<NXMLTree*>& elements, const char* text, int length, NXMLTree* parent)
{
    if (text == nullptr || length <= 0)
        return;
    ParseContent(elements, XMLCursor{text, text + length}, parent, 0);
}

void LoadXMLFile(NXMLFile& xmlFile, const char* path, bool plainFile)
{
    NLogger::Log("LoadXMLFile");
    // Cleared first, so every early return below leaves the document empty rather than holding an
    // older tree.
    xmlFile.Clear();
    if (path == nullptr)
        return;

    char* buffer = nullptr;
    int size = 0;
    if (plainFile)
    {
        size = int(ReadWholePlainFile(path, &buffer));
    }
    else
    {
        NStreamMgr* streams = NStreamMgr::GetInstance();
        if (!streams->Exists(path, NStreamMgr::LOOKUP_SOURCES))
            return;
        streams->ReadFile(path, &buffer, &size, NStreamMgr::LOOKUP_SOURCES, true);
    }
    if (buffer != nullptr && size > 0)
        xmlFile.ParseXMLText(buffer, size);
    // The buffer from either reader is released here with delete[]; deleting a null buffer does
    // nothing.
    delete[] buffer;
}

void WriteXMLTrees(const NUtilVector<NXMLTree*>& elements, FILE* file, int depth)
{
    if (file == nullptr)
        return;
    for (uint32_t i = 0; i < elements.count; ++i)
    {
        const NXMLTree* element = elements[i];
        WriteTabs(file, depth);
        fputc('<', file);
        fputs(element->name.c_str(), file);
        for (uint32_t a = 0; a < element->attributes.count; ++a)
        {
            const NXMLAttribute* attribute = element->attributes[a];
            // Dropping empty values means a bare attribute read as "checked" is not written back.
            if (attribute->name.IsEmpty() || attribute->value.IsEmpty())
                continue;
            fprintf(file, " %s=\"", attribute->name.c_str());
            WriteEscaped(file, attribute->value);
            fputc('"', file);
        }
        if (element->children.count > 0 || element->texts.count > 0)
        {
            fputs(">\r\n", file);
            // Children come before all text runs, one tab deeper.
            WriteXMLTrees(element->children, file, depth + 1);
            bool wroteText = false;
            for (uint32_t t = 0; t < element->texts.count; ++t)
            {
                if (element->texts[t].IsEmpty())
                    continue;
                // Runs on neighbouring lines would read back as one run: an
                // empty comment keeps them apart.
                if (wroteText)
                {
                    WriteTabs(file, depth + 1);
                    fputs("<!---->\r\n", file);
                }
                // The tab before a run and the CR LF after it are whitespace the reader trims, and
                // runs read by ParseContent never start or end with whitespace, so each run reads
                // back unchanged.
                WriteTabs(file, depth + 1);
                WriteEscaped(file, element->texts[t]);
                fputs("\r\n", file);
                wroteText = true;
            }
            WriteTabs(file, depth);
            fputs("</", file);
            fputs(element->name.c_str(), file);
        }
        else
        {
            // Together with the shared '>' below, this writes " />", which the reader takes as an
            // empty element.
            fputs(" /", file);
        }
        fputs(">\r\n", file);
        // The blank line goes only between top-level elements, never after the last one.
        if (depth == 0 && i + 1 < elements.count)
            fputs("\r\n", file);
    }
}
