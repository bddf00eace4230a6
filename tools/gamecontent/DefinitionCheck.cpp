// Checks of the entity definition sources (see DefinitionCheck.h).

#include "tools/gamecontent/DefinitionCheck.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <strings.h>
#include <system_error>

#include "engine/foundation/String.h"
#include "engine/foundation/Tokenizer.h"
#include "engine/foundation/UtilVector.h"
#include "tools/gamecontent/XmlSource.h"

namespace gamecontent {

namespace {

// The engine reads node and key names without regard to case.
bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

const std::string* FindNoCase(const XmlElement& element, const char* attribute) {
    for (const auto& [name, value] : element.attributes) {
        if (SameName(name, attribute))
            return &value;
    }
    return nullptr;
}

// Whether an action's text deletes the entity that runs it: the command
// word and the entity token, as the script engine reads them.
bool DeletesItself(const std::string& text) {
    NUtilVector<NString> words;
    TokenizeExpression(NString(text.c_str()), words);
    if (words.count < 2 || !words[0].EqualsNoCase("delete"))
        return false;
    return words[1].EqualsNoCase("Self") || words[1].EqualsNoCase("Context");
}

// The first element below element (in document order) whose action deletes
// its own entity, or null.
const XmlElement* FindSelfDeletion(const XmlElement& element) {
    if (SameName(element.name, "Action")) {
        const std::string* text = FindNoCase(element, "Text");
        if (text != nullptr && DeletesItself(*text))
            return &element;
    }
    for (const std::unique_ptr<XmlElement>& child : element.children) {
        if (const XmlElement* found = FindSelfDeletion(*child))
            return found;
    }
    return nullptr;
}

bool HasDeleteNode(const XmlElement& root) {
    for (const std::unique_ptr<XmlElement>& child : root.children) {
        if (SameName(child->name, "Delete") || SameName(child->name, "Deletion"))
            return true;
    }
    return false;
}

}  // namespace

bool CheckDefinitionSource(const std::string& path, SourceProblem& problem) {
    std::string text;
    if (!ReadTextFile(path, text))
        return problem.Set(path, 0, "cannot be read");
    std::unique_ptr<XmlElement> root;
    int errorLine = 0;
    std::string error;
    if (!ParseXmlSource(text, root, errorLine, error))
        return problem.Set(path, errorLine, error);
    const XmlElement* deletion = FindSelfDeletion(*root);
    if (deletion != nullptr && !HasDeleteNode(*root))
        return problem.Set(path, deletion->line,
                           "the script deletes its own entity (\"" + *FindNoCase(*deletion, "Text") +
                               "\") but the definition has no <Delete/> node, so nothing would be deleted");
    return true;
}

bool CheckDefinitionFolder(const std::string& folder, std::vector<std::string>& checked, SourceProblem& problem) {
    std::error_code failure;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder, failure)) {
        if (entry.is_regular_file() && entry.path().extension() == ".xml")
            names.push_back(entry.path().filename().string());
    }
    if (failure)
        return problem.Set(folder, 0, "the folder cannot be read");
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (!CheckDefinitionSource(folder + "/" + name, problem))
            return false;
        checked.push_back(name);
    }
    return true;
}

}  // namespace gamecontent
