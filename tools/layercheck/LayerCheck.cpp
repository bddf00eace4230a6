// The layer check (see LayerCheck.h).

#include "tools/layercheck/LayerCheck.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// "engine/renderer" -> its layer's rank, counted over both sides.
using LayerRanks = std::map<std::string, int>;

bool ReadLayers(const fs::path& file, LayerRanks& ranks, FILE* report)
{
    std::ifstream in(file);
    if (!in) {
        std::fprintf(report, "%s: cannot read the layers\n", file.c_str());
        return false;
    }
    std::string line;
    int rank = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string side, module;
        if (!(words >> side))
            continue;
        while (words >> module)
            ranks[side + "/" + module] = rank;
        ++rank;
    }
    return true;
}

// (source, header) pairs, each with the line of the exceptions file.
using Exceptions = std::map<std::pair<std::string, std::string>, int>;

bool ReadExceptions(const fs::path& file, Exceptions& exceptions, FILE* report)
{
    std::ifstream in(file);
    if (!in) {
        std::fprintf(report, "%s: cannot read the exceptions\n", file.c_str());
        return false;
    }
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string source, header;
        if (words >> source >> header)
            exceptions.emplace(std::make_pair(source, header), lineNumber);
    }
    return true;
}

// What an include line names. `spelled` is false for a line that starts an
// include the check cannot read (a macro), whose target it cannot know.
struct Include {
    bool found = false;
    bool spelled = true;
    bool quoted = false;
    std::string path;
};

Include IncludeOf(const std::string& line)
{
    Include include;
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#')
        return include;
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0)
        return include;
    include.found = true;
    at = line.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || (line[at] != '"' && line[at] != '<')) {
        include.spelled = false;
        return include;
    }
    include.quoted = line[at] == '"';
    const size_t end = line.find(include.quoted ? '"' : '>', at + 1);
    if (end == std::string::npos) {
        include.spelled = false;
        return include;
    }
    include.path = line.substr(at + 1, end - at - 1);
    return include;
}

// "engine/shell" of "engine/shell/BaseGame.h"; empty for a path without a
// side and module folder.
std::string ModuleOf(const std::string& path)
{
    const size_t first = path.find('/');
    if (first == std::string::npos)
        return {};
    const size_t second = path.find('/', first + 1);
    if (second == std::string::npos)
        return {};
    return path.substr(0, second);
}

// An include is spelled one way only: a file of the module's own folder by
// its bare name, anything else from the source root ("engine/shell/X.h").
// Dots, doubled or backward slashes name the same file another way, which a
// check by spelling would read as another module.
bool IsPlainSpelling(const std::string& path)
{
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos)
        return false;
    size_t start = 0;
    while (true) {
        const size_t end = path.find('/', start);
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

// The file an include reaches, relative to the source root, as the compiler
// finds it: a quoted include first beside the including file, then (as
// every include) from the source root. Links are followed, so a link in one
// module to a header of another is read as that header. Empty when it is
// neither (a system header).
std::string ResolveInclude(const fs::path& sourceRoot, const std::string& module, const Include& include)
{
    std::error_code error;
    const fs::path root = fs::canonical(sourceRoot, error);
    if (error)
        return {};
    std::vector<fs::path> candidates;
    if (include.quoted)
        candidates.push_back(sourceRoot / module / include.path);
    candidates.push_back(sourceRoot / include.path);
    for (const fs::path& candidate : candidates) {
        if (!fs::is_regular_file(candidate, error))
            continue;
        const fs::path relative = fs::canonical(candidate, error).lexically_relative(root);
        if (error || relative.empty() || *relative.begin() == "..")
            return {};
        return relative.generic_string();
    }
    return {};
}

}  // namespace

int CheckLayers(const fs::path& sourceRoot, const fs::path& layersFile, const fs::path& exceptionsFile,
                FILE* report)
{
    LayerRanks ranks;
    Exceptions exceptions;
    if (!ReadLayers(layersFile, ranks, report) || !ReadExceptions(exceptionsFile, exceptions, report))
        return 1;

    int faults = 0;
    std::set<std::pair<std::string, std::string>> usedExceptions;
    for (const auto& [module, rank] : ranks) {
        std::error_code error;
        std::vector<fs::path> sources;
        for (const fs::directory_entry& entry : fs::directory_iterator(sourceRoot / module, error)) {
            const fs::path& path = entry.path();
            if (entry.is_regular_file() && (path.extension() == ".h" || path.extension() == ".cpp"))
                sources.push_back(path);
        }
        if (error) {
            std::fprintf(report, "%s: cannot list the module's folder\n", module.c_str());
            ++faults;
            continue;
        }
        std::sort(sources.begin(), sources.end());
        for (const fs::path& path : sources) {
            const std::string source = module + "/" + path.filename().string();
            std::ifstream in(path);
            if (!in) {
                std::fprintf(report, "%s: cannot read\n", source.c_str());
                ++faults;
                continue;
            }
            std::string line;
            int lineNumber = 0;
            while (std::getline(in, line)) {
                ++lineNumber;
                const Include include = IncludeOf(line);
                if (!include.found)
                    continue;
                if (!include.spelled) {
                    std::fprintf(report, "%s:%d: an include the layer check cannot read; name the header\n",
                                 source.c_str(), lineNumber);
                    ++faults;
                    continue;
                }
                const std::string& header = include.path;
                const std::string reached = ResolveInclude(sourceRoot, module, include);
                const bool plain = IsPlainSpelling(header);
                if (!plain || (!reached.empty() && reached != header && reached != module + "/" + header)) {
                    if (!reached.empty() && ModuleOf(reached) != module && ranks.count(ModuleOf(reached))) {
                        std::fprintf(report, "%s:%d: includes %s, which is %s: name a header of another module "
                                             "from the source root\n",
                                     source.c_str(), lineNumber, header.c_str(), reached.c_str());
                        ++faults;
                        continue;
                    }
                    if (!plain) {
                        std::fprintf(report, "%s:%d: includes %s: spell it as a bare name of the module's own "
                                             "folder or from the source root\n",
                                     source.c_str(), lineNumber, header.c_str());
                        ++faults;
                        continue;
                    }
                }
                const std::string target = ModuleOf(header);
                const auto found = ranks.find(target);
                if (found == ranks.end() || target == module || found->second < rank)
                    continue;
                const auto key = std::make_pair(source, header);
                if (exceptions.count(key)) {
                    usedExceptions.insert(key);
                    continue;
                }
                std::fprintf(report, "%s:%d: includes %s, but %s is not below %s\n", source.c_str(), lineNumber,
                             header.c_str(), target.c_str(), module.c_str());
                ++faults;
            }
        }
    }
    for (const auto& [key, lineNumber] : exceptions) {
        if (usedExceptions.count(key))
            continue;
        std::fprintf(report, "%s:%d: stale exception, %s no longer includes %s: remove the line\n",
                     exceptionsFile.c_str(), lineNumber, key.first.c_str(), key.second.c_str());
        ++faults;
    }
    return faults;
}
