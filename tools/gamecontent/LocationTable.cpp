// The randomizer's locations read from the campaign's sources, and the
// location files made from their definitions (see LocationTable.h).

#include "tools/gamecontent/LocationTable.h"

#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <set>

#include "engine/foundation/UtilVector.h"
#include "game/modes/RandomizerGeneration.h"
#include "tools/defcompile/DefCompile.h"

namespace gamecontent {

namespace {

constexpr const char* kHeartsWord = "Hearts";
constexpr const char* kAuraOrSnorkelWord = "Red Aura or Magic Snorkel";
constexpr const char* kHeartPiecePrefix = "Heart Piece";

struct NeedWord {
    std::string name;
    uint32_t bit;
};

// The key items' names and bits, then the two words that stand for more.
const std::vector<NeedWord>& NeedWords() {
    static std::vector<NeedWord> words;
    if (words.empty()) {
        NUtilVector<RandomizerKeyItem> items;
        GetRandomizerKeyItems(items);
        uint32_t hearts = 0;
        for (uint32_t index = 0; index < items.count; ++index) {
            words.push_back({items[index].name, items[index].bit});
            if (strncmp(items[index].name, kHeartPiecePrefix, strlen(kHeartPiecePrefix)) == 0)
                hearts |= items[index].bit;
        }
        words.push_back({kHeartsWord, hearts});
        words.push_back({kAuraOrSnorkelWord, kReqsAuraOrSnorkel});
    }
    return words;
}

const NDefFileNode& Child(const NDefFileNode& node, const char* name) {
    return node.GetChildByName(NHashedString(name));
}

std::string Key(const NDefFileNode& node, const char* key) { return node.GetKeyValue(NHashedString(key)).c_str(); }

bool ReadDefinitionSource(const std::string& path, NDefFileNode& root, SourceProblem& problem) {
    std::string text;
    if (!ReadTextFile(path, text))
        return problem.Set(path, 0, "cannot be read");
    int line = 0;
    std::string error;
    if (!ParseDefinitionSource(text.data(), text.size(), root, line, error))
        return problem.Set(path, line, error);
    return true;
}

// The "Randomizer" node of a location's file: its flag and offers. False
// when the node or a grant is missing.
bool ReadRandomizerNode(const NDefFileNode& root, LocationEntry& entry, std::string& error) {
    const NDefFileNode& node = Child(root, "Randomizer");
    if (node.dummy) {
        error = "has no <Randomizer> node";
        return false;
    }
    entry.stable = node.GetKeyValueBool(NHashedString("Stable"));
    for (NDefFileChildIter it(node, NHashedString("Opportunity")); it.IsValid(); it.Next()) {
        const NDefFileNode& grant = Child(it.Get(), "Grant");
        LocationOffer offer;
        offer.id = Key(it.Get(), "ID");
        offer.global = it.Get().GetKeyValueBool(NHashedString("Global"));
        offer.globalId = Key(it.Get(), "GlobalID");
        offer.definition = Key(grant, "Definition");
        offer.function = Key(grant, "Function");
        offer.glyph = Key(grant, "Glyph");
        if (grant.dummy || offer.definition.empty() || offer.function.empty() || offer.glyph.empty()) {
            error = "offer \"" + offer.id + "\" needs a <Grant> with Definition, Function and Glyph";
            return false;
        }
        entry.offers.push_back(offer);
    }
    if (entry.offers.empty()) {
        error = "its <Randomizer> node has no <Opportunity>";
        return false;
    }
    return true;
}

NDefFileNode MakeNode(const char* name, std::initializer_list<std::pair<const char*, std::string>> keys = {}) {
    NDefFileNode node;
    node.dummy = false;
    node.name = NHashedString(name);
    for (const auto& [key, value] : keys)
        node.values[NHashedString(key)] = NString(value.c_str());
    return node;
}

// The file of a location: "GUID", "Space", then the children of the
// definition it is made from.
void MakeLocationFile(const NDefFileNode& from, const MapLocationSource& location, NDefFileNode& out) {
    out = from;
    out.children.setSize(0);
    char guid[16];
    snprintf(guid, sizeof(guid), "%08x", location.id);
    out.children.push(MakeNode("GUID", {{"GUID", guid}}));
    NDefFileNode position = MakeNode("Position");
    position.children.push(
        MakeNode("Vector", {{"X", std::to_string(location.x)}, {"Y", std::to_string(location.y)}, {"Z", "0"}}));
    NDefFileNode space = MakeNode("Space");
    space.children.push(position);
    out.children.push(space);
    for (uint32_t index = 0; index < from.children.count; ++index)
        out.children.push(from.children[index]);
}

std::string LocationFileName(const std::string& campaign, uint32_t id) {
    char name[64];
    snprintf(name, sizeof(name), "%s_EntInst_%08x", campaign.c_str(), id);
    return name;
}

}  // namespace

bool ParseNeeds(const std::string& text, uint32_t& bits, std::string& unknown) {
    bits = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string word = Trim(text.substr(start, comma - start));
        start = comma + 1;
        if (word.empty())
            continue;
        bool known = false;
        for (const NeedWord& need : NeedWords()) {
            if (SameName(need.name, word)) {
                bits |= need.bit;
                known = true;
            }
        }
        if (!known) {
            unknown = word;
            return false;
        }
    }
    return true;
}

std::string NeedsText(uint32_t bits) {
    std::string text;
    for (const NeedWord& need : NeedWords()) {
        if (need.name == kHeartsWord || (bits & need.bit) != need.bit || need.bit == 0)
            continue;
        text += (text.empty() ? "" : ", ") + need.name;
    }
    return text.empty() ? "nothing" : text;
}

bool LocationTable::RoomNeeds(const MapSources& map, const RoomKey& room, uint32_t& bits, SourceProblem& problem) {
    bits = 0;
    const auto element = map.roomElements.find(room);
    if (element == map.roomElements.end())
        return true;
    const std::string* needs = element->second->Find("Needs");
    std::string unknown;
    if (needs != nullptr && !ParseNeeds(*needs, bits, unknown))
        return problem.Set(map.path, element->second->line, "no key item is called \"" + unknown + "\"");
    return true;
}

std::string LocationTable::RoomMinimap(const MapSources& map, const RoomKey& room) {
    for (const XmlElement* region : map.root->Children("Region")) {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        if (region->Find("X") == nullptr || region->Find("Y") == nullptr || region->Find("Width") == nullptr ||
            region->Find("Height") == nullptr || !ParseInt(*region->Find("X"), x) ||
            !ParseInt(*region->Find("Y"), y) || !ParseInt(*region->Find("Width"), width) ||
            !ParseInt(*region->Find("Height"), height))
            continue;
        if (room.first < x || room.first >= x + width || room.second < y || room.second >= y + height)
            continue;
        const XmlElement* metadata = region->Child("Metadata");
        const XmlElement* minimap = metadata != nullptr ? metadata->Child("Minimap") : nullptr;
        if (minimap != nullptr && minimap->Find("Name") != nullptr)
            return *minimap->Find("Name");
    }
    const XmlElement* metadata = map.entry != nullptr ? map.entry->Child("Metadata") : nullptr;
    const XmlElement* minimap = metadata != nullptr ? metadata->Child("Minimap") : nullptr;
    return minimap != nullptr && minimap->Find("Name") != nullptr ? *minimap->Find("Name") : std::string();
}

std::string LocationTable::PlaceText(const std::string& text, const std::string& map, const RoomKey& room) {
    return text + " {" + map + " " + std::to_string(room.first) + ", " + std::to_string(room.second) + "}";
}

bool LocationTable::Read(const CampaignSources& sources, const std::string& definitionsFolder,
                         std::vector<SourceProblem>& problems) {
    const size_t before = problems.size();
    campaignId = sources.id;
    for (const auto& map : sources.maps) {
        for (const MapLocationSource& location : map->locations) {
            LocationEntry entry;
            entry.id = location.id;
            entry.source = map->path;
            entry.line = location.line;
            entry.map = map->name;
            entry.room = {location.roomX, location.roomY};
            entry.minimap = RoomMinimap(*map, entry.room);
            entry.text = location.text;
            entry.keyItemAllowed = location.keyItemAllowed;
            entry.from = location.from;
            SourceProblem problem;
            uint32_t own = 0;
            std::string unknown;
            if (!RoomNeeds(*map, entry.room, entry.needs, problem)) {
                problems.push_back(problem);
            } else if (!ParseNeeds(location.needs, own, unknown)) {
                problems.push_back({map->path, location.line, "no key item is called \"" + unknown + "\""});
            }
            entry.needs |= own;
            if (entry.minimap.empty())
                problems.push_back({map->path, location.line,
                                    "the location's room " + RoomText(entry.room) + " shows on no minimap"});

            const std::string path = definitionsFolder + "/" + entry.from + ".xml";
            NDefFileNode source;
            if (!ReadDefinitionSource(path, source, problem)) {
                problems.push_back(problem);
                continue;
            }
            std::string error;
            if (!ReadRandomizerNode(source, entry, error)) {
                problems.push_back({path, 0, error});
                continue;
            }
            if (!Child(source, "GUID").dummy || !Child(source, "Space").dummy)
                problems.push_back({path, 0, "a location's definition takes its GUID and Space from the location"});
            MakeLocationFile(source, location, entry.definition);
            entries.push_back(std::move(entry));
        }
        for (const auto& [room, roomElement] : map->roomElements) {
            for (const XmlElement* element : roomElement->Children("Entity")) {
                const std::string* ending = element->Find("Ending");
                bool isEnding = false;
                if (ending == nullptr)
                    continue;
                if (!ParseBool(*ending, isEnding)) {
                    problems.push_back({map->path, element->line, "Ending must be true or false"});
                    continue;
                }
                EndingEntry end;
                if (!isEnding || element->Find("Id") == nullptr || !ParseHex32(*element->Find("Id"), end.id))
                    continue;
                end.source = map->path;
                end.line = element->line;
                end.map = map->name;
                end.room = room;
                end.minimap = RoomMinimap(*map, room);
                const std::string* text = element->Find("Text");
                end.text = text != nullptr ? *text : std::string("where the game is won");
                SourceProblem problem;
                if (!RoomNeeds(*map, room, end.needs, problem))
                    problems.push_back(problem);
                endings.push_back(end);
            }
        }
    }
    return problems.size() == before;
}

bool LocationTable::WriteLocationFiles(const std::string& folder) const {
    std::set<std::string> written;
    for (const LocationEntry& entry : entries) {
        const std::string name = LocationFileName(campaignId, entry.id) + ".ydd";
        if (!SaveBinaryDefFile(entry.definition, (folder + "/" + name).c_str())) {
            fprintf(stderr, "gamecontent: cannot write %s/%s\n", folder.c_str(), name.c_str());
            return false;
        }
        written.insert(name);
    }
    // The folder is the tool's: a location file no location makes any more
    // must not be packed.
    const std::string prefix = campaignId + "_EntInst_";
    if (DIR* dir = opendir(folder.c_str())) {
        std::vector<std::string> stale;
        while (const dirent* file = readdir(dir)) {
            const std::string name = file->d_name;
            if (name.compare(0, prefix.size(), prefix) == 0 && written.count(name) == 0)
                stale.push_back(name);
        }
        closedir(dir);
        for (const std::string& name : stale)
            remove((folder + "/" + name).c_str());
    }
    return true;
}

}  // namespace gamecontent
