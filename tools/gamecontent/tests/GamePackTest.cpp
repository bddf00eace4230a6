// The built "Quorvane.ypk" and "QuorvaneVersion.ypk", mounted as the game
// mounts them: every file loads with the engine's reader for its kind
// (textures under a real GL context at their sizes), an 8-bit picture really
// takes another palette, the map and side files are the converters' output
// of their sources, and every entity a map places and every file a
// definition, map entry or tile set names is in the pack under that name.

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/WaveFile.h"
#include "engine/audio/ZuvuvEvedoSong.h"
#include "engine/foundation/DefFile.h"
#include "engine/foundation/DefMgr.h"
#include "engine/foundation/IniFile.h"
#include "engine/foundation/PackFile.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/renderer/Font.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/M3D.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/tests/GLTestContext.h"
#include "tools/gamecontent/MapSource.h"
#include "tools/gamecontent/PaletteSource.h"
#include "tools/gamecontent/TileSetSource.h"
#include "tools/gamecontent/tests/CampaignFixtureSupport.h"

namespace {

// Only this pack's entries are listed into names in SetUpTestSuite, so InPack checks this pack
// alone; the version pack is mounted only so its files can be read through the stream manager.
constexpr const char* kGamePack = QV_BINARY_DIR "/bin/Quorvane.ypk";
constexpr const char* kVersionPack = QV_BINARY_DIR "/bin/QuorvaneVersion.ypk";
using campaignfixture::kContent;

// Takes everything from the last dot, dot included, so "a.b.dds" gives ".dds" and "_GLSL.xml"
// files give ".xml"; a name with no dot gives an empty string, which falls to the unknown-kind
// failure below.
std::string Extension(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// The whole file through the data sources.
std::vector<uint8_t> ReadData(const std::string& name) {
    // ReadFile hands back a buffer that is freed here after copying. On any failure, or a negative
    // size, the result is empty, so byte comparisons against it fail instead of reading bad
    // memory.
    char* bytes = nullptr;
    int size = 0;
    std::vector<uint8_t> out;
    if (NStreamMgr::GetInstance()->ReadFile(name.c_str(), &bytes, &size, NStreamMgr::LOOKUP_SOURCES, false) &&
        bytes != nullptr && size >= 0)
        out.assign(bytes, bytes + size);
    delete[] bytes;
    return out;
}

// Copies the first count items, letting encoder output be compared with ReadData's std::vector by
// operator==.
std::vector<uint8_t> ToBytes(const NUtilVector<uint8_t>& vector) {
    return std::vector<uint8_t>(vector.items, vector.items + vector.count);
}

// The names of the map sources, "Town" for maps/Town.xml.
std::vector<std::string> MapSourceNames() {
    // Order follows readdir and is not sorted. A missing maps folder gives an empty list. The size
    // check needs at least one character before ".xml", so a file named just ".xml" is skipped.
    std::vector<std::string> names;
    if (DIR* dir = opendir((kContent + "/maps").c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0)
                names.push_back(name.substr(0, name.size() - 4));
        }
        closedir(dir);
    }
    return names;
}

// The entry names are static and filled once per suite, so every test shares the same listing of
// the game pack.
class GamePackTest : public GLTest {
protected:
    static void SetUpTestSuite() {
        GLTest::SetUpTestSuite();
        // Mounted before any test so that every loader below, which takes a bare name, finds the
        // packed files.
        NStreamMgr::GetInstance()->AddPackFile(kGamePack);
        NStreamMgr::GetInstance()->AddPackFile(kVersionPack);
        // A second, separate open of the same pack, used only to list its entries. If it fails,
        // names stays empty and SetUp fails each test with the path.
        NPackFile pack;
        if (pack.Open(kGamePack)) {
            NUtilVector<NString> entries;
            pack.ListEntries(entries, "*");
            for (uint32_t index = 0; index < entries.count; ++index)
                names.insert(entries[index].c_str());
        }
    }
    // The definition manager is destroyed before the packs it read from are removed, so no
    // definitions from this suite remain in the singleton afterwards. Packs are removed in the
    // reverse of their mounting order.
    static void TearDownTestSuite() {
        NDefMgr::DestroyInstance();
        NStreamMgr::GetInstance()->RemovePackFile(kVersionPack);
        NStreamMgr::GetInstance()->RemovePackFile(kGamePack);
        GLTest::TearDownTestSuite();
    }
    void SetUp() override {
        GLTest::SetUp();
        // An ASSERT in SetUp stops the test body from running against an empty listing.
        ASSERT_FALSE(names.empty()) << "no game pack at " << kGamePack;
    }

    // Named exactly as the content names it, letter case included.
    static bool InPack(const std::string& name) { return names.count(name) != 0; }

    // std::set keeps the names sorted, so the loop over every entry visits them in name order, and
    // any duplicate from the listing is kept once.
    static inline std::set<std::string> names;
};

// Each packed file goes to the reader for its kind. An ASSERT failing inside the loop ends the
// whole test, so later entries are then left unchecked.
TEST_F(GamePackTest, EveryFileLoadsWithTheReaderOfItsKind) {
    // Pictures the game's materials bind, at the sizes their quads show.
    const std::map<std::string, std::pair<int, int>> sizes = {
        {"PressStart2P_6.dds", {128, 128}}, {"ProbaPro_40_1024.dds", {512, 512}}, {"title_text.dds", {256, 128}},
        {"calibration.dds", {256, 128}},    {"status_glyphs.dds", {32, 32}},      {"xbox_pixel.dds", {128, 256}},
        {"gen_pixel.dds", {128, 256}},      {"quor_underlay.dds", {64, 64}},      {"static.dds", {256, 256}},
        {"static_line.dds", {256, 32}},     {"crt_dist_1.dds", {128, 128}},       {"blank.bmp", {8, 8}},
        {"crtref.bmp", {256, 224}},         {"minimapback.bmp", {40, 32}},        {"minimapflashback.bmp", {32, 16}},
        {"minimapflash.bmp", {8, 8}},       {"crttuner_back.bmp", {64, 128}},     {"crttuner_ball.bmp", {16, 16}},
        {"rozavosheetredux.bmp", {128, 256}}, {"rozavosheet_ghost.bmp", {64, 64}},
        {"rozavosheetredux_silh.bmp", {128, 256}}, {"rozavomapsheet.bmp", {64, 32}},
        {"demo_attr_1.bmp", {256, 224}},    {"demo_attr_7.bmp", {256, 224}},      {"DemoMap_Base.bmp", {42, 36}},
    };
    // The table is also a required list: each of its pictures must be packed, not only sized
    // correctly when present.
    for (const auto& [name, size] : sizes)
        EXPECT_TRUE(InPack(name)) << name;

    // Counts entries visited, including those of unknown kind, which fail separately.
    int loaded = 0;
    for (const std::string& name : names) {
        // Prefixes every failure in this iteration with the entry's name.
        SCOPED_TRACE(name);
        const std::string kind = Extension(name);
        if (kind == ".ydd" || kind == ".qdd") {
            // Fetched by its hashed file name; the test requires a real (non-dummy) tree with at
            // least one child.
            const NDefFile& root = NDefMgr::GetInstance()->GetDefFile(NHashedString(name.c_str()));
            EXPECT_FALSE(root.dummy);
            EXPECT_GT(root.children.count, 0u);
        } else if (kind == ".bmp" || kind == ".dds") {
            // A key of its own, released at the end of the branch, so each texture is loaded and
            // freed within one iteration.
            const NHashedString key(("Game Pack Test " + name).c_str());
            NTexture* texture = NRenderer::GetInstance()->LoadTexture(name.c_str(), key);
            ASSERT_NE(texture, nullptr);
            EXPECT_NE(texture->glTexture, nullptr);
            EXPECT_GT(texture->width, 0);
            // Linear scan of the table; pictures not in it are only checked for a positive width.
            for (const auto& [named, size] : sizes) {
                if (named == name) {
                    EXPECT_EQ(texture->width, size.first);
                    EXPECT_EQ(texture->height, size.second);
                }
            }
            NRenderer::GetInstance()->ReleaseTexture(key);
        } else if (kind == ".uv") {
            const std::vector<uint8_t> bytes = ReadData(name);
            // Parsed from the raw bytes. At least 95 glyphs and a nonzero first metric are
            // required, and the font's picture must share its stem: "PressStart2P_6.uv" minus 3
            // characters plus ".dds" gives "PressStart2P_6.dds".
            uint32_t metrics[kGlyphFileMetricsWords] = {};
            NUtilMap<NFontMapping, unsigned short> glyphs;
            ASSERT_EQ(ParseGlyphFileBytes(bytes.data(), bytes.size(), metrics, glyphs), GLYPH_FILE_OK);
            EXPECT_GE(glyphs.count, 95u);  // printable ASCII at least
            EXPECT_GT(metrics[0], 0u);     // line height
            EXPECT_TRUE(InPack(name.substr(0, name.size() - 3) + ".dds"));
        } else if (kind == ".m3d") {
            NM3DModel model;
            // Every model needs position and first texture-coordinate streams; Monitor2.m3d
            // additionally needs normals.
            ASSERT_EQ(ReadM3DFile(name.c_str(), model), M3D_OK);
            std::set<int> usages;
            for (uint32_t index = 0; index < model.streams.count; ++index)
                usages.insert(model.streams[index].usage);
            EXPECT_TRUE(usages.count(STREAM_USAGE_POSITION) && usages.count(STREAM_USAGE_TEXCOORD0));
            if (name == "Monitor2.m3d") {
                EXPECT_TRUE(usages.count(STREAM_USAGE_NORMAL));
            }
            EXPECT_GT(model.indexCount, 0);
        } else if (kind == ".wav") {
            NWaveHeader header;
            // Only the header is read; every sound must be 44100 Hz with a non-empty data block.
            ASSERT_TRUE(ReadWaveHeader(&header, name.c_str(), nullptr));
            EXPECT_EQ(header.sampleRate, 44100u);
            EXPECT_GT(header.dataLength, 0u);
        } else if (kind == ".yms") {
            ZOVTune song;
            ASSERT_TRUE(LoadZOVSong(name.c_str(), 50, 1, song));
            // At least two events are required before the last one is checked for the end flag.
            ASSERT_GT(song.events.count, 1u);
            // Every song ends or loops.
            EXPECT_NE(song.events[song.events.count - 1].control & ZOVFormat::kControlEnd, 0);
        } else if (kind == ".pal") {
            NBitmapImage image;
            // A one-pixel image serves only as a target for the palette; the test takes a return
            // of 0 as a loaded palette.
            ASSERT_TRUE(image.Create(1, 1, 1, -1));
            EXPECT_EQ(image.LoadPalette(name.c_str()), 0);
        } else if (kind == ".map" || kind == ".col" || kind == ".cus" || kind == ".ani") {
            // Only a minimum size here; the exact bytes are checked against freshly converted
            // sources in MapsAndSideFilesAreTheirSourcesConverted.
            EXPECT_GE(ReadData(name).size(), 6u);  // compared with their sources below
        } else if (kind == ".txt" || kind == ".ini" || kind == ".glsl") {
            // A shader or pass setting is read with its effect's technique list.
            EXPECT_FALSE(ReadData(name).empty());
        } else if (name.size() > 9 && name.compare(name.size() - 9, 9, "_GLSL.xml") == 0) {
            const std::string effect = name.substr(0, name.size() - 9) + ".fxo";
            const NHashedString key(("Game Pack Test " + effect).c_str());
            NShader* shader = NRenderer::GetInstance()->LoadShader(effect.c_str(), key);
            ASSERT_NE(shader, nullptr);
            EXPECT_GT(shader->techniques.count, 0u);
            for (NUtilMapIter<NTechnique*, NHashedString> it(shader->techniques); it.isValid(); it.next())
                EXPECT_NE(it.current->value->glTechnique, nullptr) << it.current->key.GetString();
            NRenderer::GetInstance()->ReleaseShader(key);
        } else {
            // Any new kind of packed file needs its own branch above, or this test fails.
            ADD_FAILURE() << "a file of no known kind";
        }
        ++loaded;
    }
    // Guards against a listing that is mostly missing.
    EXPECT_GT(loaded, 100);

    NINIFile version;
    // The loader's result is not checked; a missing file shows up as the GetValue failure below.
    LoadINIFile(version, "Version.ini", false, false, false);
    NString gameVersion;
    EXPECT_TRUE(version.GetValue(NHashedString("Version"), NHashedString("GameVersion"), gameVersion));
    EXPECT_FALSE(gameVersion.IsEmpty());
}

TEST_F(GamePackTest, AnEightBitPictureTakesTheOtherPalette) {
    gamecontent::PaletteSource art;
    gamecontent::PaletteSource ntsc;
    gamecontent::SourceProblem problem;
    // Both palettes are read from their text sources, not from the pack, so the picture's colours
    // are checked against what the converters started from.
    ASSERT_TRUE(gamecontent::LoadPaletteSource(kContent + "/palettes/nes_palette_w_trans.palette", art, problem));
    ASSERT_TRUE(gamecontent::LoadPaletteSource(kContent + "/palettes/ntsc.palette", ntsc, problem));
    // The mask entry, and the candidates' columns: light grey, hues, dark.
    EXPECT_EQ(art.entries[0x0F], gamecontent::kMaskColour);
    // Four rows of 16 entries. Column 0 must be grey: the low byte equals the middle byte and
    // equals everything above bit 16, so 0x00BCBCBC passes but any set top byte fails. Columns 1
    // and 7 of each row must differ.
    for (int row = 0; row < 4; ++row) {
        const uint32_t grey = art.entries[size_t(16 * row)];
        EXPECT_TRUE((grey & 0xFF) == ((grey >> 8) & 0xFF) && (grey & 0xFF) == (grey >> 16)) << row;
        EXPECT_NE(art.entries[size_t(16 * row + 1)], art.entries[size_t(16 * row + 7)]) << row;
    }

    // The CRT reference's swatches are 16 x 24 from (16, 32), one per
    // candidate; (40, 66) lies in the swatch of row 1, column 1, off the grid.
    NBitmapImage picture;
    // The picture must stay 8-bit, or there is no palette to swap.
    ASSERT_TRUE(picture.Load("crtref.bmp"));
    ASSERT_EQ(picture.bytesPerPixel, 1);
    const int x = 40;
    const int y = 66;
    // Swatch columns and rows come from (40 - 16) / 16 = 1 and (66 - 32) / 24 = 1, so the index is
    // 16 * 1 + 1 = 0x11.
    const uint32_t swatch = 0x11;
    ASSERT_EQ(picture.GetPixelAddress(x, y)[0], swatch);
    // Swaps the low and third bytes and drops the top one, for example 0xAA112233 becomes
    // 0x00332211, so GetPixel's order can be compared with the palette entries.
    auto rgb = [](uint32_t pixel) { return (pixel & 0xFF) << 16 | (pixel & 0xFF00) | ((pixel >> 16) & 0xFF); };
    EXPECT_EQ(rgb(picture.GetPixel(x, y)), art.entries[swatch]);
    // The same stored index must now map to the NTSC entry, and that entry must differ, so the
    // swap is visible.
    ASSERT_EQ(picture.LoadPalette("ntsc.pal"), 0);
    EXPECT_EQ(rgb(picture.GetPixel(x, y)), ntsc.entries[swatch]);
    EXPECT_NE(ntsc.entries[swatch], art.entries[swatch]);
}

TEST_F(GamePackTest, NoMinimapRoomIsTheColourOfTheGemMark) {
    // A room's block in the gem mark's colour hides the mark of gems left
    // and the player's marker over it, whose frames for such a room take
    // the same colour: the player cannot tell where they stand.
    auto rgb = [](uint32_t pixel) { return pixel & 0xFFFFFFu; };
    NBitmapImage flash;
    NBitmapImage marker;
    ASSERT_TRUE(flash.Load("minimapflash.bmp"));
    ASSERT_TRUE(marker.Load("minimapflashback.bmp"));
    // The mark's colour is read from a fixed pixel of the flash picture, and the marker's gem row
    // must carry that same colour, or the premise of the check does not hold.
    const uint32_t mark = rgb(flash.GetPixel(5, 1));
    ASSERT_EQ(rgb(marker.GetPixel(0, 8)), mark) << "the marker's row for a room with gems";

    static const NHashedString MinimapsTag("Minimaps");
    static const NHashedString MinimapTag("Minimap");
    const NDefFileNode& minimaps =
        NDefMgr::GetInstance()->GetDefFile(NHashedString("Minimaps.ydd")).GetChildByName(MinimapsTag);
    int pictures = 0;
    // Both the Base and the Overlay picture of every Minimap entry are checked.
    for (NDefFileChildIter entry(minimaps, MinimapTag); entry.IsValid(); entry.Next()) {
        for (const char* key : {"Base", "Overlay"}) {
            const std::string name = entry.Get().GetKeyValue(NHashedString(key)).c_str();
            SCOPED_TRACE(name);
            NBitmapImage picture;
            ASSERT_TRUE(picture.Load(name.c_str()));
            ++pictures;
            // Each room's block centre, 7 x 7 blocks at a pitch of 6.
            for (int y = 9; y + 3 < picture.height; y += 6) {
                for (int x = 9; x + 3 < picture.width; x += 6)
                    EXPECT_NE(rgb(picture.GetPixel(x, y)), mark) << "the block centred on " << x << ", " << y;
            }
        }
    }
    // At least six minimap entries, two pictures each.
    EXPECT_GE(pictures, 12);
}

TEST_F(GamePackTest, MapsAndSideFilesAreTheirSourcesConverted) {
    gamecontent::PaletteSource palette;
    gamecontent::SourceProblem problem;
    ASSERT_TRUE(gamecontent::LoadPaletteSource(kContent + "/palettes/nes_palette_w_trans.palette", palette, problem));
    // Every map source in the content folder must have its packed .map equal, byte for byte, to a
    // fresh conversion.
    const std::vector<std::string> mapNames = MapSourceNames();
    EXPECT_GE(mapNames.size(), 7u);
    for (const std::string& name : mapNames) {
        SCOPED_TRACE(name);
        MapFileData map;
        gamecontent::MapSourceReader reader;
        // The reader resolves the map against the definitions folder; problem.Text() explains a
        // failed read.
        ASSERT_TRUE(reader.Read(kContent + "/maps/" + name + ".xml", kContent + "/definitions", map, problem))
            << problem.Text();
        NUtilVector<uint8_t> bytes;
        NString error;
        ASSERT_TRUE(MapFileWriter::Encode(map, bytes, error));
        EXPECT_EQ(ReadData(name + ".map"), ToBytes(bytes));
    }
    // Each tile set's three side files are re-encoded from the source and compared with the packed
    // ones.
    for (const char* name : {"TownTiles", "CaveTiles"}) {
        SCOPED_TRACE(name);
        gamecontent::TileSetSource tiles;
        NBitmapImage image;
        ASSERT_TRUE(gamecontent::ReadTileSetSource(kContent + "/tilesets/" + name + ".xml", palette, tiles, image,
                                                   problem))
            << problem.Text();
        NUtilVector<uint8_t> bytes;
        ASSERT_TRUE(TileSideFileWriter::EncodeCollision(tiles.collision, bytes));
        EXPECT_EQ(ReadData(std::string(name) + ".col"), ToBytes(bytes));
        ASSERT_TRUE(TileSideFileWriter::EncodeCustomTiles(tiles.customTiles, bytes));
        EXPECT_EQ(ReadData(std::string(name) + ".cus"), ToBytes(bytes));
        ASSERT_TRUE(TileSideFileWriter::EncodeAnimatedTiles(tiles.animatedTiles, bytes));
        EXPECT_EQ(ReadData(std::string(name) + ".ani"), ToBytes(bytes));
        // The tile picture carries the art palette, which the map loader loads again.
        NBitmapImage sheet;
        ASSERT_TRUE(sheet.Load((std::string(name) + ".bmp").c_str()));
        EXPECT_EQ(sheet.bytesPerPixel, 1);
        // Eight pixels of width for each collision column: 16 columns need a sheet 128 wide.
        EXPECT_EQ(sheet.width, tiles.collision.columns * 8);
        // The sheet must also accept the art palette, as the map loader loads it again.
        EXPECT_EQ(sheet.LoadPalette("nes_palette_w_trans.pal"), 0);
    }
}

// Collects every name a definition tree gives to another file of the pack.
void CollectNamedFiles(const NDefFileNode& node, const std::string& prefix, std::set<std::string>& files,
                       std::set<std::string>& teleportMaps, std::set<std::string>& teleportEntities,
                       std::set<std::string>& entityNames) {
    // Handles one node, then recurses into every child below. Sheet, Base and Overlay values are
    // file names; a Bullet node implies Bullet.ydd.
    static const NHashedString sheet("Sheet");
    static const NHashedString base("Base");
    static const NHashedString overlay("Overlay");
    static const NHashedString text("Text");
    static const NHashedString bullet("Bullet");
    static const NHashedString teleport("Teleport");
    static const NHashedString nameTag("Name");
    static const NHashedString mapKey("Map");
    static const NHashedString entityKey("Entity");
    static const NHashedString action("Action");
    for (const NHashedString* key : {&sheet, &base, &overlay}) {
        const NString& value = node.GetKeyValue(*key);
        if (!value.IsEmpty())
            files.insert(value.c_str());
    }
    if (node.name == bullet)
        files.insert("Bullet.ydd");
    // Teleport targets are only gathered here; the test checks them against known maps and entity
    // names.
    if (node.name == teleport) {
        if (!node.GetKeyValue(mapKey).IsEmpty())
            teleportMaps.insert(node.GetKeyValue(mapKey).c_str());
        if (!node.GetKeyValue(entityKey).IsEmpty())
            teleportEntities.insert(node.GetKeyValue(entityKey).c_str());
    }
    // Only a node itself named Name contributes its Name value as an entity name.
    if (node.name == nameTag && !node.GetKeyValue(nameTag).IsEmpty())
        entityNames.insert(node.GetKeyValue(nameTag).c_str());
    if (node.name == action) {
        char word[64] = {};
        char argument[128] = {};
        // Needs two words. "playsound door" adds prefix + "door.yms", for example "HXB_door.yms";
        // "playfx Splash" adds "Splash.ydd". The widths keep both words inside their buffers; a
        // single word is skipped.
        if (sscanf(node.GetKeyValue(text).c_str(), "%63s %127s", word, argument) == 2) {
            if (strcmp(word, "playsound") == 0)
                files.insert(prefix + argument + ".yms");
            else if (strcmp(word, "playfx") == 0)
                files.insert(std::string(argument) + ".ydd");
        }
    }
    for (uint32_t index = 0; index < node.children.count; ++index)
        CollectNamedFiles(node.children[index], prefix, files, teleportMaps, teleportEntities, entityNames);
}

TEST_F(GamePackTest, EveryPlacedEntityAndEveryNamedFileIsInThePack) {
    NDefFileNode campaign;
    // Read as a binary definition by name from the mounted packs; its Campaign node must have ID
    // "HXB" and a name.
    ASSERT_TRUE(LoadBinaryDefFile(campaign, "HXB.qdd"));
    const NDefFileNode& root = campaign.GetChildByName(NHashedString("Campaign"));
    ASSERT_EQ(std::string(root.GetKeyValue(NHashedString("ID")).c_str()), "HXB");
    EXPECT_FALSE(root.GetKeyValue(NHashedString("Name")).IsEmpty());
    const std::string prefix = "HXB_";
    // Files the game loads by fixed name, with the campaign prefix where the game applies one.
    std::set<std::string> files = {"Minimaps.ydd", "Coin.ydd", "Blob.ydd", "Bullet.ydd", "Landing.ydd",
                                   "Splash.ydd", "Bubble.ydd", prefix + "Strings.txt", "menu.wav",
                                   "nes_palette_w_trans.pal", "ntsc.pal", "Screen.m3d", "Monitor2.m3d",
                                   "dialog.yms", "dialog_opt.yms", "throw.wav", "pickup.wav", "zlt.wav"};
    // Eight names, footstep_right_1.wav to footstep_left_4.wav.
    for (const char* foot : {"right", "left"}) {
        for (int step = 1; step <= 4; ++step)
            files.insert("footstep_" + std::string(foot) + "_" + std::to_string(step) + ".wav");
    }
    for (const char* song : {"jump", "dbljump", "landing", "wallhug", "death", "splashdown", "splash", "footsteps"})
        files.insert(std::string(song) + ".yms");

    // Tile sets and maps of the campaign.
    std::set<std::string> tileSets;
    // Tile sets are gathered before the maps, since each map's palettes are checked against this
    // set.
    for (NDefFileChildIter it(root.GetChildByName(NHashedString("Palettes")), NHashedString("Palette")); it.IsValid();
         it.Next()) {
        tileSets.insert(it.Get().GetKeyValue(NHashedString("Name")).c_str());
        for (const char* key : {"Src", "Collision", "Custom", "Animation"})
            files.insert(it.Get().GetKeyValue(NHashedString(key)).c_str());
    }
    std::set<std::string> maps;
    for (NDefFileChildIter it(root.GetChildByName(NHashedString("Maps")), NHashedString("Map")); it.IsValid();
         it.Next()) {
        const NDefFileNode& entry = it.Get();
        maps.insert(entry.GetKeyValue(NHashedString("Name")).c_str());
        files.insert(entry.GetKeyValue(NHashedString("Src")).c_str());
        // A map names its tile set by one Palette key, by Palette children, or by both; each name
        // must be known.
        const NString& single = entry.GetKeyValue(NHashedString("Palette"));
        if (!single.IsEmpty()) {
            EXPECT_TRUE(tileSets.count(single.c_str())) << single.c_str();
        }
        for (NDefFileChildIter palette(entry, NHashedString("Palette")); palette.IsValid(); palette.Next())
            EXPECT_TRUE(tileSets.count(palette.Get().GetKeyValue(NHashedString("Name")).c_str()));
        const NString& music =
            entry.GetChildByName(NHashedString("Metadata")).GetChildByName(NHashedString("BGMusic")).GetKeyValue(
                NHashedString("Name"));
        // Music is named without the prefix and packed with it.
        if (!music.IsEmpty())
            files.insert(prefix + music.c_str());
    }
    // The entry map and "Overworld Map" must both be among the campaign's maps.
    const NDefFileNode& entryPoint =
        root.GetChildByName(NHashedString("Metadata")).GetChildByName(NHashedString("Entry"));
    EXPECT_TRUE(maps.count(entryPoint.GetKeyValue(NHashedString("MapName")).c_str()));
    EXPECT_TRUE(maps.count("Overworld Map"));

    // Every entity instance a map places, the region tunes, the door edges.
    gamecontent::SourceProblem problem;
    std::set<std::string> edgeEntities;
    int placed = 0;
    for (const std::string& name : MapSourceNames()) {
        MapFileData map;
        gamecontent::MapSourceReader reader;
        ASSERT_TRUE(reader.Read(kContent + "/maps/" + name + ".xml", kContent + "/definitions", map, problem));
        for (uint32_t index = 0; index < map.rooms.count; ++index) {
            const MapFileRoom& room = *map.rooms[index];
            for (uint32_t id = 0; id < room.entityIds.count; ++id) {
                char file[64];
                // Eight lowercase hex digits: id 0x1A gives "HXB_EntInst_0000001a.ydd".
                snprintf(file, sizeof(file), "HXB_EntInst_%08x.ydd", room.entityIds[id]);
                files.insert(file);
                ++placed;
            }
            // Door edges must lead to known maps; their entity names are checked after the
            // definitions are read.
            for (const MapFileEdge& edge : room.edges) {
                if (edge.hasMap) {
                    EXPECT_TRUE(maps.count(edge.map.c_str())) << edge.map.c_str();
                }
                if (edge.hasEntity)
                    edgeEntities.insert(edge.entity.c_str());
            }
        }
        for (uint32_t index = 0; index < map.regions.count; ++index) {
            const std::string metadata = map.regions[index].metadata.c_str();
            // A plain text search of the region's metadata. The name runs to the next quote, so
            // Name="cave.yms" adds "HXB_cave.yms"; with no closing quote, find gives npos and the
            // rest of the text is taken.
            const size_t music = metadata.find("<BGMusic Name=\"");
            if (music != std::string::npos) {
                const size_t start = music + strlen("<BGMusic Name=\"");
                files.insert(prefix + metadata.substr(start, metadata.find('"', start) - start));
            }
        }
    }
    // The map sources must together place at least 178 entity instances.
    EXPECT_GE(placed, 16 + 162);

    // What the definitions name.
    std::set<std::string> teleportMaps;
    std::set<std::string> teleportEntities;
    std::set<std::string> entityNames;
    // Every packed .ydd is searched, so names from entity instances are also collected.
    for (const std::string& name : names) {
        if (Extension(name) != ".ydd")
            continue;
        NDefFileNode definition;
        ASSERT_TRUE(LoadBinaryDefFile(definition, name.c_str())) << name;
        CollectNamedFiles(definition, prefix, files, teleportMaps, teleportEntities, entityNames);
    }
    // These must be named somewhere by the definitions, not only packed.
    EXPECT_TRUE(files.count("objects.bmp"));
    EXPECT_TRUE(files.count("DemoMap_Base.bmp"));
    EXPECT_TRUE(InPack("HXB_RndMnfst.txt"));
    // Named but missing files are reported one by one, with their names.
    for (const std::string& file : files)
        EXPECT_TRUE(InPack(file)) << file << " is named but not packed";
    for (const std::string& map : teleportMaps)
        EXPECT_TRUE(maps.count(map)) << "teleport to unknown map " << map;
    for (const std::string& entity : teleportEntities)
        EXPECT_TRUE(entityNames.count(entity)) << "teleport to unnamed entity " << entity;
    for (const std::string& entity : edgeEntities)
        EXPECT_TRUE(entityNames.count(entity)) << "edge to unnamed entity " << entity;
}

}  // namespace
