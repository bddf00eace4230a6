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

// The path an include line names ("engine/shell/BaseGame.h"), or empty.
std::string IncludedPath(const std::string& line)
{
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#')
        return {};
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0)
        return {};
    at = line.find_first_of("\"<", at + 7);
    if (at == std::string::npos)
        return {};
    const char close = line[at] == '"' ? '"' : '>';
    const size_t end = line.find(close, at + 1);
    if (end == std::string::npos)
        return {};
    return line.substr(at + 1, end - at - 1);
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
                const std::string header = IncludedPath(line);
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
