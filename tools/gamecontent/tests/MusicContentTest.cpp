// The game's music as a player hears it. A noise drum sounds until something
// silences it, so a looping tune must stop each stroke before the next:
// otherwise its percussion is one endless hiss and no beat is heard. And a
// speedrun course is run to its region's tune, so no course is silent.

#include <gtest/gtest.h>

#include <dirent.h>

#include <string>
#include <vector>

#include "engine/audio/QELAudioBuffer.h"
#include "engine/audio/ZuvuvEvedo.h"
#include "engine/audio/ZuvuvEvedoSong.h"
#include "game/world/MapFileWriter.h"
#include "tools/gamecontent/MapSource.h"
#include "tools/gamecontent/SongSource.h"
#include "tools/gamecontent/tests/CampaignFixtureSupport.h"

namespace {

using namespace gamecontent;

using campaignfixture::kContent;
const std::string kSongFolder = kContent + "/songs/";
constexpr int kNoiseChannel = 3;
constexpr int kLoops = 2;

std::vector<std::string> SongSources() {
    std::vector<std::string> names;
    if (DIR* folder = opendir(kSongFolder.c_str())) {
        while (const dirent* entry = readdir(folder)) {
            const std::string name = entry->d_name;
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".song") == 0)
                names.push_back(name);
        }
        closedir(folder);
    }
    return names;
}

bool Loops(const ZOVTune& song) {
    for (uint32_t i = 0; i < song.events.count; ++i) {
        const uint8_t control = song.events[i].control;
        if ((control & ZOVFormat::kPresentBit) != 0 && control != ZOVFormat::kControlEnd)
            return true;
    }
    return false;
}

// Noise notes struck (a note with a velocity) from an event to the end.
int StrokesFrom(const ZOVTune& song, int32_t firstEvent) {
    int strokes = 0;
    for (uint32_t i = uint32_t(firstEvent < 0 ? 0 : firstEvent); i < song.events.count; ++i) {
        const ZOVEvent& event = song.events[i];
        const bool noise = (event.channel & ~(ZOVFormat::kPresentBit | ZOVFormat::kTonalBit)) == kNoiseChannel;
        const bool struck = (event.note & ZOVFormat::kPresentBit) != 0 && (event.velocity & 0x7F) > 0;
        if (noise && struck)
            ++strokes;
    }
    return strokes;
}

// Plays the song's noise channel alone through kLoops loops and counts the
// strokes heard: each start of sound after silence.
int HeardStrokes(const ZOVTune& song) {
    const float loopSeconds = song.events[song.events.count - 1].time;
    const uint32_t frames = uint32_t(loopSeconds * float(kLoops + 1) * 44100.0f);
    NZuvuvEvedo* asset = new NZuvuvEvedo();
    asset->Open(nullptr);
    NQELAudioBuffer* buffer = NQELAudioBuffer::Create(frames * 2, asset->GetFormat());
    asset->SetMixerBuffer(buffer);
    NStreamingAudio_ZOV* stream = new NStreamingAudio_ZOV(asset);

    ZOVTune_Playing tune;
    tune.SetSong(song);
    tune.channelMask = 1u << kNoiseChannel;
    int strokes = 0;
    int loopsDone = 0;
    bool sounding = false;
    for (uint32_t frame = 0; frame < frames; ++frame) {
        const float clockBefore = tune.tuneClock;
        stream->RenderTuneSample(tune, frame, 0);
        // The clock steps back when the tune jumps to its loop.
        if (tune.tuneClock < clockBefore && ++loopsDone == kLoops)
            break;
        const bool nowSounding = stream->GetMixFrame(frame).value[kNoiseChannel] != 0.0f;
        if (nowSounding && !sounding)
            ++strokes;
        sounding = nowSounding;
    }
    delete stream;  // and the asset with its buffer
    return loopsDone == kLoops ? strokes : -1;
}

TEST(MusicContentTest, EveryDrumStrokeOfTheMusicIsHeardOnItsOwn) {
    int loopingSongs = 0;
    for (const std::string& name : SongSources()) {
        SCOPED_TRACE(name);
        ZOVTune song;
        SourceProblem problem;
        ASSERT_TRUE(ReadSongSource(kSongFolder + name, song, problem)) << problem.Text();
        if (!Loops(song))
            continue;  // sound effects may sweep their noise without a break
        ++loopingSongs;
        // The first pass plays from the start, the others from the loop event.
        const int strokes = StrokesFrom(song, 0) + (kLoops - 1) * StrokesFrom(song, song.loopEventIndex);
        EXPECT_EQ(HeardStrokes(song), strokes) << "drum notes struck in " << kLoops << " loops";
    }
    EXPECT_GE(loopingSongs, 4);
}

// Every region of the game's maps names its tune (the courses' rooms, the
// speedrun hall): one without leaves the player in silence there.
TEST(MusicContentTest, EveryRegionOfTheGamesMapsHasItsTune) {
    const char* const files[] = {"Cave", "Crag", "Keep", "Lake", "Meadow", "Overworld", "SpeedrunMaps", "Town",
                                 "TownInteriors"};
    int regions = 0;
    for (const char* file : files) {
        MapFileData map;
        MapSourceReader reader;
        SourceProblem problem;
        ASSERT_TRUE(reader.Read(kContent + "/maps/" + file + ".xml", kContent + "/definitions", map, problem))
            << problem.Text();
        for (uint32_t index = 0; index < map.regions.count; ++index) {
            const MapFileRegion& region = map.regions[index];
            const std::string metadata = region.metadata.c_str();
            ++regions;
            EXPECT_NE(metadata.find("<BGMusic Name=\""), std::string::npos)
                << file << ": the region at (" << region.x << ", " << region.y << ") plays no music: " << metadata;
        }
    }
    EXPECT_GE(regions, 37);
}

}  // namespace
