/*
 * Generates a seeded item layout over a cached campaign snapshot (CampaignData): the fixed
 * location table, the key items and each row's manifest data, re-parsed only when the manifest's
 * bytes change. GenerateRandomizedWorld shuffles the key items into a progression order and fixes
 * a placement order. For each item in that order, Generation::Place draws up to five free rows,
 * judges them with EvaluatePlacementCandidate and ChoosePlacementCandidate, and removes the winner
 * from the pool. An item's held bits are those of the items before it in progression order, so
 * reachability only counts what earlier items open. Once every key item is placed, the remaining
 * rows are dealt to the filler homes by a shuffle, and the shop's two offers are copied to the
 * mirror shops.
 */
#include "game/modes/RandomizerGeneration.h"

#include <bit>
#include <cstring>
#include <string>

#include "engine/foundation/DefMgr.h"
#include "engine/foundation/IniFile.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Random.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/StringUtil.h"
#include "game/modes/AreaName.h"
#include "game/world/MinimapComponent.h"

namespace {

constexpr const char* kManifestFileName = "HXB_RndMnfst.txt";
constexpr const char* kMinimapsFileName = "Minimaps.ydd";
constexpr const char* kLocationFilePrefix = "HXB_EntInst_";
// The prefix is twelve characters, so LocationId takes the eight characters right after it:
// "HXB_EntInst_<id>.ydd" gives <id>.
constexpr int kLocationIdOffset = 12;
constexpr int kLocationIdLength = 8;
// Upper bound of distinct pool rows tested in one placement round; fewer are drawn when the pool
// is smaller.
constexpr int kCandidatesPerRound = 5;

// The shop whose two offers are rows 10 and 11.
constexpr const char* kShopId = "2d3cdf64";

constexpr const char* kHeartPiece6File = "HXB_EntInst_00eeb92c.ydd";
constexpr const char* kCatalystFile = "HXB_EntInst_7c258cc8.ydd";
constexpr const char* kBootsFile = "HXB_EntInst_5f7f9e53.ydd";
constexpr const char* kGlovesFile = "HXB_EntInst_6eb34d07.ydd";

// Bits tested by the extra placement rules in EvaluatePlacementCandidate; kClimbBits is satisfied
// only when both bits are required.
constexpr uint32_t kBootsBit = 0x10;
constexpr uint32_t kGlovesBit = 0x20;
constexpr uint32_t kClimbBits = kBootsBit | kGlovesBit;
constexpr uint32_t kRedAuraBit = 0x2;
constexpr uint32_t kSnorkelBit = 0x100;
constexpr uint32_t kSealBit = 0x10000;

// One fixed key-item row: its location id, the shop offer it sits in (empty for a plain location),
// its log name and its requirement bit.
struct KeyItemRow {
    const char* id;
    const char* tier;
    const char* name;
    uint32_t bit;
};

// Rows 1-17: the key items' homes.
constexpr KeyItemRow kKeyItemRows[kRandomizerKeyItemCount] = {
    {"286b357a", "", "Red Aura", 0x2},
    {"4cc0c613", "", "Blue Aura", 0x1},
    {"5f7f9e53", "", "Springheel Boots", 0x10},
    {"6eb34d07", "", "Spider Gloves", 0x20},
    {"4d276775", "", "Magic Snorkel", 0x100},
    {"7a20cde6", "", "Mask of the Arcadians", 0x1000},
    {"553154a0", "", "Tesla Badge", 0x2000},
    {"7a9c5ad0", "", "Arcadians' Seal", 0x10000},
    {"7c258cc8", "", "Steelskin Catalyst", 0x200},
    {"2d3cdf64", "tier2", "Underworld Ticket", 0x20000},
    {"2d3cdf64", "tier1", "Skeleton Key", 0x100000},
    {"00603f10", "", "Heart Piece 1", 0x4},
    {"2caa9552", "", "Heart Piece 2", 0x8},
    {"00748e55", "", "Heart Piece 3", 0x40},
    {"00c6ebe0", "", "Heart Piece 4", 0x80},
    {"00b8c24a", "", "Heart Piece 5", 0x400},
    {"00eeb92c", "", "Heart Piece 6", 0x800},
};

// Rows 18-160: the fillers' homes, ten a line.
constexpr int kFillerCount = kRandomizerLocationCount - kRandomizerKeyItemCount;
constexpr const char* kFillerIds[kFillerCount] = {
    "4b40e32e", "17761d87", "7c170019", "5bc2270b", "6ab9bc47", "5afde7b3", "5cabcdf3", "4e7daf43", "55249af4", "00a0e9ac",
    "4d76d34e", "153886cf", "76f5e6ff", "22a69760", "283c7e22", "007a4feb", "5f7ad67c", "22a2add5", "56fe66b5", "34655006",
    "32a4c860", "344a19c4", "22aeb00f", "5c44bdbf", "004df734", "3125ee9a", "5acc8fca", "46f9c415", "00b9e539", "33a25fc0",
    "716ffc63", "33090a5d", "4d8c134e", "4d8c687a", "6b65cadd", "4ab6a7a6", "03616f0d", "0944f814", "33fde596", "4a8b0476",
    "4e0bce1b", "13110b9d", "2c9f68a8", "22720377", "4b9c5487", "5f84951d", "4f27cfbe", "29523fe0", "4e2ec612", "344d1ff2",
    "329a7e2b", "5b60c761", "764068cc", "6ed8a9ed", "4df6231a", "004f8358", "4fb145d9", "6b10f81b", "5c2d8388", "7a387b1a",
    "03500788", "33e7cc8a", "4f2943ae", "4d722769", "576f84e0", "46e04b6d", "05c4da55", "17bfe53f", "295ae7ed", "05b6d17a",
    "5745ae52", "2cfade22", "284c2d9c", "007a3ddb", "4eb17b4b", "565cf6a6", "6ab5d382", "6efeb767", "719ef890", "0349a610",
    "343d014c", "5bed537b", "328cae3d", "5536b19b", "4eb2a742", "336b4e6d", "56397b94", "229eaa4f", "4cc80230", "4d6831bd",
    "4d5892ca", "059d5abb", "334f0205", "05b8c5e4", "4e0bb571", "46f9a4f8", "003d633d", "34038240", "22a3e841", "2280c891",
    "5a799262", "001a7f6e", "4ca9c9e3", "2295a2f4", "469691e4", "54fc4dc5", "4b9ac687", "56867cdf", "4f27ea86", "5c2877c3",
    "0361a4c9", "035c34ab", "6f34f363", "3123b069", "4f1259ef", "6b758d82", "5582491b", "4f1eb5e0", "2729ba20", "5f99013a",
    "6b761543", "7aa229f6", "4f147128", "003d83e1", "7a777f38", "2ce6ce6c", "4d2071ec", "7a60564c", "6efbdce8", "471f0c42",
    "22b99457", "007a65cd", "559f280f", "54eaa24a", "4eb195c8", "5f5016a2", "553afb66", "79eefddb", "005b280f", "76c2d2ab",
    "0350203c", "6b3e5edc", "008288ff",
};

// Table rows and key-item homes are both built here from the same arguments, so key row r and key
// item r name the same location.
LocationKey MakeTableKey(const char* id, const char* tier)
{
    const NString fileName = NString(kLocationFilePrefix) + id + ".ydd";
    return LocationKey(fileName.c_str(), tier);
}

// True when every bit of needed is in held. Example: held 0x12 and needed 0x10 give 0x10 & ~0x12 =
// 0, so true. A needed of 0 is always held.
bool Holds(uint32_t held, uint32_t needed) { return (needed & ~held) == 0; }

// Only globalId is compared; the key's file is not looked at.
bool IsTier2(const LocationKey& key)
{
    static const NHashedString Tier2("tier2");
    return key.globalId == Tier2;
}

NString LocationId(const LocationKey& location) { return NString(NameText(location.file)).Mid(kLocationIdOffset, kLocationIdLength); }

void Swap(NUtilVector<RandomizerKeyItem>& items, int first, int second)
{
    const RandomizerKeyItem kept = items[first];
    items[first] = items[second];
    items[second] = kept;
}

// Log text is built in one growing buffer: NString's own appends copy and
// recount the whole text at every step.
void AppendText(std::string& out, const NString& text) { out.append(text.c_str(), size_t(text.Length())); }

// Writes "Assigned <name> to <id>", with the offer quoted when there is one, then ", " and the
// area. The tail follows with no separator, since LocationTail keeps the byte before its brace.
void AppendPlacementLogLine(std::string& out, const RandomizerKeyItem& item, const LocationKey& location,
                            const NString& area, const NString& tail)
{
    out += "Assigned ";
    out += item.name;
    out += " to ";
    AppendText(out, LocationId(location));
    const char* opportunity = NameText(location.opportunity);
    if (opportunity[0] != '\0') {
        out += " \"";
        out += opportunity;
        out += "\"";
    }
    out += ", ";
    AppendText(out, area);
    AppendText(out, tail);
}

// The Item Path's line: the item, the place as the map describes it (the
// manifest's "Location" before its " {map x, y}"), a shop's offer in words,
// and the area's title.
void AppendItemPathLine(std::string& out, const RandomizerKeyItem& item, const LocationKey& location,
                        const NString& place, const NString& area)
{
    static const NHashedString FirstOffer("tier1");
    static const NHashedString SecondOffer("tier2");
    out += item.name;
    out += ": ";
    // start marks where this call's place text begins, so the trimming and the separators below
    // only look at what this call wrote.
    const size_t start = out.size();
    const int brace = place.Find("{");
    AppendText(out, brace >= 0 ? place.Mid(0, brace) : place);
    // Trims the spaces left before the brace: "Old Well {map 3, 4}" leaves "Old Well".
    while (out.size() > start && out.back() == ' ')
        out.pop_back();
    // An offer is bracketed after a place, or stands alone when the place was empty; other
    // opportunities add nothing.
    if (location.opportunity == FirstOffer)
        out += out.size() > start ? " (first offer)" : "first offer";
    else if (location.opportunity == SecondOffer)
        out += out.size() > start ? " (second offer)" : "second offer";
    // The comma is added only after text this call wrote, so an empty place with no offer gives
    // just "<item>: <area>".
    if (!area.IsEmpty()) {
        if (out.size() > start)
            out += ", ";
        AppendText(out, area);
    }
}

NString TextOf(const std::string& text) { return NString(text.c_str(), int(text.size())); }

// What generation reads of the campaign, the same for every seed: the table,
// the key items in table order, the mirror shops' keys and each row's
// manifest entry with its minimap's name and its log tail. Kept between
// generations (a player's New Game, a test's ten thousand seeds) and parsed
// again only when the manifest's bytes differ from those it was parsed from,
// so a changed or remounted manifest is always seen.
struct CampaignData {
    // built guards the one-time table build; parsed and manifestBytes let Refresh skip re-parsing
    // unchanged manifest contents.
    bool built = false;
    bool parsed = false;
    bool manifestFound = false;
    NUtilVector<char> manifestBytes;
    NUtilVector<LocationKey> table;
    NUtilVector<RandomizerKeyItem> keyItems;
    LocationKey shopTier1;
    LocationKey shopTier2;
    LocationKey mirrorTier1[kRandomizerMirrorShopCount];
    LocationKey mirrorTier2[kRandomizerMirrorShopCount];
    // manifest, minimapNames and tails run parallel to table: index row of each belongs to
    // table[row]. They are filled once per parse, so generation does no per-row parsing.
    NUtilVector<RandomizerManifestEntry> manifest;
    NUtilVector<NHashedString> minimapNames;
    NUtilVector<NString> tails;

    bool SameManifest(bool found, const char* bytes, int size) const
    {
        // A different found state or size counts as a change without comparing bytes. Size 0 skips
        // memcmp, so the empty vector is never indexed.
        if (found != manifestFound || uint32_t(size) != manifestBytes.count)
            return false;
        return size == 0 || memcmp(&manifestBytes[0], bytes, size_t(size)) == 0;
    }

    void BuildTables()
    {
        BuildRandomizerLocationTable(table);
        GetRandomizerKeyItems(keyItems);
        shopTier1 = MakeTableKey(kShopId, "tier1");
        shopTier2 = MakeTableKey(kShopId, "tier2");
        for (int shop = 0; shop < kRandomizerMirrorShopCount; ++shop) {
            mirrorTier1[shop] = MakeTableKey(kRandomizerMirrorShopIds[shop], "tier1");
            mirrorTier2[shop] = MakeTableKey(kRandomizerMirrorShopIds[shop], "tier2");
        }
        built = true;
    }

    // Keeps its own copy of the bytes for later comparisons, because Refresh frees the read buffer
    // after this returns.
    void ParseManifest(bool found, const char* bytes, int size)
    {
        parsed = true;
        manifestFound = found;
        manifestBytes.setSize(uint32_t(size));
        if (size > 0)
            memcpy(&manifestBytes[0], bytes, size_t(size));
        NINIFile manifestFile;
        // A missing or empty manifest leaves the INI empty, so every entry reads as not present
        // and EvaluatePlacementCandidate rejects every location.
        if (size > 0)
            BuildINIFile(manifestFile, bytes, size, false, false);
        manifest.setSize(0);
        minimapNames.setSize(0);
        tails.setSize(0);
        for (uint32_t row = 0; row < table.count; ++row) {
            manifest.push(ReadManifestEntry(manifestFile, table[row]));
            minimapNames.push(NHashedString(manifest[row].minimapName.c_str()));
            tails.push(LocationTail(manifest[row].location));
        }
    }

    // Current for the manifest the data sources hold now.
    void Refresh()
    {
        // The tables come from compiled-in arrays, so they are built on the first call only; the
        // manifest itself is read again on every call.
        if (!built)
            BuildTables();
        char* bytes = nullptr;
        int size = -1;
        const bool found = NStreamMgr::GetInstance()->ReadFile(kManifestFileName, &bytes, &size,
                                                               NStreamMgr::LOOKUP_SOURCES, true);
        // An absent file is compared and parsed as zero bytes; the found flag still tells it apart
        // from an empty file.
        if (!found)
            size = 0;
        if (!parsed || !SameManifest(found, bytes, size))
            ParseManifest(found, bytes, size);
        // The read buffer belongs to this function and is released after ParseManifest has taken
        // any copy it needs.
        delete[] bytes;
    }
};

CampaignData& GetCampaignData()
{
    // Function-local static: one campaign snapshot lasts for the program and is shared by every
    // generation.
    static CampaignData data;
    return data;
}

// One generation's working lists over the campaign's data. Pool entries are
// table rows.
struct Generation {
    const CampaignData& campaign;
    const NUtilVector<LocationKey>& table;
    const NUtilVector<RandomizerManifestEntry>& manifest;
    NMersenne generator;
    RandomizerAreaNames areas;
    NUtilVector<RandomizerKeyItem> keyItems;
    // Table rows still free. Place erases the chosen index, so pool indices shift after each
    // placement and are never kept across calls.
    NUtilVector<int> pool;
    // held[position] is the OR of the bits of every key item before position in progression order;
    // its own bit is excluded.
    NUtilVector<uint32_t> held;
    // Log and Item Path lines are stored by progression position and joined in that order,
    // whatever order they were placed in.
    NUtilVector<std::string> lines;
    NUtilVector<std::string> pathLines;
    // One pair per placed key item, the item's home with its location; copied into the location
    // map only after every placement succeeds.
    NUtilMap<LocationKey, LocationKey> keyPlacements;

    Generation(const CampaignData& data, uint32_t seed)
        : campaign(data), table(data.table), manifest(data.manifest), generator(seed)
    {
    }

    // Maps the pool index to its table row: the manifest entry and location belong to that row,
    // while the item and held come from the progression position.
    PlacementCandidate Evaluate(int poolIndex, int position) const
    {
        const int row = pool[poolIndex];
        return EvaluatePlacementCandidate(poolIndex, manifest[row], keyItems[position], held[position], table[row]);
    }

    bool AnyValidInPool(int position) const
    {
        for (uint32_t index = 0; index < pool.count; ++index) {
            if (Evaluate(int(index), position).valid)
                return true;
        }
        return false;
    }

    // False when no location of the pool can take the item.
    bool Place(int position)
    {
        const RandomizerKeyItem& item = keyItems[position];
        NUtilVector<int> drawn;
        NUtilVector<PlacementCandidate> candidates;
        bool scanned = false;
        for (;;) {
            // Each round draws afresh from the current pool, so a failed round only uses up
            // generator outputs, and a later round may land on a valid row.
            DrawPlacementCandidates(generator, int(pool.count), drawn);
            candidates.setSize(0);
            for (uint32_t index = 0; index < drawn.count; ++index)
                candidates.push(Evaluate(drawn[index], position));
            // The best valid candidate among this round's draws wins; -1 means none of them
            // qualifies.
            const int chosen = ChoosePlacementCandidate(candidates);
            if (chosen >= 0) {
                const int poolIndex = candidates[chosen].poolIndex;
                const int row = pool[poolIndex];
                const LocationKey& location = table[row];
                const NString area = areas.AreaName(campaign.minimapNames[row]);
                AppendPlacementLogLine(lines[position], item, location, area, campaign.tails[row]);
                AppendItemPathLine(pathLines[position], item, location, manifest[row].location, area);
                keyPlacements.insert(item.home, location);
                // Removing the row keeps later placements and the filler deal from reusing it. An
                // empty pool draws nothing, so the first scan fails and Place returns false.
                pool.erase(uint32_t(poolIndex), 1);
                return true;
            }
            // The pool only changes when an item is placed: one look at the
            // whole of it tells whether drawing can ever end.
            if (!scanned) {
                scanned = true;
                if (!AnyValidInPool(position))
                    return false;
            }
        }
    }
};

}  // namespace

// ============================================================================
// Area names
// ============================================================================

void RandomizerAreaNames::Load()
{
    // Cleared first so a reload never keeps entries from an earlier Minimaps.ydd.
    collectionLabels.clear();
    minimapCollections.clear();
    const NDefFileNode& root = NDefMgr::GetInstance()->GetDefFile(NHashedString(kMinimapsFileName));
    ReadMinimapCollectionTables(root, collectionLabels, minimapCollections);
}

NString RandomizerAreaNames::AreaName(const NString& minimapName) const
{
    return AreaName(NHashedString(minimapName.c_str()));
}

NString RandomizerAreaNames::AreaName(const NHashedString& minimapName) const
{
    static const NHashedString StringFile("QuorvaneGame");
    static const NHashedString StringSection("Collections");
    const NHashedString collection = minimapCollections[minimapName];
    const NHashedString label = collectionLabels[collection];
    return FormatAreaName(NLocMgr::GetInstance()->GetString(StringFile, StringSection, label));
}

// ============================================================================
// The steps
// ============================================================================

void BuildRandomizerLocationTable(NUtilVector<LocationKey>& table)
{
    // Row order is fixed: the 17 key rows in kKeyItemRows order first, then the fillers in
    // kFillerIds order.
    table.setSize(0);
    for (const KeyItemRow& row : kKeyItemRows)
        table.push(MakeTableKey(row.id, row.tier));
    for (const char* id : kFillerIds)
        table.push(MakeTableKey(id, ""));
}

void GetRandomizerKeyItems(NUtilVector<RandomizerKeyItem>& keyItems)
{
    keyItems.setSize(0);
    for (const KeyItemRow& row : kKeyItemRows) {
        RandomizerKeyItem item;
        item.home = MakeTableKey(row.id, row.tier);
        item.name = row.name;
        item.bit = row.bit;
        keyItems.push(item);
    }
}

int RandomizerDraw(NMersenne& generator, int count) { return generator.RandomInt(count, 0); }

void ShuffleKeyItems(NMersenne& generator, NUtilVector<RandomizerKeyItem>& keyItems)
{
    // Fisher-Yates over positions 0-7: each n swaps slot n-1 with a draw in [0, n), seven draws in
    // all.
    for (int n = 8; n >= 2; --n)
        Swap(keyItems, n - 1, RandomizerDraw(generator, n));
    // One draw picks slot 8 or 9 to swap with 9, so position 9 either keeps its item or trades
    // with 8.
    Swap(keyItems, 9, 8 + RandomizerDraw(generator, 2));
    // Fisher-Yates over 10-15: n = 15 uses draw(6), giving 10 to 15, and the loop ends with n = 11
    // and draw(2). Position 16 is never touched.
    for (int n = 15; n >= 11; --n)
        Swap(keyItems, n, 10 + RandomizerDraw(generator, n - 9));
}

void DrawPlacementCandidates(NMersenne& generator, int poolCount, NUtilVector<int>& drawn)
{
    drawn.setSize(0);
    // With a pool of 3, only 3 distinct indices are wanted, so the loop never waits for a fifth
    // that cannot come.
    const uint32_t wanted = uint32_t(poolCount < kCandidatesPerRound ? poolCount : kCandidatesPerRound);
    // A repeated index is not added again but still uses up a generator output, and the seed's
    // whole sequence depends on that.
    while (drawn.count < wanted)
        drawn.pushUniqueElement(RandomizerDraw(generator, poolCount));
}

RandomizerManifestEntry ReadManifestEntry(const NINIFile& manifest, const LocationKey& location)
{
    static const NHashedString ReqsKey("Reqs");
    static const NHashedString LocationKeyName("Location");
    static const NHashedString MinimapNameKey("MinimapName");

    RandomizerManifestEntry entry;
    const NHashedString section(LocationId(location).c_str());
    // Sections are named by the location id; without one, every other field keeps its default.
    entry.present = manifest.base.exists(section);
    if (!entry.present)
        return entry;
    NString requirements;
    manifest.GetValue(section, ReqsKey, requirements);
    // Reqs is read as hex text into the requirement mask.
    entry.requirements = ParseHexString(requirements.c_str());
    manifest.GetValue(section, LocationKeyName, entry.location);
    manifest.GetValue(section, MinimapNameKey, entry.minimapName);
    return entry;
}

PlacementCandidate EvaluatePlacementCandidate(int poolIndex, const RandomizerManifestEntry& entry,
                                              const RandomizerKeyItem& item, uint32_t held,
                                              const LocationKey& location)
{
    static const NHashedString HeartPiece6File(kHeartPiece6File);
    static const NHashedString CatalystFile(kCatalystFile);
    static const NHashedString BootsFile(kBootsFile);
    static const NHashedString GlovesFile(kGlovesFile);

    PlacementCandidate candidate;
    candidate.poolIndex = poolIndex;
    // A location the manifest does not describe is never valid.
    if (!entry.present)
        return candidate;
    uint32_t requirements = entry.requirements;
    // The allowed bit gives the starting verdict and is then cleared, so it plays no part in the
    // reachability test or the score.
    candidate.valid = (requirements & kReqsKeyItemAllowed) != 0;
    requirements &= ~kReqsKeyItemAllowed;
    if (!Holds(held, requirements)) {
        candidate.valid = false;
        // Either aura-like item opens these, whatever the allowed bit said.
        if ((requirements & kReqsAuraOrSnorkel) != 0) {
            // Example: requirements 0x4000010 with held 0x12 fail the test above, since
            // kReqsAuraOrSnorkel is never a held bit. Here others is 0x10, and 0x10 | kRedAuraBit
            // is held, so the candidate becomes valid.
            const uint32_t others = requirements & ~kReqsAuraOrSnorkel;
            candidate.valid = Holds(held, others | kRedAuraBit) || Holds(held, others | kSnorkelBit);
        }
    }
    // The rules below come after reachability and can only clear validity; climbable needs the
    // location to require both kClimbBits bits.
    const bool climbable = (requirements & kClimbBits) == kClimbBits;
    // The second-offer item and the kCatalystFile item need a climbable location, and the
    // kHeartPiece6File item needs one requiring kSealBit. Items from the kBootsFile and
    // kGlovesFile homes may not go to a second shop offer.
    if (IsTier2(item.home) && !climbable)
        candidate.valid = false;
    if (item.home.file == HeartPiece6File && (requirements & kSealBit) == 0)
        candidate.valid = false;
    if (item.home.file == CatalystFile && !climbable)
        candidate.valid = false;
    if ((item.home.file == BootsFile || item.home.file == GlovesFile) && IsTier2(location))
        candidate.valid = false;
    // Stored with kReqsAuraOrSnorkel still set, so that bit counts toward the score.
    candidate.requirements = requirements;
    return candidate;
}

int ChoosePlacementCandidate(const NUtilVector<PlacementCandidate>& candidates)
{
    int chosen = -1;
    for (uint32_t index = 0; index < candidates.count; ++index) {
        const PlacementCandidate& candidate = candidates[index];
        if (!candidate.valid)
            continue;
        if (chosen >= 0) {
            const PlacementCandidate& best = candidates[chosen];
            const int bits = std::popcount(candidate.requirements & kReqsScoredBits);
            const int bestBits = std::popcount(best.requirements & kReqsScoredBits);
            // A later candidate replaces the best only with more scored bits, or with equal bits
            // and a strictly larger mask. Example: 0x30 and 0x101 both have two bits, so 0x101
            // wins, while an exact tie keeps the earlier one.
            if (bits < bestBits || (bits == bestBits && candidate.requirements <= best.requirements))
                continue;
        }
        chosen = int(index);
    }
    return chosen;
}

NString LocationTail(const NString& location)
{
    const int brace = location.Find("{");
    // brace > 0 keeps the byte before the brace: "Old Well {map 3, 4}" gives " {map 3, 4}". A text
    // starting with "{", or with no brace, is returned whole.
    return brace > 0 ? location.Mid(brace - 1, location.Length()) : location;
}

NString MakePlacementLogLine(const RandomizerKeyItem& item, const LocationKey& location, const NString& place)
{
    std::string line;
    // place goes into the area slot and the tail is empty, so the line ends with place.
    AppendPlacementLogLine(line, item, location, place, NString());
    return TextOf(line);
}

// ============================================================================
// Generation
// ============================================================================

void GenerateRandomizedWorld(LocationKeyMap& locationMap, uint32_t seed)
{
    CampaignData& campaign = GetCampaignData();
    // Refresh must run first: the Generation below holds references into the campaign's vectors.
    campaign.Refresh();
    Generation run(campaign, seed);
    run.areas.Load();
    // Copied so the shuffle never reorders the cached table-order list.
    run.keyItems = campaign.keyItems;
    for (int row = 0; row < kRandomizerLocationCount; ++row)
        run.pool.push(row);

    // Draw order is fixed from here: the shuffle, the order coin, the placement rounds, then the
    // filler shuffle. Reordering any step changes the layout of every seed.
    ShuffleKeyItems(run.generator, run.keyItems);
    uint32_t heldSoFar = 0;
    int tier2Position = -1;
    int catalystPosition = -1;
    static const NHashedString CatalystFile(kCatalystFile);
    for (uint32_t position = 0; position < run.keyItems.count; ++position) {
        // held is pushed before the OR, so position p sees only the bits of positions 0 to p-1,
        // and position 16 sees all the others.
        run.held.push(heldSoFar);
        heldSoFar |= run.keyItems[position].bit;
        // One key item has the tier2 home and one the kCatalystFile home, and the shuffle only
        // permutes, so both positions are always set.
        if (IsTier2(run.keyItems[position].home))
            tier2Position = int(position);
        if (run.keyItems[position].home.file == CatalystFile)
            catalystPosition = int(position);
    }

    RandomizerCriticalPath = NString();
    RandomizerItemPath = NString();
    NUtilVector<int> order;
    // Placement order differs from progression order. Position 16, untouched by the shuffle and so
    // the kHeartPiece6File item, goes first, then the tier2 and catalyst items in coin-flip order,
    // all while the pool is fullest. The rest follow in ascending order, with pushUniqueElement
    // skipping those already queued.
    order.push(kRandomizerKeyItemCount - 1);
    if (RandomizerDraw(run.generator, 2) != 0) {
        order.push(tier2Position);
        order.push(catalystPosition);
    } else {
        order.push(catalystPosition);
        order.push(tier2Position);
    }
    for (int position = 0; position < kRandomizerKeyItemCount; ++position)
        order.pushUniqueElement(position);
    run.lines.setSize(kRandomizerKeyItemCount);
    run.pathLines.setSize(kRandomizerKeyItemCount);

    for (uint32_t step = 0; step < order.count; ++step) {
        const int position = order[step];
        if (!run.Place(position)) {
            const char* name = run.keyItems[position].name;
            // On any failure the whole map is cleared rather than left half-filled, and both logs
            // carry the same message.
            locationMap.clear();
            RandomizerCriticalPath = NString("Could not place ") + name + ": no location can take it";
            RandomizerItemPath = RandomizerCriticalPath;
            NLogger::Log(FormatTempString("Randomizer seed 0x%08X: no location can take %s; the designed layout "
                                          "stays",
                                          seed, name));
            return;
        }
    }

    // Lines are joined by position, that is in progression order, with no trailing newline.
    std::string log;
    std::string path;
    for (uint32_t position = 0; position < run.lines.count; ++position) {
        if (position > 0) {
            log += '\n';
            path += '\n';
        }
        log += run.lines[position];
        path += run.pathLines[position];
    }
    RandomizerCriticalPath = TextOf(log);
    RandomizerItemPath = TextOf(path);

    // 143 rows remain after the 17 placements, and they are Fisher-Yates shuffled with one draw
    // for each m from fillerCount down to 2.
    const int fillerCount = int(run.pool.count);
    NUtilVector<int> permutation;
    for (int index = 0; index < fillerCount; ++index)
        permutation.push(index);
    for (int m = fillerCount; m >= 2; --m) {
        const int j = RandomizerDraw(run.generator, m);
        const int kept = permutation[m - 1];
        permutation[m - 1] = permutation[j];
        permutation[j] = kept;
    }

    locationMap.clear();
    locationMap.CopyDataFrom(run.keyPlacements);
    // Filler home m (table row 17 + m) is paired with the remaining row the permutation picks;
    // together with the key placements, every one of the 160 rows is paired once.
    for (int m = 0; m < fillerCount; ++m)
        locationMap.insert(run.table[kRandomizerKeyItemCount + m], run.table[run.pool[permutation[m]]]);

    // Whatever the map holds for the shop's two offers is entered again once per mirror shop,
    // paired with that shop's matching offer key.
    const LocationKey offer1 = locationMap[campaign.shopTier1];
    const LocationKey offer2 = locationMap[campaign.shopTier2];
    for (int shop = 0; shop < kRandomizerMirrorShopCount; ++shop) {
        locationMap.insert(offer1, campaign.mirrorTier1[shop]);
        locationMap.insert(offer2, campaign.mirrorTier2[shop]);
    }
}
