// The mission tests' game: a real game object on the recording device and the clocked null sound device,
// with the fixture definitions, the commander's dialogue, the menu screens and a mission manager on
// recording collaborators, built as Game::Init builds them. Frames are 125 ms of real time (the game time
// sums exactly); keys are scripted through the input layer.
#pragma once

#include "engine/core/GameText.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/SettingsTable.h"
#include "engine/core/Shell.h"
#include "engine/defs/IniErrors.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/input/InputLayer.h"
#include "engine/net/NetMessage.h"
#include "engine/net/NetSession.h"
#include "engine/sound/DialogueManager.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundSystem.h"
#include "engine/text/TextObject.h"
#include "engine/ui/UIDialog.h"
#include "engine/ui/UIManager.h"
#include "game/missions/MissionFileReader.h"
#include "game/missions/MissionManager.h"
#include "game/missions/MissionMessages.h"
#include "game/missions/MissionSelection.h"
#include "platform/headless/NullSoundDevice.h"
#include "platform/headless/ScriptedInput.h"
#include "platform/headless/ScriptedPeerSession.h"
#include "platform/headless/TestClock.h"
#include "platform/system/Random.h"
#include "tests/support/engine/ScriptedSession.h"
#include "tests/support/game/GameFixtures.h"
#include "tests/support/game/MissionFixtures.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace missiontest {

using missionfixtures::EventLog;
using missionfixtures::FixtureType;

// A game object whose managers the test makes.
class MissionTestGame : public Game {
public:
    void AdoptTypes(TypeDatabase* database, DialogueManager* dialogue) {
        m_typeDatabase = database;
        m_dialogueManager = dialogue;
        AddChild(dialogue);
    }
    // Children in Game::Init's order: missions, UI, type database.
    void AdoptManagers(MissionManager* missions, UIManager* ui) {
        m_missionManager = missions;
        m_uiManager = ui;
        AddChild(missions);
        AddChild(ui);
        AddChild(m_typeDatabase);
    }
};

inline std::vector<uint8_t> Ints(std::initializer_list<int> values) {
    std::vector<uint8_t> bytes;
    for (int v : values)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return bytes;
}

// The required keys of a "Mission" category with a few extra lines.
inline std::string MissionHeader(const std::string& name, const std::string& extra = "") {
    return "[Mission]\r\nname = " + name +
           "\r\nplayerHealth = 100\r\ngunType = 100, Machine Gun\r\nresupplyHealth = [20, 20]\r\n"
           "resupplyAmmo = [50, 50]\r\n" +
           extra;
}

inline std::string Wave(const std::string& keys = "") {
    return "[Mission Wave]\r\n" + keys;
}

class MissionTestBase : public gametest::GameDeviceTest {
public:
    Game& TheGame() { return *game; }

protected:
    static constexpr uint32_t kHostId = ScriptedSession::kHostId;
    static constexpr uint32_t kClientId = ScriptedSession::kClientId;
    static constexpr uint32_t kStrangerId = 0x300;

    void SetUp() override {
        ASSERT_EQ(MemInit(), 0);
        // The null device follows the test clock (the recording device's) from the start.
        platform::headless::UseNullSound({22050, "", false});
        ASSERT_TRUE(InitSound());
        GameDeviceTest::SetUp();
        LinkMenuScreens();
        WriteText("Units.ini", missionfixtures::kFixtureUnits);
        missionfixtures::WriteCommanderDialogue(12);
        for (const char* sound :
             {"MissionComplete", "MissionFailed", "DateSplash1", "DateSplash2", "DateSplash3"})
            wavefixtures::WriteWave(std::string("Sounds/") + sound + ".wav", 22050, 1, 16,
                                    wavefixtures::Signal(22050 * 3, sound[0]));
        OpenIniErrorLog();
        platform::SetInputSystem(&input);
        ASSERT_FALSE(layer.Init(false).Failed());
        layer.Poll();
        g_inputLayer = &layer;
        platform::GameSeed(7);
    }
    void TearDown() override {
        g_inputLayer = nullptr;
        platform::SetInputSystem(nullptr);
        // Every sound goes with the game's tree; the null device is released while the test clock still
        // stands (it mixes up to the clock's time when it goes).
        game->Shutdown();
        CleanupSound();
        // The report is emptied again, so that this test's errors are not taken for a later one's.
        OpenIniErrorLog();
        CloseIniErrorLog();
        GameDeviceTest::TearDown();
        net.End();
        g_loadEverythingAtStart = false;
        _MemShutdown();
    }
    std::unique_ptr<Game> MakeGame() override { return std::make_unique<MissionTestGame>(); }
    MissionTestGame& TestGame() { return static_cast<MissionTestGame&>(*game); }

    // A session on the scripted transport: the host (the local player is the host) or a client of it.
    void Host() {
        net.Host();
        localId = net.localId;
    }
    void Join() {
        net.Join();
        localId = net.localId;
    }
    void UpdateSession() { net.Update(0.125f); }
    static platform::headless::ScriptedPeerSession* Peer() { return ScriptedSession::Peer(); }
    static std::vector<std::vector<uint8_t>> SentPackets(uint32_t player, int id) {
        return ScriptedSession::SentPackets(player, id);
    }
    static int SentTo(uint32_t player, int id) { return ScriptedSession::SentTo(player, id); }

    // Writes the six mission files (every difficulty gets the same two texts unless given its own) and
    // builds the managers as Game::Init does; the mission manager's Load reads them.
    // factory makes the UI manager's dialogs (plain ones when null).
    void Build(const std::string& missionText, const std::string& specialText = "",
               UIManager::DialogFactory factory = nullptr) {
        for (int d = 0; d < MissionManager::kDifficultyCount; ++d) {
            WriteText(kMissionFiles[d], missionText);
            WriteText(kSpecialMissionFiles[d], specialText);
        }
        BuildManagers(true, factory);
    }
    void BuildManagers(bool expectClean = true, UIManager::DialogFactory factory = nullptr) {
        auto* database = new TypeDatabase;
        missionfixtures::RegisterFixtureKinds(*database);
        database->LoadAll();
        TestGame().AdoptTypes(database, new DialogueManager);
        missions = new MissionManager;
        missions->SetBattlefield(&battlefield);
        missions->SetPlayers(&players);
        missions->SetScreens(&screens);
        missions->Load();
        ui = new UIManager(IsSinglePlayerSession, factory);
        TestGame().AdoptManagers(missions, ui);
        if (expectClean) {
            ASSERT_FALSE(IniErrorsLogged()) << ErrorText();
        }
    }
    static std::string ErrorText() {
        std::ifstream in(kIniErrorFileName);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    TypeInfo* Find(const char* name, const char* category) {
        return game->GetTypeDatabase()->Find(name, category, false);
    }
    FixtureType* Fixture(const char* name, const char* category) {
        return dynamic_cast<FixtureType*>(Find(name, category));
    }

    // One frame of 125 ms with the keys held.
    void Frame(std::initializer_list<uint8_t> keys = {}) {
        for (uint8_t key : keys)
            input.PressKey(key);
        layer.Poll();
        platform::headless::AdvanceTestTime(125);
        UpdateSession();
        game->Frame();
        for (uint8_t key : keys)
            input.ReleaseKey(key);
        layer.Poll();
    }
    void RunFor(float seconds) {
        int frames = static_cast<int>(seconds * 8 + 0.5f);
        for (int i = 0; i < frames; ++i)
            Frame();
    }
    // Frames until the state is reached (at most 40).
    void RunUntil(MissionState state) {
        for (int i = 0; i < 40 && missions->GetState() != state; ++i)
            Frame();
        ASSERT_EQ(missions->GetState(), state);
    }
    // A single-player mission of the current difficulty started and run through its first running frame
    // (which starts the first wave).
    void StartRunning(int mission = 0) {
        missions->StartSinglePlayerMission(mission, 1, 2);
        RunUntil(MissionState::Running);
        Frame();
    }

public:
    std::string CentreLine() const {
        TextObject* line = game->GetMessageText(1, 0);
        return line ? line->GetText() : "";
    }

public:
    std::string ActiveDialog() const {
        UIDialog* dialog = ui ? ui->GetActiveDialog() : nullptr;
        return dialog ? dialog->GetName() : "";
    }

public:
    int Count(const std::string& event) const {
        int count = 0;
        for (const std::string& line : log)
            if (line == event)
                ++count;
        return count;
    }
    int CountPrefix(const std::string& prefix) const {
        int count = 0;
        for (const std::string& line : log)
            if (line.rfind(prefix, 0) == 0)
                ++count;
        return count;
    }

public:
    platform::headless::ScriptedInput input;
    InputLayer layer;
    ScriptedSession net;
    uint32_t localId = 0;
    EventLog log;
    missionfixtures::RecordingBattlefield battlefield{log};
    missionfixtures::RecordingPlayers players{log};
    missionfixtures::RecordingScreens screens{log};
    MissionManager* missions = nullptr;
    UIManager* ui = nullptr;
};

} // namespace missiontest
