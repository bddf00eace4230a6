/*
 * Rewrites definition trees as they load so that each randomized location grants the item of the
 * location the map assigns it. The hook reads the node's "Randomizer" record and registers its
 * locations in the seen sets. It then calls ApplyRandomizedGrant for each location, which loads
 * the origin file and picks one of three rewrites by the two sides' "Stable" flags: swap the whole
 * entity body, swap in the origin's item definition, or replace the target's function node and
 * glyph text. Edited nodes are marked "Randomized", and the tree edits skip marked nodes.
 */
#include "game/modes/RandomizerDefLoad.h"

#include "engine/foundation/LocMgr.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/dialogue/DialogueHost.h"
#include "game/modes/ModesHost.h"

namespace {

// Built on first use, so the name is ready whenever a hook runs.
const NHashedString& RandomizerTag()
{
    static const NHashedString Name("Randomizer");
    return Name;
}

const NHashedString& RandomizedKey()
{
    static const NHashedString Name("Randomized");
    return Name;
}

// Set on every node the tree edits change, so a later pass over the same tree leaves it alone.
bool IsRandomized(const NDefFileNode& node) { return node.GetKeyValueBool(RandomizedKey()); }

void MarkRandomized(NDefFileNode& node)
{
    static const NString True("true");
    node.values[RandomizedKey()] = True;
}

// The first grant of the offer named opportunity, or null (with a log line
// naming what is missing).
const RandomizerGrant* FindFirstGrant(const NUtilVector<RandomizerNodeInfo>& record, NHashedString opportunity,
                                      NHashedString file)
{
    // The checks run in order and the first missing piece is reported; only record[0] is looked
    // at.
    const char* missing = nullptr;
    if (record.count == 0)
        missing = "no Randomizer record";
    else if (!record[0].opportunities.exists(opportunity))
        missing = "no such opportunity";
    else if (record[0].opportunities[opportunity].grants.count == 0)
        missing = "no Grant in the opportunity";
    if (missing == nullptr)
        return &record[0].opportunities[opportunity].grants[0];
    NLogger::Log(FormatTempString("Randomizer: %s \"%s\" has %s; the location keeps its own item", NameText(file),
                                  NameText(opportunity), missing));
    return nullptr;
}

// The node keeps its tag, its keys and its "Space" and "GUID" children, in
// front; every other child of the source follows, in the source's order.
void SwapEntityBody(NDefFileNode& node, const NDefFileNode& source)
{
    static const NHashedString SpaceTag("Space");
    static const NHashedString GUIDTag("GUID");
    // Example: node [Space, A, GUID] and source [GUID, B, C] give [Space, GUID, B, C]. The
    // source's own Space and GUID are dropped, and the node's keys stay as they were.
    NUtilVector<NDefFileNode> children;
    for (uint32_t i = 0; i < node.children.count; ++i) {
        if (node.children[i].name == SpaceTag || node.children[i].name == GUIDTag)
            children.push(node.children[i]);
    }
    for (uint32_t i = 0; i < source.children.count; ++i) {
        if (source.children[i].name != SpaceTag && source.children[i].name != GUIDTag)
            children.push(source.children[i]);
    }
    node.children = children;
}

// A stable target's gem counter takes the origin's gems on top of its own.
void AddOriginGemCount(NDefFileNode& node, const NDefFileNode& origin)
{
    static const NHashedString MapHelperTag("MapHelper");
    static const NHashedString CountKey("Count");
    NDefFileNode* helper = nullptr;
    // Only the first MapHelper child of the node is changed.
    for (uint32_t i = 0; i < node.children.count && helper == nullptr; ++i) {
        if (node.children[i].name == MapHelperTag)
            helper = &node.children[i];
    }
    // A target without a MapHelper keeps no gem counter, so nothing is added.
    if (helper == nullptr)
        return;
    int originCount = 0;
    const NDefFileNode& originHelper = origin.GetChildByName(MapHelperTag);
    // An origin without a MapHelper adds 0, and one without a Count adds 1. Example: target Count
    // 2 plus an origin MapHelper with no Count gives 3.
    if (!originHelper.dummy)
        originCount = originHelper.values.exists(CountKey) ? originHelper.GetKeyValue(CountKey).ToInt() : 1;
    const int count = helper->values.exists(CountKey) ? helper->GetKeyValue(CountKey).ToInt() + originCount
                                                      : originCount;
    helper->values[CountKey] = NString(FormatTempString("%d", count));
}

}  // namespace

// ============================================================================
// Reading
// ============================================================================

void ReadRandomizerNodes(const NDefFileNode& node, NUtilVector<RandomizerNodeInfo>& out, NHashedString file)
{
    static const NHashedString StableKey("Stable");
    static const NHashedString OpportunityTag("Opportunity");
    static const NHashedString GrantTag("Grant");
    static const NHashedString IdKey("ID");
    static const NHashedString GlobalKey("Global");
    static const NHashedString GlobalIdKey("GlobalID");
    static const NHashedString DefinitionKey("Definition");
    static const NHashedString FunctionKey("Function");
    static const NHashedString GlyphKey("Glyph");

    // Only the first "Randomizer" child counts.
    const NDefFileNode& randomizer = node.GetChildByName(RandomizerTag());
    if (randomizer.dummy)
        return;
    uint32_t records = 0;
    // Every record is counted only to warn; only the first one is read below.
    for (NDefFileChildIter child(node, RandomizerTag()); child.IsValid(); child.Next())
        ++records;
    if (records > 1)
        NLogger::Log(FormatTempString("Randomizer: %s has more than one Randomizer node; the first counts",
                                      NameText(file)));

    RandomizerNodeInfo info;
    info.stable = randomizer.GetKeyValue(StableKey).ToBool();
    for (NDefFileChildIter offer(randomizer, OpportunityTag); offer.IsValid(); offer.Next()) {
        const NDefFileNode& offerNode = offer.Get();
        const NHashedString id(offerNode.GetKeyValue(IdKey).c_str());
        // An ID repeated within the record merges into one entry: its grants add up, and the later
        // Global and GlobalID win.
        RandomizerOpportunity& opportunity = info.opportunities[id];
        opportunity.id = id;
        opportunity.global = offerNode.GetKeyValue(GlobalKey).ToBool();
        opportunity.globalId = NHashedString(offerNode.GetKeyValue(GlobalIdKey).c_str());
        for (NDefFileChildIter grant(offerNode, GrantTag); grant.IsValid(); grant.Next()) {
            RandomizerGrant read;
            read.definition = grant.Get().GetKeyValue(DefinitionKey);
            read.function = grant.Get().GetKeyValue(FunctionKey);
            read.glyph = grant.Get().GetKeyValue(GlyphKey);
            opportunity.grants.push(read);
        }
    }
    // At most one entry is appended per call.
    out.push(info);
}

// ============================================================================
// The hook
// ============================================================================

void RandomizerDefLoadHook(NDefFileNode& node, NHashedString name)
{
    NUtilVector<RandomizerNodeInfo> record;
    // record ends up with at most one entry, for this node.
    ReadRandomizerNodes(node, record, name);
    if (record.count == 0)
        return;

    // The keys are taken before any rewrite: a swap replaces the node's own
    // Randomizer record.
    NUtilVector<LocationKey> keys;
    for (NUtilMapIter<RandomizerOpportunity, NHashedString> it(record[0].opportunities); it.isValid(); it.next()) {
        LocationKey key;
        key.file = name;
        key.opportunity = it.current->value.id;
        key.global = it.current->value.global;
        key.globalId = it.current->value.globalId;
        keys.push(key);
    }

    ModesHost& host = ModesHost::Get();
    for (uint32_t i = 0; i < keys.count; ++i) {
        const LocationKey& key = keys[i];
        // A global location is registered once across all files through its GlobalID; a non-global
        // one is inserted on every load.
        if (!key.global || !RandomizerSeenGlobalIDs.exists(key.globalId)) {
            RandomizerSeenLocations.insert(key);
            if (key.global)
                RandomizerSeenGlobalIDs.insert(key.globalId);
        }
        // The grant is applied for every key, including global ones already seen.
        ApplyRandomizedGrant(host.GetLocationMap(), node, key);
    }
}

// ============================================================================
// One location
// ============================================================================

void ApplyRandomizedGrant(const LocationKeyMap& map, NDefFileNode& node, const LocationKey& key)
{
    static const NHashedString FunctionTag("function");
    static const NHashedString NameKey("name");
    static const NHashedString OptionTag("option");
    static const NHashedString DialogTag("dialog");
    static const NHashedString TextKey("text");

    // An empty map (the game is not randomized) or an unmapped location leaves the node unchanged.
    if (map.count == 0 || !map.exists(key))
        return;
    const LocationKey& origin = map[key];

    NDefFileNode originTree;
    // The origin's file is loaded again for each location rewritten.
    LoadBinaryDefFile(originTree, NameText(origin.file));
    NUtilVector<RandomizerNodeInfo> targetRecord;
    NUtilVector<RandomizerNodeInfo> originRecord;
    // The record is read from the node as it is now, so a body swapped in for an earlier key
    // supplies its record here.
    ReadRandomizerNodes(node, targetRecord, key.file);
    ReadRandomizerNodes(originTree, originRecord, origin.file);
    const RandomizerGrant* targetGrant = FindFirstGrant(targetRecord, key.opportunity, key.file);
    const RandomizerGrant* originGrant = FindFirstGrant(originRecord, origin.opportunity, origin.file);
    if (targetGrant == nullptr || originGrant == nullptr)
        return;
    // Both grants being found means both records have an entry 0.
    const bool targetStable = targetRecord[0].stable;
    const bool originStable = originRecord[0].stable;

    // Neither side stable: the target takes the origin entity's whole body. Target unstable: it
    // takes the origin item's definition file. Target stable, whatever the origin: only its
    // function and glyphs change.
    if (!targetStable && !originStable) {
        SwapEntityBody(node, originTree);
        return;
    }
    if (!targetStable) {
        // The item's name comes from data: it is looked up only inside the
        // data sources, like every data path.
        const NString itemPath = originGrant->definition + ".ydd";
        NDefFileNode item;
        if (!LoadBinaryDefFile(item, itemPath.c_str())) {
            NLogger::Log(FormatTempString("Randomizer: the item definition \"%s\" of %s does not load; %s keeps its "
                                          "own item",
                                          itemPath.c_str(), NameText(origin.file), NameText(key.file)));
            return;
        }
        SwapEntityBody(node, item);
        return;
    }

    // A function of the placeholder would leave the target granting nothing.
    const NDefFileNode& function = FindDefNodeByKeyValue(originTree, FunctionTag, NameKey, originGrant->function);
    if (function.dummy) {
        NLogger::Log(FormatTempString("Randomizer: %s has no function \"%s\"; %s keeps its own item",
                                      NameText(origin.file), originGrant->function.c_str(), NameText(key.file)));
        return;
    }
    AddOriginGemCount(node, originTree);
    // The copied node keeps the target's function name (see ReplaceDefNodesByKeyValue), so
    // whatever calls it by that name now runs the origin's function.
    ReplaceDefNodesByKeyValue(node, FunctionTag, NameKey, targetGrant->function, function);
    // Both dialog and option texts get the glyph swap; only the order of the two passes depends on
    // the origin's stability.
    if (originStable) {
        ReplaceGlyphInLocText(node, DialogTag, TextKey, targetGrant->glyph, originGrant->glyph);
        ReplaceGlyphInLocText(node, OptionTag, TextKey, targetGrant->glyph, originGrant->glyph);
    } else {
        ReplaceGlyphInLocText(node, OptionTag, TextKey, targetGrant->glyph, originGrant->glyph);
        ReplaceGlyphInLocText(node, DialogTag, TextKey, targetGrant->glyph, originGrant->glyph);
    }
}

// ============================================================================
// Tree edits
// ============================================================================

const NDefFileNode& FindDefNodeByKeyValue(const NDefFileNode& tree, NHashedString tag, NHashedString key,
                                          const NString& value)
{
    // Preorder, depth-first: a node is tested before its children, and the first match wins. A
    // dummy node is returned when nothing matches.
    if (tree.name == tag && tree.GetKeyValue(key) == value)
        return tree;
    for (uint32_t i = 0; i < tree.children.count; ++i) {
        const NDefFileNode& found = FindDefNodeByKeyValue(tree.children[i], tag, key, value);
        if (!found.dummy)
            return found;
    }
    return NDefFileNode::GetDummyNode();
}

void ReplaceDefNodesByKeyValue(NDefFileNode& tree, NHashedString tag, NHashedString key, const NString& value,
                               const NDefFileNode& replacement)
{
    // Marked nodes are skipped, so a tree that is edited again keeps its first replacement.
    if (tree.name == tag && tree.GetKeyValue(key) == value && !IsRandomized(tree)) {
        // The replacement is copied whole, including its dummy flag, name, keys and children.
        tree.dummy = replacement.dummy;
        tree.name = replacement.name;
        tree.values = replacement.values;
        tree.children = replacement.children;
        // Marking comes after the copy, since the copy replaced the values the marker lives in.
        MarkRandomized(tree);
        // Example: target "giveA" replaced by a function named "giveB" is renamed back to "giveA".
        // A replacement with a different tag is not renamed.
        if (tree.name == tag && tree.GetKeyValue(key) != value)
            tree.values[key] = value;
        // The new children are the replacement's: one of the searched name
        // would otherwise be replaced by the replacement again, without end.
        return;
    }
    for (uint32_t i = 0; i < tree.children.count; ++i)
        ReplaceDefNodesByKeyValue(tree.children[i], tag, key, value, replacement);
}

void ReplaceGlyphInLocText(NDefFileNode& tree, NHashedString tag, NHashedString key, const NString& search,
                           const NString& replacement)
{
    static const NHashedString FileKey("File");
    static const NHashedString SectionKey("Section");
    if (tree.name == tag && tree.values.exists(key) && !IsRandomized(tree)) {
        NHashedString file;
        if (tree.values.exists(FileKey)) {
            file = NHashedString(tree.GetKeyValue(FileKey).c_str());
        } else {
            // Without a File key, the text is looked up in the dialogue host's default
            // localisation file.
            file = NDialogueHost::Get().GetDialogLocFilename();
        }
        const NHashedString section(tree.GetKeyValue(SectionKey).c_str());
        const NHashedString text(tree.GetKeyValue(key).c_str());
        // The node is marked only when the localisation manager reports a replacement, so an
        // unmatched text can still be tried by a later pass.
        if (NLocMgr::GetInstance()->ReplaceInString(file, section, text, search, replacement))
            MarkRandomized(tree);
    }
    // Children are searched even below a node that was just handled.
    for (uint32_t i = 0; i < tree.children.count; ++i)
        ReplaceGlyphInLocText(tree.children[i], tag, key, search, replacement);
}
