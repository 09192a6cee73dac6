// The islands' breaking waves: each new wave of the level's sea plays the coast's wave sound at the centre
// of its node while a mission runs, and nothing without a running mission or an effect manager.
#include "battlefield/environment/IslandModel.h"
#include "engine/defs/TypeInfo.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundResource.h"
#include "tests/support/battlefield/EffectsTestFixture.h"
#include "tests/support/writers/ModelFixtures.h"

#include <string>
#include <vector>

namespace {

const char* kIsland = R"(
time 0 0
material 1 texture wave.tga
node level
node wave01 parent level mesh 1
vertex 1100 -100 0.5 0 0 1 0xFFFFFFFF 0 0
vertex 1300 -100 0.5 0 0 1 0xFFFFFFFF 1 0
vertex 1300 100 0.5 0 0 1 0xFFFFFFFF 1 1
vertex 1100 100 0.5 0 0 1 0xFFFFFFFF 0 1
face 0 1 2
face 0 2 3
)";

class WaveSoundTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        modeltest::WriteDescription("Island.zk3", kIsland);
        for (const char* name : {"wave.tga", "water1.tga", "water2.tga", "water3.tga", "water4.tga"})
            WriteText(name, tga_bytes::Solid(4, 4, 32, 0x80FFFFFF));
        Load("[Sound Effect]\nname = Surf\nsound = Sounds\\Shot.wav\n"
             "[Ambient Sounds]\nname = Coast\nloopingDaySound = Sounds\\Loop.wav\n"
             "loopingNightSound = Sounds\\Loop.wav\nwaveSoundEffect = Surf\n"
             "seagullRange = 1, 2\nseagullFreq = 0, 0\nseagullSoundEffect = Surf\n"
             "windFreq = 0, 0\nwindSoundEffect = Surf\n");
        ASSERT_EQ(folder.ErrorLines(), std::vector<std::string>{});
        database->GetRecord(0)->Load();
        database->GetRecord(1)->Load();
        island = new IslandModel;
        island->SetPath("Island.zk3");
        island->Load();
        island->SetUpSea();
        wave = island->FindAnimator(island->FindNode("wave01", -1, false));
        ASSERT_NE(wave, nullptr);
    }
    void TearDown() override {
        if (island)
            island->Release();
        EffectsTest::TearDown();
    }
    // Brings the wave to the end of its run back, then steps the sea once: a new wave begins.
    void BreakAWave() {
        wave->state = SurfaceAnimator::kRunningBack;
        wave->phase = 0.7501f;
        island->Update(0.1f);
        ASSERT_EQ(wave->state, SurfaceAnimator::kRollingIn);
    }
    std::vector<SoundChannel*> Surf() {
        std::vector<SoundChannel*> found;
        for (int i = 0; i < SoundManager::kChannelCount; ++i)
            if (sound->GetChannel(i).GetResource() &&
                std::string(sound->GetChannel(i).GetResource()->GetName()) == "Sounds\\Shot.wav")
                found.push_back(&sound->GetChannel(i));
        return found;
    }

    // Ended by Release, as the ocean ends it.
    IslandModel* island = nullptr;
    SurfaceAnimator* wave = nullptr;
};

} // namespace

TEST_F(WaveSoundTest, ANewWaveBreaksWithTheWaveSoundWhileAMissionRuns) {
    BreakAWave();
    EXPECT_TRUE(Surf().empty()) << "no effect manager";
    MakeManager();
    BreakAWave();
    EXPECT_TRUE(Surf().empty()) << "no mission running";
    mission.running = true;
    BreakAWave();
    std::vector<SoundChannel*> surf = Surf();
    ASSERT_EQ(surf.size(), 1u);
    // The centre of the wave node's bounding sphere.
    EXPECT_NEAR(surf[0]->GetPosition().x, 1200.0f, 1e-3f);
    EXPECT_NEAR(surf[0]->GetPosition().y, 0.0f, 1e-3f);
    EXPECT_NEAR(surf[0]->GetPosition().z, 0.5f, 1e-3f);
    EXPECT_EQ(surf[0]->GetLifetime(), 0.0f);
}
