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

// An action's words, as the script engine reads them.
NUtilVector<NString> ActionWords(const std::string& text) {
    NUtilVector<NString> words;
    TokenizeExpression(NString(text.c_str()), words);
    return words;
}

// Whether an action's text deletes the entity that runs it: the command
// word and the entity token.
bool DeletesItself(const std::string& text) {
    const NUtilVector<NString> words = ActionWords(text);
    if (words.count < 2 || !words[0].EqualsNoCase("delete"))
        return false;
    return words[1].EqualsNoCase("Self") || words[1].EqualsNoCase("Context");
}

// Whether an action is a "render" or "collision" switch whose word is not
// one the command knows, so that it changes nothing.
bool SwitchesNothing(const std::string& text) {
    const NUtilVector<NString> words = ActionWords(text);
    if (words.count < 1 || !(words[0].EqualsNoCase("render") || words[0].EqualsNoCase("collision")))
        return false;
    return words.count < 3 || !(words[2].EqualsNoCase("enable") || words[2].EqualsNoCase("disable"));
}

// The first action below element (in document order) whose text the test
// picks, or null.
const XmlElement* FindAction(const XmlElement& element, bool (*picks)(const std::string&)) {
    if (SameName(element.name, "Action")) {
        const std::string* text = FindNoCase(element, "Text");
        if (text != nullptr && picks(*text))
            return &element;
    }
    for (const std::unique_ptr<XmlElement>& child : element.children) {
        if (const XmlElement* found = FindAction(*child, picks))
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
    const XmlElement* deletion = FindAction(*root, &DeletesItself);
    if (deletion != nullptr && !HasDeleteNode(*root))
        return problem.Set(path, deletion->line,
                           "the script deletes its own entity (\"" + *FindNoCase(*deletion, "Text") +
                               "\") but the definition has no <Delete/> node, so nothing would be deleted");
    if (const XmlElement* idle = FindAction(*root, &SwitchesNothing))
        return problem.Set(path, idle->line,
                           "the action \"" + *FindNoCase(*idle, "Text") +
                               "\" switches nothing: it takes \"enable\" or \"disable\" after the entity");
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
