#pragma once
// A strict reader for the XML content sources of the game (maps, tile sets):
// every element keeps the line it starts on, so a converter can name the
// line of whatever it refuses.
//
// It reads elements, attributes in double or single quotes, text between
// tags, comments, and an XML declaration at the top. The entities &amp;
// &lt; &gt; &quot; &apos; are decoded. Anything else (a stray '<', an
// unclosed or mismatched element, an attribute without a value, two
// attributes of one name, text outside the root, an unknown entity) is
// refused with its line.
//
// WriteXmlElement writes an element back as text, which the map and tile-set
// converters use to store metadata elements as the XML text the formats hold.

#include <memory>
#include <string>
#include <vector>

namespace gamecontent {

struct XmlElement {
    std::string name;
    int line = 0;
    std::vector<std::pair<std::string, std::string>> attributes;  // in source order
    std::vector<std::unique_ptr<XmlElement>> children;
    std::string text;  // every text run inside the element, joined

    // The attribute's value, or null when the element has none of that name
    // (names compared exactly).
    const std::string* Find(const char* attribute) const;
    // The children of that name, in order.
    std::vector<const XmlElement*> Children(const char* childName) const;
    // The first child of that name, or null.
    const XmlElement* Child(const char* childName) const;
};

// Parses the document; false with the line and the reason on a fault.
bool ParseXmlSource(const std::string& text, std::unique_ptr<XmlElement>& root, int& errorLine, std::string& error);

// The element and its children as XML text on one line, attributes in their
// order, values escaped; an element without children or text is written
// self-closing.
std::string WriteXmlElement(const XmlElement& element);

// Reads a whole file; false when it cannot be read.
bool ReadTextFile(const std::string& path, std::string& out);

struct SourceProblem;
// Reads and parses a source file whose root element must be rootName; false
// with the problem's file and line otherwise.
bool LoadXmlSource(const std::string& path, const char* rootName, std::unique_ptr<XmlElement>& root,
                   SourceProblem& problem);

}  // namespace gamecontent
