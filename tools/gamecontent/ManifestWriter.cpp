// The randomizer's manifest from the location table (see ManifestWriter.h).

#include "tools/gamecontent/ManifestWriter.h"

#include <cstdio>
#include <set>

#include "game/modes/RandomizerGeneration.h"

namespace gamecontent {

namespace {

std::string SectionName(uint32_t id) {
    char name[16];
    // Section names are lowercase, e.g. 0x286b357a gives "286b357a".
    snprintf(name, sizeof(name), "%08x", id);
    return name;
}

std::string Hex(uint32_t value) {
    char text[16];
    // Reqs values are uppercase, e.g. 0x10000002 gives "10000002".
    snprintf(text, sizeof(text), "%08X", value);
    return text;
}

}  // namespace

std::string ManifestWriter::FileName(const std::string& campaignId) { return campaignId + "_RndMnfst.txt"; }

std::string ManifestWriter::Text(const LocationTable& table) {
    std::string text = "; " + FileName(table.campaignId) +
                       ": the randomizer's locations, made by the build from the map sources\n"
                       "; (gamecontent locations). \"Reqs\" are requirement bits in hex: the key items\n"
                       "; the way there needs, 04000000 for Red Aura or Magic Snorkel, 10000000 where\n"
                       "; a key item may land.\n";
    std::set<uint32_t> written;
    for (const LocationEntry& entry : table.entries) {
        // Only the first entry with each id writes a section; later entries with that id are
        // skipped.
        if (!written.insert(entry.id).second)
            continue;
        std::string offers;
        for (const LocationOffer& offer : entry.offers)
            offers += (offers.empty() ? "" : ",") + offer.id;
        text += "\n[" + SectionName(entry.id) + "]\n";
        // E.g. needs 2 with a key item allowed gives Reqs=10000002.
        text += "Reqs=" + Hex(entry.needs | (entry.keyItemAllowed ? kReqsKeyItemAllowed : 0)) + "\n";
        text += "Location=" + LocationTable::PlaceText(entry.text, entry.map, entry.room) + "\n";
        text += "MinimapName=" + entry.minimap + "\n";
        text += std::string("bStable=") + (entry.stable ? "true" : "false") + "\n";
        text += "NumOps=" + std::to_string(entry.offers.size()) + "\n";
        text += "OpsStr=" + offers + "\n";
    }
    // Endings are not deduplicated and carry no offers or key-item bit.
    for (const EndingEntry& ending : table.endings) {
        text += "\n[" + SectionName(ending.id) + "]\n";
        text += "Ending=true\n";
        text += "Reqs=" + Hex(ending.needs) + "\n";
        text += "Location=" + LocationTable::PlaceText(ending.text, ending.map, ending.room) + "\n";
        text += "MinimapName=" + ending.minimap + "\n";
    }
    return text;
}

bool ManifestWriter::Write(const LocationTable& table, const std::string& path) {
    const std::string text = Text(table);
    NUtilVector<uint8_t> bytes;
    // Each char is copied as one byte, so the text is written exactly as built.
    for (const char c : text)
        bytes.push(uint8_t(c));
    return WriteOutput(path, bytes);
}

}  // namespace gamecontent
