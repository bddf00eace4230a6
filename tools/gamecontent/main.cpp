// gamecontent: makes the game's content files from their readable sources at
// build time (content/GameContent.cmake runs it). One command per format:
//
//   gamecontent palette  SOURCE.palette OUT.pal
//   gamecontent indexed  SOURCE.pxa PALETTE OUT.bmp     8-bit picture in the palette
//   gamecontent signs    SOURCE.signs LETTERS.pxa PALETTE OUT.bmp
//                                                       painted signs, lettered
//   gamecontent tileset  SOURCE.xml PALETTE OUT_DIR     picture and side files
//   gamecontent map      SOURCE.xml DEFINITIONS_DIR OUT.map
//   gamecontent song     SOURCE.song OUT.yms
//   gamecontent sound    SOURCE.sfx OUT.wav
//   gamecontent meshes   OUT_DIR                        "Screen.m3d", "Monitor2.m3d"
//   gamecontent pictures SOURCE_DIR PALETTE SMALL_FONT LARGE_FONT OUT_DIR
//                                                       fonts and drawn textures
//   gamecontent links    CAMPAIGN.xml MAPS_DIR DEFINITIONS_DIR STAMP
//                                                       the campaign's links lead
//                                                       somewhere (every broken
//                                                       one reported)
//   gamecontent locations CAMPAIGN.xml MAPS_DIR DEFINITIONS_DIR OUT_DIR [REACH_REPORT]
//                                                       the randomizer's location
//                                                       files and its manifest
//                                                       (with the report of the
//                                                       reach command, the needs
//                                                       the solver found),
//                                                       once the rooms' needs hold
//                                                       together (every problem
//                                                       reported)
//   gamecontent reach    CAMPAIGN.xml MAPS_DIR DEFINITIONS_DIR TILESETS_DIR REPORT [--warn]
//                                                       the reach solver: every
//                                                       location reachable, no
//                                                       way out of a map, needs
//                                                       as written, nothing under
//                                                       the HUD minimap
//                                                       (ReachCheck.h)
//   gamecontent layouts  CAMPAIGN.xml MAPS_DIR DEFINITIONS_DIR TILESETS_DIR STAMP
//                                                       rooms meet with matching
//                                                       borders, and no two are
//                                                       alike (LayoutCheck.h)
//   gamecontent definitions SOURCE_DIR OUT_STAMP        checks the entity definitions
//                                                       (the stamp lists them)
//
// A source that does not convert stops with "FILE:LINE: message" on standard
// error and exit code 1; every file is written to "<name>.tmp" and renamed,
// so a failed run leaves nothing half written to pack. Exit code 2: usage.

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/renderer/Image.h"
#include "tools/gamecontent/DefinitionCheck.h"
#include "tools/gamecontent/GameMeshes.h"
#include "tools/gamecontent/GamePictures.h"
#include "tools/gamecontent/LayoutCheck.h"
#include "tools/gamecontent/LinkCheck.h"
#include "tools/gamecontent/LocationTable.h"
#include "tools/gamecontent/ManifestWriter.h"
#include "tools/gamecontent/MapSource.h"
#include "tools/gamecontent/PaletteSource.h"
#include "tools/gamecontent/ReachCheck.h"
#include "tools/gamecontent/RoomCells.h"
#include "tools/gamecontent/SignSheet.h"
#include "tools/gamecontent/RoomNeedsCheck.h"
#include "tools/gamecontent/SongSource.h"
#include "tools/gamecontent/SoundSource.h"
#include "tools/gamecontent/TileSetSource.h"

namespace {

using namespace gamecontent;

int Report(const SourceProblem& problem) {
    fprintf(stderr, "%s\n", problem.Text().c_str());
    return 1;
}

int WriteStamp(const char* path, const std::string& text) {
    NUtilVector<uint8_t> stamp;
    for (const char c : text)
        stamp.push(uint8_t(c));
    return WriteOutput(path, stamp) ? 0 : 1;
}

int Usage() {
    fprintf(stderr,
            "usage: gamecontent palette SOURCE OUT | indexed SOURCE PALETTE OUT | tileset SOURCE PALETTE OUT_DIR |\n"
            "       signs SOURCE LETTERS PALETTE OUT |\n"
            "       map SOURCE DEFINITIONS_DIR OUT | song SOURCE OUT | sound SOURCE OUT | meshes OUT_DIR |\n"
            "       pictures SOURCE_DIR PALETTE SMALL_FONT LARGE_FONT OUT_DIR |\n"
            "       links CAMPAIGN MAPS_DIR DEFINITIONS_DIR STAMP |\n"
            "       locations CAMPAIGN MAPS_DIR DEFINITIONS_DIR OUT_DIR [REACH_REPORT] |\n"
            "       reach CAMPAIGN MAPS_DIR DEFINITIONS_DIR TILESETS_DIR REPORT [--warn] |\n"
            "       layouts CAMPAIGN MAPS_DIR DEFINITIONS_DIR TILESETS_DIR STAMP |\n"
            "       definitions SOURCE_DIR OUT_STAMP\n");
    return 2;
}

int Run(int argc, char** argv) {
    if (argc < 3)
        return Usage();
    const std::string command = argv[1];
    SourceProblem problem;
    if (command == "palette" && argc == 4) {
        PaletteSource palette;
        NBitmapImage image;
        if (!LoadPaletteSource(argv[2], palette, problem))
            return Report(problem);
        NUtilVector<uint8_t> bytes;
        if (!MakeIndexedImage(palette, 1, 1, image) || !image.EncodePalette(bytes))
            return Report({argv[2], 0, "the palette does not fit the file format"});
        return WriteOutput(argv[3], bytes) ? 0 : 1;
    }
    if (command == "indexed" && argc == 5) {
        PaletteSource palette;
        NBitmapImage image;
        NUtilVector<uint8_t> bytes;
        if (!LoadPaletteSource(argv[3], palette, problem) || !IndexPixelArt(argv[2], palette, image, problem))
            return Report(problem);
        if (!image.EncodeBMP(bytes))
            return Report({argv[2], 0, "the picture does not fit a BMP file"});
        return WriteOutput(argv[4], bytes) ? 0 : 1;
    }
    if (command == "signs" && argc == 6) {
        SignLetters letters;
        SignSheet sheet;
        PaletteSource palette;
        if (!LoadSignLetters(argv[3], letters, problem) || !ReadSignSheet(argv[2], letters, sheet, problem) ||
            !LoadPaletteSource(argv[4], palette, problem))
            return Report(problem);
        NBitmapImage image;
        NUtilVector<uint8_t> bytes;
        std::string error;
        uint32_t refused = 0;
        if (!IndexPicture(DrawSignSheet(sheet, letters), palette, image, error, refused))
            return Report({argv[2], 0, error});
        if (!image.EncodeBMP(bytes))
            return Report({argv[2], 0, "the picture does not fit a BMP file"});
        return WriteOutput(argv[5], bytes) ? 0 : 1;
    }
    if (command == "tileset" && argc == 5) {
        PaletteSource palette;
        if (!LoadPaletteSource(argv[3], palette, problem) || !WriteTileSet(argv[2], palette, argv[4], problem))
            return Report(problem);
        return 0;
    }
    if (command == "map" && argc == 5) {
        MapFileData map;
        MapSourceReader reader;
        if (!reader.Read(argv[2], argv[3], map, problem))
            return Report(problem);
        NUtilVector<uint8_t> bytes;
        NString error;
        if (!MapFileWriter::Encode(map, bytes, error))
            return Report({argv[2], 0, error.c_str()});
        return WriteOutput(argv[4], bytes) ? 0 : 1;
    }
    if (command == "song" && argc == 4)
        return WriteSong(argv[2], argv[3], problem) ? 0 : Report(problem);
    if (command == "sound" && argc == 4)
        return WriteSound(argv[2], argv[3], problem) ? 0 : Report(problem);
    if (command == "meshes" && argc == 3) {
        const std::string folder = argv[2];
        if (!WriteScreenMesh(folder + "/Screen.m3d") || !WriteMonitorMesh(folder + "/Monitor2.m3d")) {
            fprintf(stderr, "gamecontent: cannot write the CRT models into %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (command == "pictures" && argc == 7)
        return WriteGamePictures(argv[2], argv[3], argv[4], argv[5], argv[6], problem) ? 0 : Report(problem);
    if (command == "links" && argc == 6) {
        std::vector<SourceProblem> problems;
        if (!CheckCampaignLinks(argv[2], argv[3], argv[4], problems)) {
            for (const SourceProblem& broken : problems)
                Report(broken);
            return 1;
        }
        return WriteStamp(argv[5], "links checked\n");
    }
    if (command == "layouts" && argc == 7) {
        std::vector<SourceProblem> problems;
        CampaignSources sources;
        CampaignCells cells;
        if (sources.Load(argv[2], argv[3], argv[4], problems) && cells.Load(sources, argv[5], problems)) {
            CheckRoomBorders(sources, cells, problems);
            CheckRoomLikeness(sources, cells, problems);
        }
        if (!problems.empty()) {
            for (const SourceProblem& wrong : problems)
                Report(wrong);
            return 1;
        }
        return WriteStamp(argv[6], "layouts checked\n");
    }
    if (command == "locations" && (argc == 6 || argc == 7)) {
        std::vector<SourceProblem> problems;
        CampaignSources sources;
        LocationTable table;
        if (sources.Load(argv[2], argv[3], argv[4], problems) && table.Read(sources, argv[4], problems)) {
            CheckRoomNeeds(sources, table, RandomizerRoomNeedsTable(), problems);
            // With the reach report, the manifest takes the needs the solver
            // found (the reach step checks them against the written).
            std::map<uint32_t, uint32_t> found;
            if (argc == 7 && problems.empty()) {
                SourceProblem unread;
                if (ReadFoundNeeds(argv[6], found, unread))
                    ApplyFoundNeeds(found, table);
                else
                    problems.push_back(unread);
            }
        }
        if (!problems.empty()) {
            for (const SourceProblem& wrong : problems)
                Report(wrong);
            return 1;
        }
        const std::string folder = argv[5];
        return table.WriteLocationFiles(folder) &&
                       ManifestWriter::Write(table, folder + "/" + ManifestWriter::FileName(table.campaignId))
                   ? 0
                   : 1;
    }
    if (command == "reach" && (argc == 7 || (argc == 8 && std::string(argv[7]) == "--warn"))) {
        const bool warnOnly = argc == 8;
        std::vector<SourceProblem> problems;
        CampaignSources sources;
        LocationTable table;
        ReachReport report;
        if (!sources.Load(argv[2], argv[3], argv[4], problems) || !table.Read(sources, argv[4], problems) ||
            !CheckReach(sources, table, argv[4], argv[5], report, problems)) {
            for (const SourceProblem& wrong : problems)
                Report(wrong);
            return 1;
        }
        const std::string text = ReachReportText(report);
        for (const ReachFinding& finding : report.findings)
            fprintf(stderr, "%s%s\n", warnOnly ? "warning: " : "", finding.Text().c_str());
        if (!report.findings.empty() && !warnOnly) {
            remove(argv[6]);
            return 1;
        }
        NUtilVector<uint8_t> bytes;
        for (const char c : text)
            bytes.push(uint8_t(c));
        return WriteOutput(argv[6], bytes) ? 0 : 1;
    }
    if (command == "definitions" && argc == 4) {
        std::vector<std::string> checked;
        if (!CheckDefinitionFolder(argv[2], checked, problem))
            return Report(problem);
        NUtilVector<uint8_t> stamp;
        for (const std::string& name : checked) {
            for (char c : name + "\n")
                stamp.push(uint8_t(c));
        }
        return WriteOutput(argv[3], stamp) ? 0 : 1;
    }
    return Usage();
}

}  // namespace

int main(int argc, char** argv) { return Run(argc, argv); }
