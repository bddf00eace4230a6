// The randomizer's locations read from the campaign's sources, and the
// location files made from their definitions (see LocationTable.h).

#include "tools/gamecontent/LocationTable.h"

#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <set>

#include "engine/foundation/UtilVector.h"
#include "game/modes/RandomizerGeneration.h"
#include "tools/defcompile/DefCompile.h"

namespace gamecontent {

namespace {

// Looked up by name: its entry in NeedWords carries every heart piece's bit at once, and
// NeedElements and NeedsText find it by this word.
constexpr const char* kHeartsWord = "Hearts";
// Not an item: its entry carries the manifest's either-bit, and ManifestNeeds splits this word at
// " or " to learn which two items that bit stands for.
constexpr const char* kAuraOrSnorkelWord = "Red Aura or Magic Snorkel";
// A key item whose name begins with this is a heart piece, so "Heart Piece 3" counts, since only
// the prefix is compared.
constexpr const char* kHeartPiecePrefix = "Heart Piece";

// A word a needs text may use and the requirement bits it stands for.
struct NeedWord {
    std::string name;
    uint32_t bit;
};

// The key items' names and bits, then the two words that stand for more.
const std::vector<NeedWord>& NeedWords() {
    // Built on the first call and kept, so every later call returns the same list.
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
        // Pushed after the items, so "Hearts" ORs in all heart pieces as one word; with no heart
        // piece its bit is 0.
        words.push_back({kHeartsWord, hearts});
        words.push_back({kAuraOrSnorkelWord, kReqsAuraOrSnorkel});
    }
    return words;
}

// A missing child comes back with dummy set, which callers test instead of a null.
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
    // One offer per "Opportunity" child, in source order.
    for (NDefFileChildIter it(node, NHashedString("Opportunity")); it.IsValid(); it.Next()) {
        const NDefFileNode& grant = Child(it.Get(), "Grant");
        LocationOffer offer;
        // The id is read before the check below so that the error can name the offer.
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
    // So each entry kept in the table has at least one offer.
    if (entry.offers.empty()) {
        error = "its <Randomizer> node has no <Opportunity>";
        return false;
    }
    return true;
}

NDefFileNode MakeNode(const char* name, std::initializer_list<std::pair<const char*, std::string>> keys = {}) {
    NDefFileNode node;
    // dummy marks an absent node, so a built node clears it to read as present where callers test
    // it.
    node.dummy = false;
    node.name = NHashedString(name);
    for (const auto& [key, value] : keys)
        node.values[NHashedString(key)] = NString(value.c_str());
    return node;
}

// The file of a location: "GUID", "Space", then the children of the
// definition it is made from.
void MakeLocationFile(const NDefFileNode& from, const MapLocationSource& location, NDefFileNode& out) {
    // The copy keeps the definition's name and keys; its children are emptied so GUID and Space
    // come first and the definition's own children follow them.
    out = from;
    out.children.setSize(0);
    char guid[16];
    // Eight lowercase hex digits, e.g. id 0x286b357a gives "286b357a".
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
    // E.g. campaign "HXB" and id 0x1f give "HXB_EntInst_0000001f"; WriteLocationFiles appends
    // ".ydd".
    snprintf(name, sizeof(name), "%s_EntInst_%08x", campaign.c_str(), id);
    return name;
}

}  // namespace

namespace {

// The word a clause's alternatives are joined by.
constexpr const char* kOrWord = " or ";

// Where " or " next stands in text from start, in any letter case.
size_t FindOr(const std::string& text, size_t start) {
    const size_t length = strlen(kOrWord);
    // strncasecmp makes " OR " match too, and the spaces keep a word such as "Sword" whole; in
    // "Red Aura or Magic Snorkel" it returns 8.
    for (size_t at = start; at + length <= text.size(); ++at) {
        if (strncasecmp(text.c_str() + at, kOrWord, length) == 0)
            return at;
    }
    return std::string::npos;
}

// The bits a word names; false for none.
bool WordBits(const std::string& word, uint32_t& bits) {
    bool known = false;
    // Bits are ORed in and never reset, so a clause gathers the bits of all its words; a word
    // matching several entries gets all of them.
    for (const NeedWord& need : NeedWords()) {
        if (SameName(need.name, word)) {
            bits |= need.bit;
            known = true;
        }
    }
    return known;
}

// The elements a set is made of: the whole ones it holds, then its other
// bits one by one.
std::vector<uint32_t> SplitWay(uint32_t way, const std::vector<uint32_t>& elements) {
    // With elements {1, 2, 0x0C} and way 0x05: 1 is whole (left becomes 4), 0x0C is not, so the
    // bit loop adds 4 and the parts are [1, 4]; a partial Hearts set splits into single bits.
    std::vector<uint32_t> parts;
    uint32_t left = way;
    for (const uint32_t element : elements) {
        // A zero element, such as Hearts with no heart pieces, is skipped, or every way would seem
        // to hold it.
        if (element != 0 && (way & element) == element) {
            parts.push_back(element);
            left &= ~element;
        }
    }
    // Ends when the shift passes bit 31 and bit becomes 0.
    for (uint32_t bit = 1; bit != 0; bit <<= 1) {
        if ((left & bit) != 0)
            parts.push_back(bit);
    }
    return parts;
}

}  // namespace

NeedsWays LeastWays(NeedsWays sets) {
    // Fewest bits first: a set can only hold one that comes before it.
    std::sort(sets.begin(), sets.end(), [](uint32_t a, uint32_t b) {
        // Ties go by value, so equal sets sit together and the later copy is dropped as holding
        // the first; e.g. [3, 1, 3, 2] sorts to [1, 2, 3, 3], 1 and 2 are kept and each 3 goes
        // because it holds 1.
        return std::popcount(a) != std::popcount(b) ? std::popcount(a) < std::popcount(b) : a < b;
    });
    NeedsWays least;
    for (const uint32_t set : sets) {
        bool holdsOne = false;
        for (const uint32_t kept : least)
            holdsOne = holdsOne || (set & kept) == kept;
        if (!holdsOne)
            least.push_back(set);
    }
    // Back to ascending value, the order a NeedsWays is kept in.
    std::sort(least.begin(), least.end());
    return least;
}

NeedsWays LeastTransversals(const NeedsWays& ways, const std::vector<uint32_t>& elements) {
    // One way at a time: a set that meets it stays, the others grow by one
    // of its elements each.
    NeedsWays sets = {0};
    // With bits A=1, B=2, C=4 and ways [3, 6]: {0} grows to {1, 2}; then 1 grows to 3 and 5 while
    // 2 meets 6 and stays; LeastWays of [3, 5, 2] drops 3, giving [2, 5]: B, or A and C.
    for (const uint32_t way : ways) {
        const std::vector<uint32_t> parts = SplitWay(way, elements);
        NeedsWays grown;
        for (const uint32_t set : sets) {
            bool meets = false;
            for (const uint32_t part : parts)
                meets = meets || (set & part) == part;
            // The set already holds a whole part of this way, so it needs nothing more for it.
            if (meets) {
                grown.push_back(set);
                continue;
            }
            for (const uint32_t part : parts)
                grown.push_back(set | part);
        }
        sets = LeastWays(grown);
    }
    return sets;
}

NeedsWays BothNeeds(const NeedsWays& first, const NeedsWays& second) {
    NeedsWays both;
    // Every pairing of one way from each side, then reduced; an empty side gives an empty result,
    // and {0} leaves the other side unchanged.
    for (const uint32_t a : first) {
        for (const uint32_t b : second)
            both.push_back(a | b);
    }
    return LeastWays(both);
}

bool MeetsNeeds(uint32_t held, const NeedsWays& ways) {
    for (const uint32_t way : ways) {
        // held covers every bit of this way; with no ways the result is false.
        if ((way & ~held) == 0)
            return true;
    }
    return false;
}

std::vector<uint32_t> NeedElements() {
    std::vector<uint32_t> elements;
    uint32_t hearts = 0;
    for (const NeedWord& need : NeedWords()) {
        if (need.name == kHeartsWord)
            hearts = need.bit;
    }
    for (const NeedWord& need : NeedWords()) {
        // Leaves out the Hearts word itself, the either-word (not an item) and each heart piece,
        // which the Hearts element covers.
        if (need.name != kHeartsWord && need.bit != kReqsAuraOrSnorkel && (need.bit & hearts) == 0)
            elements.push_back(need.bit);
    }
    // Hearts goes last: NeedsText recognises it as elements.back().
    elements.push_back(hearts);
    return elements;
}

uint32_t ManifestNeeds(const NeedsWays& ways) {
    // No way gives 0 and a single way gives itself.
    if (ways.empty())
        return 0;
    if (ways.size() == 1)
        return ways[0];
    // The two the manifest's either-bit stands for, as its word names them.
    const std::string either = kAuraOrSnorkelWord;
    // Splits at 8: first gets the Red Aura bit and second the Magic Snorkel bit, looked up like
    // any needs word.
    const size_t split = FindOr(either, 0);
    uint32_t first = 0;
    uint32_t second = 0;
    WordBits(either.substr(0, split), first);
    WordBits(either.substr(split + strlen(kOrWord)), second);
    if (ways.size() == 2) {
        const uint32_t shared = ways[0] & ways[1];
        const uint32_t apart = ways[0] ^ ways[1];
        // Two ways that differ by exactly those two items, one in each: [S|R, S|M] gives shared S
        // and apart R|M, and ways[0] beyond S is only R, so the result is S with the either-bit;
        // if ways[0] held both, the test fails.
        if (apart == (first | second) && (ways[0] & ~shared) != apart)
            return shared | kReqsAuraOrSnorkel;
    }
    // Otherwise the way of fewest bits; the strict < keeps the first one on a tie.
    uint32_t fewest = ways[0];
    for (const uint32_t way : ways) {
        if (std::popcount(way) < std::popcount(fewest))
            fewest = way;
    }
    return fewest;
}

bool ParseNeeds(const std::string& text, NeedsWays& ways, std::string& unknown) {
    // Clauses between commas, each met by any of its words.
    NeedsWays clauses;
    size_t start = 0;
    // The <= lets empty text or a trailing comma still yield a clause; empty text gives no clauses
    // and so ways {0}, needing nothing.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string clause = text.substr(start, comma - start);
        // Moves past the end once the last clause is taken, which ends the loop.
        start = comma + 1;
        uint32_t bits = 0;
        size_t from = 0;
        while (from <= clause.size()) {
            size_t orAt = FindOr(clause, from);
            if (orAt == std::string::npos)
                orAt = clause.size();
            const std::string word = Trim(clause.substr(from, orAt - from));
            from = orAt + strlen(kOrWord);
            // Blank words are skipped, so "A, , B" and a stray " or " are accepted.
            if (word.empty())
                continue;
            if (!WordBits(word, bits)) {
                unknown = word;
                return false;
            }
        }
        if (bits != 0)
            clauses.push_back(bits);
    }
    // The clauses are an AND of ORs, and their least transversals are the ways: "Hearts, Red Aura
    // or Magic Snorkel" gives clauses [H, R|M] and ways H|R and H|M.
    ways = LeastTransversals(clauses, NeedElements());
    return true;
}

bool ParseNeeds(const std::string& text, uint32_t& bits, std::string& unknown) {
    NeedsWays ways;
    // Reset first, so a failed parse leaves 0.
    bits = 0;
    if (!ParseNeeds(text, ways, unknown))
        return false;
    bits = ManifestNeeds(ways);
    return true;
}

std::string NeedsText(uint32_t bits) {
    std::string text;
    for (const NeedWord& need : NeedWords()) {
        // Skips the Hearts word, names whose bits are not all in bits, and bit-0 names; heart
        // pieces are listed one by one, and the either-word whenever its bit is set.
        if (need.name == kHeartsWord || (bits & need.bit) != need.bit || need.bit == 0)
            continue;
        text += (text.empty() ? "" : ", ") + need.name;
    }
    return text.empty() ? "nothing" : text;
}

std::string NeedsText(const NeedsWays& ways) {
    if (ways.empty())
        return "never";
    const std::vector<uint32_t> elements = NeedElements();
    // The transversals of the ways give back clauses of alternatives, the form a needs text is
    // written in.
    NeedsWays clauses = LeastTransversals(ways, elements);
    // The items needed alone first.
    std::stable_sort(clauses.begin(), clauses.end(), [&](uint32_t a, uint32_t b) {
        return SplitWay(a, elements).size() < SplitWay(b, elements).size();
    });
    std::string text;
    for (const uint32_t clause : clauses) {
        std::string words;
        for (const uint32_t part : SplitWay(clause, elements))
            words += (words.empty() ? "" : kOrWord) + (part == elements.back() ? kHeartsWord : NeedsText(part));
        text += (text.empty() ? "" : ", ") + words;
    }
    return text.empty() ? "nothing" : text;
}

bool LocationTable::RoomNeeds(const MapSources& map, const RoomKey& room, NeedsWays& ways, SourceProblem& problem) {
    // A room with no element in roomElements, or with no "Needs", needs nothing.
    ways = {0};
    const auto element = map.roomElements.find(room);
    if (element == map.roomElements.end())
        return true;
    const std::string* needs = element->second->Find("Needs");
    std::string unknown;
    if (needs != nullptr && !ParseNeeds(*needs, ways, unknown))
        return problem.Set(map.path, element->second->line, "no key item is called \"" + unknown + "\"");
    return true;
}

std::string LocationTable::RoomMinimap(const MapSources& map, const RoomKey& room) {
    for (const XmlElement* region : map.root->Children("Region")) {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        // A region missing any of X, Y, Width and Height, or with one that is not an integer, is
        // passed over.
        if (region->Find("X") == nullptr || region->Find("Y") == nullptr || region->Find("Width") == nullptr ||
            region->Find("Height") == nullptr || !ParseInt(*region->Find("X"), x) ||
            !ParseInt(*region->Find("Y"), y) || !ParseInt(*region->Find("Width"), width) ||
            !ParseInt(*region->Find("Height"), height))
            continue;
        // Bounds are half-open: X=2 with Width=3 covers rooms 2, 3 and 4.
        if (room.first < x || room.first >= x + width || room.second < y || room.second >= y + height)
            continue;
        const XmlElement* metadata = region->Child("Metadata");
        const XmlElement* minimap = metadata != nullptr ? metadata->Child("Minimap") : nullptr;
        // A region that holds the room but names no minimap falls through to later regions, then
        // to the map's entry.
        if (minimap != nullptr && minimap->Find("Name") != nullptr)
            return *minimap->Find("Name");
    }
    const XmlElement* metadata = map.entry != nullptr ? map.entry->Child("Metadata") : nullptr;
    const XmlElement* minimap = metadata != nullptr ? metadata->Child("Minimap") : nullptr;
    return minimap != nullptr && minimap->Find("Name") != nullptr ? *minimap->Find("Name") : std::string();
}

std::string LocationTable::PlaceText(const std::string& text, const std::string& map, const RoomKey& room) {
    // E.g. ("on the crystal ledge", "Cave", {0, 0}) gives "on the crystal ledge {Cave 0, 0}".
    return text + " {" + map + " " + std::to_string(room.first) + ", " + std::to_string(room.second) + "}";
}

bool LocationTable::Read(const CampaignSources& sources, const std::string& definitionsFolder,
                         std::vector<SourceProblem>& problems) {
    // Success is judged only by the problems this call adds, not by any already in the list.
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
            // Stays {0} when the needs cannot be parsed, so a bad needs text is reported and the
            // entry goes on needing only what did parse.
            NeedsWays own{0};
            std::string unknown;
            if (!RoomNeeds(*map, entry.room, entry.ways, problem)) {
                problems.push_back(problem);
            } else if (!ParseNeeds(location.needs, own, unknown)) {
                problems.push_back({map->path, location.line, "no key item is called \"" + unknown + "\""});
            }
            entry.ways = BothNeeds(entry.ways, own);
            entry.needs = ManifestNeeds(entry.ways);
            // A missing minimap is reported, but the entry is still read on.
            if (entry.minimap.empty())
                problems.push_back({map->path, location.line,
                                    "the location's room " + RoomText(entry.room) + " shows on no minimap"});

            const std::string path = definitionsFolder + "/" + entry.from + ".xml";
            NDefFileNode source;
            // An unreadable or unparsable definition drops the location from entries.
            if (!ReadDefinitionSource(path, source, problem)) {
                problems.push_back(problem);
                continue;
            }
            std::string error;
            if (!ReadRandomizerNode(source, entry, error)) {
                problems.push_back({path, 0, error});
                continue;
            }
            // Reported, yet the entry is still made and kept.
            if (!Child(source, "GUID").dummy || !Child(source, "Space").dummy)
                problems.push_back({path, 0, "a location's definition takes its GUID and Space from the location"});
            MakeLocationFile(source, location, entry.definition);
            entries.push_back(std::move(entry));
        }
        // Endings are read after all of the map's locations.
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
                // Ending="false", a missing Id or an Id that is not hex is passed over without a
                // problem.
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
                // An ending has only its room's needs, none of its own.
                if (!RoomNeeds(*map, room, end.ways, problem))
                    problems.push_back(problem);
                end.needs = ManifestNeeds(end.ways);
                endings.push_back(end);
            }
        }
    }
    return problems.size() == before;
}

bool LocationTable::WriteLocationFiles(const std::string& folder) const {
    // The names written by this call, which the removal below must keep.
    std::set<std::string> written;
    for (const LocationEntry& entry : entries) {
        const std::string name = LocationFileName(campaignId, entry.id) + ".ydd";
        if (!SaveBinaryDefFile(entry.definition, (folder + "/" + name).c_str())) {
            fprintf(stderr, "gamecontent: cannot write %s/%s\n", folder.c_str(), name.c_str());
            // The first failure stops the call: files already written stay, and nothing stale is
            // removed.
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
            // Only names with this campaign's prefix that were not written now; other files stay,
            // and a folder that cannot be opened is passed over.
            if (name.compare(0, prefix.size(), prefix) == 0 && written.count(name) == 0)
                stale.push_back(name);
        }
        closedir(dir);
        // Removed only after closedir, so the listing is not changed while it is being read.
        for (const std::string& name : stale)
            remove((folder + "/" + name).c_str());
    }
    return true;
}

}  // namespace gamecontent
