// The strict XML reader and the element writer of the content sources.

#include "tools/gamecontent/XmlSource.h"

#include "tools/gamecontent/SourceText.h"

#include <cstdio>
#include <cstring>

namespace gamecontent {

// A small strict XML reader and writer for the content sources. ParseXmlSource runs a Parser once
// over the whole text and builds a tree of XmlElement nodes: attributes in source order, child
// elements, and the element's decoded text joined together. On failure it reports the line where
// reading stopped. LoadXmlSource adds file reading and a check of the root's name. Find, Children
// and Child match names exactly. WriteXmlElement turns an element back into compact XML, which
// TileSetSource uses to keep metadata.
const std::string* XmlElement::Find(const char* attribute) const {
    for (const auto& pair : attributes) {
        if (pair.first == attribute)
            return &pair.second;
    }
    return nullptr;
}

// Collects every child with the given name, in document order; an empty vector when none match.
std::vector<const XmlElement*> XmlElement::Children(const char* childName) const {
    std::vector<const XmlElement*> found;
    for (const auto& child : children) {
        if (child->name == childName)
            found.push_back(child.get());
    }
    return found;
}

// Returns only the first match, so later children of the same name are not reached here.
const XmlElement* XmlElement::Child(const char* childName) const {
    for (const auto& child : children) {
        if (child->name == childName)
            return child.get();
    }
    return nullptr;
}

namespace {

class Parser {
public:
    // Only a reference to text is kept, so the text must outlive the parser, as it does inside
    // ParseXmlSource.
    explicit Parser(const std::string& text) : text(text) {}

    // An optional "<?xml ... ?>" declaration is accepted only before the root, after leading
    // blanks and comments. After the root, only blanks and comments may follow.
    bool ParseDocument(std::unique_ptr<XmlElement>& root) {
        if (!SkipMisc())
            return false;
        if (StartsWith("<?xml")) {
            const size_t end = text.find("?>", position);
            if (end == std::string::npos)
                return Fail("unterminated XML declaration");
            Advance(end + 2 - position);
        }
        if (!SkipMisc())
            return false;
        if (AtEnd() || text[position] != '<')
            return Fail("the document holds no element");
        if (!ParseElement(root, 0))
            return false;
        if (!SkipMisc())
            return false;
        if (!AtEnd())
            return Fail("text or elements after the root element");
        return true;
    }

    // 1-based and moved only by Advance, so after a failure it is the line where reading stopped.
    int line = 1;
    std::string error;

private:
    // The root is depth 0, so 64 nesting levels are accepted and the 65th is refused. This keeps
    // the recursion of ParseElement bounded.
    static constexpr int kMaxDepth = 64;

    bool AtEnd() const { return position >= text.size(); }
    bool StartsWith(const char* prefix) const { return text.compare(position, strlen(prefix), prefix) == 0; }

    // Every move of position goes through here, so each newline passed is counted. Moves past the
    // end are cut off there.
    void Advance(size_t count) {
        for (size_t index = 0; index < count && position < text.size(); ++index) {
            if (text[position] == '\n')
                ++line;
            ++position;
        }
    }

    bool Fail(const std::string& message) {
        error = message;
        return false;
    }

    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    // Only ASCII letters, digits and _ - . : are allowed, so names with other letters are refused.
    static bool IsNameChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.' || c == ':';
    }

    void SkipSpace() {
        while (!AtEnd() && IsSpace(text[position]))
            Advance(1);
    }

    // Blanks and comments between elements.
    bool SkipMisc() {
        for (;;) {
            SkipSpace();
            if (!StartsWith("<!--"))
                return true;
            // The search starts after "<!--", so "<!-->" is not taken as a closed comment.
            const size_t end = text.find("-->", position + 4);
            if (end == std::string::npos) {
                // Moving to the end makes the reported line the last line of the text.
                Advance(text.size());
                return Fail("unterminated comment");
            }
            Advance(end + 3 - position);
        }
    }

    bool ParseName(std::string& out) {
        const size_t start = position;
        while (!AtEnd() && IsNameChar(text[position]))
            Advance(1);
        if (position == start)
            return Fail("a name is missing");
        out = text.substr(start, position - start);
        return true;
    }

    // Refuses '<' and any '&' other than the five named entities. Numeric character references are
    // not among them and are refused as well.
    bool Decode(const std::string& raw, std::string& out) {
        out.clear();
        for (size_t index = 0; index < raw.size(); ++index) {
            if (raw[index] == '<')
                return Fail("a '<' inside text or a value");
            if (raw[index] != '&') {
                out.push_back(raw[index]);
                continue;
            }
            static const struct {
                const char* entity;
                char value;
            } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
            bool known = false;
            for (const auto& entity : kEntities) {
                if (raw.compare(index, strlen(entity.entity), entity.entity) == 0) {
                    out.push_back(entity.value);
                    // One less than the entity's length, because the loop's ++index follows.
                    index += strlen(entity.entity) - 1;
                    known = true;
                    break;
                }
            }
            if (!known)
                return Fail("an unknown '&' entity");
        }
        return true;
    }

    bool ParseElement(std::unique_ptr<XmlElement>& out, int depth) {
        if (depth >= kMaxDepth)
            return Fail("elements nest too deep");
        out = std::make_unique<XmlElement>();
        // Records the line of the opening '<', which is the line later checks report.
        out->line = line;
        Advance(1);  // '<'
        if (!ParseName(out->name))
            return false;
        for (;;) {
            // If SkipSpace below moves nothing before a name, two attributes were joined, as in
            // a="1"b="2".
            const size_t before = position;
            SkipSpace();
            if (AtEnd())
                return Fail("unterminated element <" + out->name + ">");
            if (StartsWith("/>")) {
                Advance(2);
                return true;
            }
            if (text[position] == '>') {
                Advance(1);
                break;
            }
            if (position == before)
                return Fail("attributes must be separated by blanks");
            std::string attribute;
            if (!ParseName(attribute))
                return false;
            SkipSpace();
            if (AtEnd() || text[position] != '=')
                return Fail("attribute \"" + attribute + "\" has no value");
            Advance(1);
            SkipSpace();
            if (AtEnd() || (text[position] != '"' && text[position] != '\''))
                return Fail("the value of \"" + attribute + "\" is not quoted");
            const char quote = text[position];
            // The value ends at the next quote of the same kind, so the other kind of quote and
            // '>' may appear inside it.
            const size_t end = text.find(quote, position + 1);
            if (end == std::string::npos)
                return Fail("the value of \"" + attribute + "\" is not closed");
            std::string value;
            if (!Decode(text.substr(position + 1, end - position - 1), value))
                return false;
            // The position moves only after Decode succeeds, so a bad value reports the line where
            // the value starts.
            Advance(end + 1 - position);
            if (out->Find(attribute.c_str()) != nullptr)
                return Fail("attribute \"" + attribute + "\" given twice");
            out->attributes.emplace_back(attribute, value);
        }
        // Content: text, comments and children up to the closing tag.
        for (;;) {
            if (AtEnd())
                return Fail("element <" + out->name + "> is not closed");
            // SkipMisc also eats the blanks after the comment, so they never reach the element's
            // text.
            if (StartsWith("<!--")) {
                if (!SkipMisc())
                    return false;
                continue;
            }
            if (StartsWith("</")) {
                Advance(2);
                std::string closing;
                if (!ParseName(closing))
                    return false;
                if (closing != out->name)
                    return Fail("</" + closing + "> closes <" + out->name + ">");
                SkipSpace();
                if (AtEnd() || text[position] != '>')
                    return Fail("unterminated closing tag </" + closing + ">");
                Advance(1);
                return true;
            }
            if (text[position] == '<') {
                // After the "<!--" test above, any other "<!" or "<?" is refused.
                if (StartsWith("<!") || StartsWith("<?"))
                    return Fail("declarations and CDATA are not allowed inside elements");
                std::unique_ptr<XmlElement> child;
                if (!ParseElement(child, depth + 1))
                    return false;
                out->children.push_back(std::move(child));
                continue;
            }
            // A text run ends at the next '<'. Runs split by children are joined, so
            // "<A>x<B/>y</A>" gives the text "xy".
            const size_t end = text.find('<', position);
            const size_t stop = end == std::string::npos ? text.size() : end;
            std::string decoded;
            if (!Decode(text.substr(position, stop - position), decoded))
                return false;
            out->text += decoded;
            Advance(stop - position);
        }
    }

    const std::string& text;
    size_t position = 0;
};

// Apostrophes are left as they are, which is enough because AppendElement always writes values in
// double quotes.
void AppendEscaped(std::string& out, const std::string& value) {
    for (char c : value) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out.push_back(c); break;
        }
    }
}

// The trimmed text is written before all children, so text that stood between children moves ahead
// of them. An element with no children and only blank text becomes self-closing.
void AppendElement(std::string& out, const XmlElement& element) {
    out += "<" + element.name;
    for (const auto& pair : element.attributes) {
        out += " " + pair.first + "=\"";
        AppendEscaped(out, pair.second);
        out += "\"";
    }
    const std::string trimmed = Trim(element.text);
    if (element.children.empty() && trimmed.empty()) {
        out += "/>";
        return;
    }
    out += ">";
    AppendEscaped(out, trimmed);
    for (const auto& child : element.children)
        AppendElement(out, *child);
    out += "</" + element.name + ">";
}

}  // namespace

bool ParseXmlSource(const std::string& text, std::unique_ptr<XmlElement>& root, int& errorLine, std::string& error) {
    Parser parser(text);
    // Clears any earlier tree. On failure, root can still hold the part that was built before the
    // error.
    root.reset();
    if (parser.ParseDocument(root))
        return true;
    errorLine = parser.line;
    error = parser.error;
    return false;
}

std::string WriteXmlElement(const XmlElement& element) {
    std::string out;
    AppendElement(out, element);
    return out;
}

bool ReadTextFile(const std::string& path, std::string& out) {
    out.clear();
    // Binary mode keeps CR bytes; ReadLines and Trim remove them where needed.
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    char buffer[65536];
    size_t read = 0;
    // Reads 64 KiB at a time until fread returns 0. ferror then tells a read error apart from
    // reaching the end of the file.
    while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0)
        out.append(buffer, read);
    const bool failed = ferror(file) != 0;
    fclose(file);
    return !failed;
}

bool LoadXmlSource(const std::string& path, const char* rootName, std::unique_ptr<XmlElement>& root,
                   SourceProblem& problem) {
    std::string text;
    if (!ReadTextFile(path, text))
        return problem.Set(path, 0, "cannot be read");
    int errorLine = 0;
    std::string error;
    if (!ParseXmlSource(text, root, errorLine, error))
        return problem.Set(path, errorLine, error);
    // root is non-null here, because a successful parse always builds the root element.
    if (root->name != rootName)
        return problem.Set(path, root->line, std::string("the root element must be <") + rootName + ">");
    return true;
}

}  // namespace gamecontent
