// defcompile: the strict source checker, the conversion through the
// engine's XML reader, and the command line (see DefCompile.h).

#include "tools/defcompile/DefCompile.h"

#include <cstring>
#include <utility>
#include <vector>

#include "engine/foundation/DefFile.h"
#include "engine/foundation/FileSystem.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/XmlFile.h"

namespace {

// ============================================================================
// The checker
// ============================================================================

// One element as the source spells it, in document order.
struct SourceElement {
    // Nesting level counted from 0 at the root. SameAsChecked compares it with the depth ListNodes
    // gives the engine's node at the same position.
    int depth;
    // The line of the element's '<'. Errors found at the element's end, and mismatches found after
    // the engine's reading, are reported here.
    int line;
    std::string name;
    // Kept in source order. A repeated key (ignoring case) is refused before it is added here.
    std::vector<std::pair<std::string, std::string>> attributes;  // values decoded
};

struct XMLEntityName {
    const char* text;
    char value;
};

// The entities the engine's XML reader decodes; it keeps any other as written.
constexpr XMLEntityName kEntities[] = {
    {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''},
};

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsNameStart(char c)
{
    // Bytes of 0x80 and above are accepted, so UTF-8 letters in names pass through unchecked.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || (unsigned char)c >= 0x80;
}

bool IsNameChar(char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

class SourceChecker {
public:
    SourceChecker(const char* source, size_t size) : text(source), length(size) {}

    // The whole document: an optional byte-order mark, declarations and
    // comments, one root element, comments.
    bool CheckDocument()
    {
        // A NUL is refused first. After this, Peek's 0 for "past the end" cannot be mistaken for a
        // byte of the source.
        if (memchr(text, 0, length) != nullptr) {
            at = static_cast<const char*>(memchr(text, 0, length)) - text;
            CountLinesTo(at);
            return Fail("a NUL byte; a source is text");
        }
        // The byte-order mark is skipped by setting at directly. It holds no newline, so line
        // stays correct.
        if (length >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0)
            at = 3;
        bool rootSeen = false;
        for (;;) {
            SkipSpace();
            if (AtEnd())
                break;
            if (Peek() != '<')
                return Fail("text outside the root element");
            // Comments are allowed before and after the root. Declarations are allowed only before
            // it.
            if (StartsWith("<!--")) {
                if (!Comment())
                    return false;
            } else if (StartsWith("<?")) {
                if (rootSeen)
                    return Fail("a declaration after the root element");
                if (!Declaration())
                    return false;
            } else if (StartsWith("<!")) {
                return Fail("a DOCTYPE or CDATA section, which the engine's reader does not read");
            } else {
                if (rootSeen)
                    return Fail("a second root element; a source holds one");
                if (!Element(0))
                    return false;
                rootSeen = true;
            }
        }
        if (!rootSeen)
            return Fail("no root element");
        return true;
    }

    std::vector<SourceElement> elements;
    int errorLine = 0;
    std::string error;

private:
    bool AtEnd() const { return at >= length; }
    // Answers 0 past the end. No character test here accepts 0, and NUL bytes are refused up
    // front.
    char Peek(size_t ahead = 0) const { return at + ahead < length ? text[at + ahead] : 0; }
    bool StartsWith(const char* prefix) const
    {
        const size_t size = strlen(prefix);
        // at never passes length: Advance stops there, and the mark is skipped only when three
        // bytes exist. So the subtraction does not wrap.
        return length - at >= size && memcmp(text + at, prefix, size) == 0;
    }

    // Every move through the text goes through here, except the byte-order mark. This keeps line
    // equal to one plus the newlines passed.
    void Advance(size_t count = 1)
    {
        for (; count > 0 && at < length; --count, ++at) {
            if (text[at] == '\n')
                ++line;
        }
    }

    void CountLinesTo(size_t position)
    {
        line = 1;
        for (size_t i = 0; i < position; ++i)
            line += text[i] == '\n' ? 1 : 0;
    }

    bool Fail(const std::string& message) { return FailAt(line, message); }
    // FailAt takes an earlier line for constructs that run to the end of input. There the current
    // line would be the last one, not where the construct began.
    bool FailAt(int atLine, const std::string& message)
    {
        errorLine = atLine;
        error = message;
        return false;
    }

    void SkipSpace()
    {
        while (!AtEnd() && IsSpace(Peek()))
            Advance();
    }

    bool Name(std::string& name, const char* what)
    {
        // Peek's 0 at the end also fails here, so a name cut off by the end of input gets this
        // message.
        if (!IsNameStart(Peek()))
            return Fail(std::string("a ") + what + " name was expected here");
        const size_t start = at;
        while (!AtEnd() && IsNameChar(Peek()))
            Advance();
        name.assign(text + start, at - start);
        // Checked once the whole name is read. The message quotes only its first 40 bytes.
        if (name.size() > size_t(NHashedString::kMaxTextLength))
            return Fail("the name \"" + name.substr(0, 40) + "...\" is longer than " +
                        std::to_string(NHashedString::kMaxTextLength) + " bytes");
        return true;
    }

    // A comment ("<!--" to "-->") or a declaration ("<?" to "?>"). Neither
    // may hold '<' or '>': the engine's reader ends them at the first '>'.
    bool Comment() { return Markup(4, "-->", "comment"); }
    bool Declaration() { return Markup(2, "?>", "declaration"); }

    // openLength tells the two kinds apart: only a comment opens with four bytes.
    bool Markup(size_t openLength, const char* close, const char* what)
    {
        const int startLine = line;
        const bool comment = openLength == 4;
        Advance(openLength);
        for (;;) {
            if (AtEnd())
                return FailAt(startLine, std::string("a ") + what + " that is never closed");
            // The closing sequence is tested before "--". So the "--" of "-->" ends a comment
            // instead of being refused.
            if (StartsWith(close)) {
                Advance(strlen(close));
                return true;
            }
            if (comment && StartsWith("--"))
                return Fail("\"--\" inside a comment");
            if (Peek() == '<' || Peek() == '>')
                return Fail(std::string("a '<' or '>' inside a ") + what + ", which the engine's reader takes as markup");
            Advance();
        }
    }

    // A quoted attribute value, decoded.
    bool Value(std::string& value)
    {
        const char quote = Peek();
        if (quote != '"' && quote != '\'')
            return Fail("an attribute value must be quoted");
        const int startLine = line;
        Advance();
        for (;;) {
            if (AtEnd())
                return FailAt(startLine, "an attribute value that is never closed");
            const char c = Peek();
            if (c == quote) {
                Advance();
                break;
            }
            if (c == '<')
                return Fail("a '<' in an attribute value; write &lt;");
            if (c == '>')
                return Fail("a '>' in an attribute value; write &gt; (the engine's reader ends the tag there)");
            if (c == '&') {
                const XMLEntityName* found = nullptr;
                // Each of the five entities is tried at the '&'. The match's decoded byte is
                // appended and its whole text skipped, so "&amp;" adds a single '&'.
                for (const XMLEntityName& entity : kEntities) {
                    if (StartsWith(entity.text))
                        found = &entity;
                }
                if (found == nullptr)
                    return Fail("an '&' that starts none of &amp; &lt; &gt; &quot; &apos;");
                value += found->value;
                Advance(strlen(found->text));
                continue;
            }
            value += c;
            Advance();
        }
        // The limit applies to the decoded length, where "&amp;" counts as one byte. The error
        // names the line the value opened on.
        if (value.size() > size_t(kMaxDefStringLength))
            return FailAt(startLine, "a value of " + std::to_string(value.size()) + " bytes; a definition holds at most " +
                                         std::to_string(kMaxDefStringLength));
        return true;
    }

    bool Element(int depth)
    {
        SourceElement element;
        element.depth = depth;
        element.line = line;
        Advance();  // '<'
        if (!Name(element.name, "element"))
            return false;
        for (;;) {
            // Records whether white space came before this attribute. In A="1"B="2" the second
            // name is reached with spaced false and is refused.
            const bool spaced = IsSpace(Peek());
            SkipSpace();
            if (AtEnd())
                return FailAt(element.line, "the tag <" + element.name + "> is never closed");
            // Both "/>" and ">" end the attribute list. Which one it was is settled after the
            // element is recorded.
            if (StartsWith("/>") || Peek() == '>')
                break;
            if (!spaced)
                return Fail("attributes must be separated by white space");
            std::string attribute;
            std::string value;
            if (!Name(attribute, "attribute"))
                return false;
            SkipSpace();
            if (Peek() != '=')
                return Fail("the attribute " + attribute + " has no value");
            Advance();
            SkipSpace();
            if (!Value(value))
                return false;
            // Keys are hashed without case: two of one name would collapse.
            for (const auto& earlier : element.attributes) {
                // Names are compared through their hashes, so GUID and guid count as the same key.
                if (NHashedString(earlier.first.c_str()) == NHashedString(attribute.c_str()))
                    return Fail("the key " + attribute + " is given twice (keys ignore letter case)");
            }
            element.attributes.emplace_back(std::move(attribute), std::move(value));
        }
        // Name and line are copied before the element is moved into elements. The recursive calls
        // below grow elements and may reallocate it.
        const std::string name = element.name;
        const int startLine = element.line;
        // Each element is pushed before its children are read, so elements ends up in preorder,
        // the order ListNodes produces.
        elements.push_back(std::move(element));
        if (StartsWith("/>")) {
            Advance(2);
            return true;
        }
        Advance();  // '>'

        // Between the start and end tags, only white space, comments, child elements and the
        // matching closing tag are accepted.
        for (;;) {
            SkipSpace();
            if (AtEnd())
                return FailAt(startLine, "<" + name + "> is never closed");
            if (Peek() != '<')
                return Fail("text inside <" + name + ">; a definition holds its values in attributes");
            if (StartsWith("</")) {
                Advance(2);
                std::string closing;
                if (!Name(closing, "closing tag"))
                    return false;
                if (closing != name)
                    return Fail("</" + closing + "> closes <" + name + "> (opened on line " +
                                std::to_string(startLine) + ")");
                // White space is allowed between the closing name and its '>'.
                SkipSpace();
                if (Peek() != '>')
                    return Fail("the closing tag </" + name + "> is not ended by '>'");
                Advance();
                return true;
            }
            if (StartsWith("<!--")) {
                if (!Comment())
                    return false;
            } else if (StartsWith("<!")) {
                return Fail("a DOCTYPE or CDATA section, which the engine's reader does not read");
            } else if (StartsWith("<?")) {
                return Fail("a declaration inside an element");
            } else if (!Element(depth + 1)) {
                return false;
            }
        }
    }

    // Not owned; the caller's buffer must outlive the checker.
    const char* text;
    size_t length;
    // Byte offset of the next unread character, from 0 up to length.
    size_t at = 0;
    // The 1-based line holding at, kept current by Advance.
    int line = 1;
};

// ============================================================================
// Conversion
// ============================================================================

// Lists the tree in document order as the checker lists the source.
void ListNodes(const NDefFileNode& node, int depth, std::vector<const NDefFileNode*>& nodes,
               std::vector<int>& depths)
{
    // Lists the parent before its children, with the root at depth 0. This matches the order and
    // depths that SourceChecker::Element records.
    nodes.push_back(&node);
    depths.push_back(depth);
    for (uint32_t i = 0; i < node.children.count; ++i)
        ListNodes(node.children[i], depth + 1, nodes, depths);
}

// The engine's reading of the source must be the checker's: the same
// elements at the same depths with the same keys and values.
bool SameAsChecked(const NDefFileNode& root, const std::vector<SourceElement>& elements, int& errorLine,
                   std::string& errorMessage)
{
    std::vector<const NDefFileNode*> nodes;
    std::vector<int> depths;
    ListNodes(root, 0, nodes, depths);
    for (size_t i = 0; i < elements.size(); ++i) {
        const SourceElement& element = elements[i];
        // An element matches its node when position, depth, hashed name and key count agree, and
        // every source key exists with the same value. Equal counts plus all keys found means the
        // node has no extra keys.
        bool same = i < nodes.size() && depths[i] == element.depth &&
                    nodes[i]->name == NHashedString(element.name.c_str()) &&
                    nodes[i]->values.count == element.attributes.size();
        for (size_t a = 0; same && a < element.attributes.size(); ++a) {
            const NHashedString key(element.attributes[a].first.c_str());
            same = nodes[i]->values.exists(key) && element.attributes[a].second == nodes[i]->GetKeyValue(key).c_str();
        }
        // The first mismatch is reported at that element's line. If the engine found fewer nodes,
        // i runs past nodes and the check fails here too.
        if (!same) {
            errorLine = element.line;
            errorMessage = "the engine's XML reader reads <" + element.name +
                           "> differently from the source; check the element's name and the tags around it";
            return false;
        }
    }
    if (nodes.size() != elements.size()) {
        errorLine = 1;
        errorMessage = "the engine's XML reader finds more elements than the source holds";
        return false;
    }
    return true;
}

}  // namespace

bool ParseDefinitionSource(const char* text, size_t length, NDefFileNode& root, int& errorLine,
                           std::string& errorMessage)
{
    // The strict check runs first, so the engine's reader only sees sources the checker has
    // accepted.
    SourceChecker checker(text, length);
    if (!checker.CheckDocument()) {
        errorLine = checker.errorLine;
        errorMessage = checker.error;
        return false;
    }

    // The engine's own conversion: element = node, attribute = key.
    NXMLFile xml;
    xml.ParseXMLText(text, int(length));
    NDefFileNode document;
    // document is a wrapper whose children are the reader's top-level elements. A source the
    // checker accepted must give exactly one.
    AddXMLChildrenToDefFileNode(document, xml.roots);
    if (document.children.count != 1) {
        errorLine = 1;
        errorMessage = "the engine's XML reader finds " + std::to_string(document.children.count) +
                       " root elements instead of one";
        return false;
    }
    // The root is copied out of the wrapper and compared with the checker's list before the call
    // succeeds.
    root = document.children[0];
    return SameAsChecked(root, checker.elements, errorLine, errorMessage);
}

bool CompileDefinitionFile(const char* sourcePath, const char* outputPath, FILE* err)
{
    // Checked before reading, so a missing source gets its own message with no line number.
    if (!FileExists(sourcePath)) {
        fprintf(err, "%s: cannot be read\n", sourcePath);
        return false;
    }
    char* buffer = nullptr;
    const uint32_t size = ReadWholePlainFile(sourcePath, &buffer);
    NDefFileNode root;
    int errorLine = 0;
    std::string message;
    // The read size is passed as the length, so the checker and the engine's reader see the same
    // bytes.
    const bool parsed = ParseDefinitionSource(buffer != nullptr ? buffer : "", size, root, errorLine, message);
    // The buffer is freed before any report; nothing below this line reads it.
    delete[] buffer;
    if (!parsed) {
        fprintf(err, "%s:%d: %s\n", sourcePath, errorLine, message.c_str());
        return false;
    }
    // The output is touched only after the source passes. A refused source leaves any earlier
    // output in place.
    if (!SaveBinaryDefFile(root, outputPath)) {
        fprintf(err, "%s: cannot write %s\n", sourcePath, outputPath);
        return false;
    }
    return true;
}

int RunDefCompile(int argc, const char* const* argv, FILE* err)
{
    // argv[0] is the program, so exactly two arguments are required.
    if (argc != 3) {
        fprintf(err, "usage: defcompile SOURCE.xml OUTPUT\n");
        return 2;
    }
    return CompileDefinitionFile(argv[1], argv[2], err) ? 0 : 1;
}
