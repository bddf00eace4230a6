#pragma once
// The properties every generated world holds, checked against the manifest
// the data sources hold (the fixture's, or the built pack's): 166 entries
// with every home exactly once over the table and the mirrors following the
// shop; 17 log lines in progression order; the key items' own placement
// rules; and the sweep that collects, from nothing, whatever the items
// found so far open, until every key item is held.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/foundation/IniFile.h"
#include "game/modes/RandomizerGeneration.h"
#include "game/modes/RandomizerState.h"

namespace randomizertest {

class RandomizerPropertyCheck {
public:
    // The table, the key items and the manifest, through the data sources.
    void Load()
    {
        BuildRandomizerLocationTable(table);
        GetRandomizerKeyItems(items);
        NINIFile manifest;
        LoadINIFile(manifest, "HXB_RndMnfst.txt", false, false, false);
        entries.clear();
        for (uint32_t row = 0; row < table.count; ++row)
            entries.push_back(ReadManifestEntry(manifest, table[row]));
        for (uint32_t row = 0; row < table.count; ++row)
            rowOf[table[row]] = int(row);
    }

    // Whether a player holding held gets where requirements say: every bit,
    // or for the either-aura bit the other bits with Red Aura or with Magic
    // Snorkel.
    static bool Reachable(uint32_t requirements, uint32_t held)
    {
        const uint32_t needed = requirements & ~kReqsKeyItemAllowed;
        if ((needed & ~held) == 0)
            return true;
        if ((needed & kReqsAuraOrSnorkel) == 0)
            return false;
        const uint32_t others = needed & ~kReqsAuraOrSnorkel;
        return ((others | 0x2) & ~held) == 0 || ((others | 0x100) & ~held) == 0;
    }

    // Generates the world of seed into map and checks it; the sweep's result
    // is left in held and collected.
    void Check(LocationKeyMap& map, uint32_t seed)
    {
        GenerateRandomizedWorld(map, seed);
        ASSERT_EQ(map.count, 166u) << seed;

        // Every home exactly once over the table's locations.
        std::vector<int> homeCounts(table.count, 0);
        std::vector<int> homeRow(table.count, -1);
        for (uint32_t row = 0; row < table.count; ++row) {
            ASSERT_TRUE(map.exists(table[row])) << seed << " row " << row;
            const auto home = rowOf.find(map[table[row]]);
            ASSERT_NE(home, rowOf.end()) << seed << " row " << row;
            ++homeCounts[home->second];
            homeRow[row] = home->second;
        }
        for (uint32_t home = 0; home < table.count; ++home)
            ASSERT_EQ(homeCounts[home], 1) << seed << " home " << home;
        const LocationKey shopTier1("HXB_EntInst_2d3cdf64.ydd", "tier1");
        const LocationKey shopTier2("HXB_EntInst_2d3cdf64.ydd", "tier2");
        for (const char* mirror : kRandomizerMirrorShopIds) {
            const std::string file = std::string("HXB_EntInst_") + mirror + ".ydd";
            ASSERT_TRUE(map[LocationKey(file.c_str(), "tier1")] == map[shopTier1]) << seed;
            ASSERT_TRUE(map[LocationKey(file.c_str(), "tier2")] == map[shopTier2]) << seed;
        }

        // The log, in progression order: its lines name the key items.
        lines.setSize(0);
        ASSERT_EQ(RandomizerCriticalPath.Split("\n", lines), 17) << seed;
        ASSERT_EQ(Line(16).rfind("Assigned Heart Piece 6 to ", 0), 0u) << seed;
        const std::string eighth = Line(8);
        const std::string ninth = Line(9);
        ASSERT_TRUE((eighth.rfind("Assigned Steelskin Catalyst", 0) == 0 &&
                     ninth.rfind("Assigned Underworld Ticket", 0) == 0) ||
                    (eighth.rfind("Assigned Underworld Ticket", 0) == 0 &&
                     ninth.rfind("Assigned Steelskin Catalyst", 0) == 0))
            << seed;

        // Where the key items went: the key items' homes are the table's
        // first rows, in the same order.
        std::vector<int> keyRow(items.count, -1);
        for (uint32_t row = 0; row < table.count; ++row) {
            if (homeRow[row] < int(items.count))
                keyRow[homeRow[row]] = int(row);
        }
        ASSERT_NE(entries[keyRow[16]].requirements & 0x10000, 0u) << seed;
        for (int item : {8, 9})
            ASSERT_EQ(entries[keyRow[item]].requirements & 0x30, 0x30u) << seed << " " << items[item].name;
        for (int item : {2, 3})
            ASSERT_FALSE(table[keyRow[item]] == shopTier2) << seed << " " << items[item].name;

        held = 0;
        collected.assign(table.count, false);
        for (bool progress = true; progress;) {
            progress = false;
            for (uint32_t row = 0; row < table.count; ++row) {
                if (collected[row] || !Reachable(entries[row].requirements, held))
                    continue;
                collected[row] = true;
                progress = true;
                if (homeRow[row] < int(items.count))
                    held |= items[homeRow[row]].bit;
            }
        }
        ASSERT_EQ(held, 0x133FFFu) << seed;
    }

    // Line n of the last log checked.
    std::string Line(uint32_t n) const { return std::string(lines[n].c_str(), size_t(lines[n].Length())); }

    NUtilVector<LocationKey> table;
    NUtilVector<RandomizerKeyItem> items;
    std::vector<RandomizerManifestEntry> entries;
    std::map<LocationKey, int> rowOf;
    NUtilVector<NString> lines;
    uint32_t held = 0;
    std::vector<bool> collected;
};

}  // namespace randomizertest
