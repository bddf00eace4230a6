/*
 * Holds the randomizer's program-wide globals and the small helpers over LocationKey: its table
 * constructor, Clear, the reset back to the designed game, and text forms of single keys and whole
 * maps for logs and tests.
 */
#include "game/modes/RandomizerState.h"

#include "engine/foundation/DefMgr.h"
#include "engine/foundation/LocMgr.h"

NString RandomizerCriticalPath;
NString RandomizerItemPath;
LocationKeySet RandomizerSeenLocations;
NHashedStringSet RandomizerSeenGlobalIDs;

// The global flag follows the tier alone: ("a.ydd", "tier1") is a shared offer whose globalId is
// "tier1", while a null or empty tier gives an ordinary location.
LocationKey::LocationKey(const char* fileName, const char* tier)
    : file(fileName), opportunity(tier), global(tier != nullptr && tier[0] != '\0'), globalId(tier)
{
}

void LocationKey::Clear()
{
    file = NHashedString();
    opportunity = NHashedString();
    global = false;
    globalId = NHashedString();
}

void ResetRandomizer(LocationKeyMap& locationMap)
{
    locationMap.clear();
    NDefMgr::GetInstance()->Clear();
    RandomizerCriticalPath = NString();
    RandomizerItemPath = NString();
    RandomizerSeenLocations.clear();
    RandomizerSeenGlobalIDs.clear();
    NLocMgr::GetInstance()->ClearOverrides();
}

NString DescribeLocationKey(const LocationKey& key)
{
    NString text(NameText(key.file));
    const char* opportunity = NameText(key.opportunity);
    // An ordinary location's empty offer name adds nothing, which leaves just the file's text.
    if (opportunity[0] != '\0')
        text += NString(" \"") + opportunity + "\"";
    return text;
}

NString DescribeLocationMap(const LocationKeyMap& locationMap)
{
    NUtilSet<NString> lines;
    for (NUtilMapIter<LocationKey, LocationKey> it(locationMap); it.isValid(); it.next())
        lines.insert(DescribeLocationKey(it.current->key) + " -> " + DescribeLocationKey(it.current->value));
    NString text;
    for (NUtilSetIter<NString> it(lines); it.isValid(); it.next())
        text += it.key() + "\n";
    return text;
}
