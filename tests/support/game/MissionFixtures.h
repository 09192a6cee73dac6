// Fixtures of the mission tests: definition kinds of their own under the names the missions look up ("Gun",
// "Boat", "Airplane", "Infantry", "Tank", "Sound Effect"), recording stand-ins for the mission manager's
// collaborators (battlefield, players, screens) that write one shared event log, and the definitions and
// dialogue group a mission test starts from.
#pragma once

#include "engine/defs/IniFile.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/defs/TypeInfo.h"
#include "game/missions/MissionBattlefield.h"
#include "game/missions/MissionPlayers.h"
#include "game/missions/MissionScreens.h"
#include "tests/support/files/Files.h"
#include "tests/support/writers/WaveFixtures.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace missionfixtures {

// A definition of any of the mission kinds. Keys (all optional but name): kind (a kind text such as
// "CARRIER", "GUN_GUY"), unitValue (float, default 1), ammoType (integer, default -1), launchNodes (a
// carrier's, integer, default 0). Counts its loads.
class FixtureType : public TypeInfo {
public:
    FixtureType(IniFile& ini, TypeDatabase&) : TypeInfo(ini) {
        if (ini.HasEntry("kind"))
            ini.GetStringCopy("kind", kind);
        if (ini.HasEntry("unitValue"))
            ini.GetFloat("unitValue", unitValue);
        if (ini.HasEntry("ammoType"))
            ini.GetInt("ammoType", ammoType);
        if (ini.HasEntry("launchNodes"))
            ini.GetInt("launchNodes", launchNodes);
    }
    static TypeInfo* Create(IniFile& ini, TypeDatabase& database) { return new FixtureType(ini, database); }

    void Load() override {
        ++loads;
        TypeInfo::Load();
    }
    void Unload() override {
        ++unloads;
        TypeInfo::Unload();
    }
    // Loads not yet undone.
    int Held() const { return loads - unloads; }

    std::string kind;
    float unitValue = 1.0f;
    int ammoType = -1;
    int launchNodes = 0;
    int loads = 0;
    int unloads = 0;
};

inline void RegisterFixtureKinds(TypeDatabase& database) {
    for (const char* keyword : {"Gun", "Boat", "Airplane", "Infantry", "Tank", "Sound Effect"})
        database.RegisterKind(keyword, FixtureType::Create);
}

inline const FixtureType* AsFixture(const TypeInfo& definition) {
    return dynamic_cast<const FixtureType*>(&definition);
}

inline bool HasKind(const TypeInfo& definition, const char* kind) {
    const FixtureType* fixture = AsFixture(definition);
    return fixture && fixture->kind == kind;
}

inline std::string NameOf(const TypeInfo* definition) {
    return definition ? definition->GetName() : "none";
}

// The definitions most mission tests use (a CRLF ini file at the root of the working folder): guns of two
// ammunition kinds, the boats and airplanes of the waves, the resupply units, the landing craft's cargo and
// one sound effect.
inline const char* const kFixtureUnits =
    "[Gun]\r\nname = Machine Gun\r\nammoType = 0\r\n"
    "[Gun]\r\nname = Other Gun\r\nammoType = 0\r\n"
    "[Gun]\r\nname = Big Gun\r\nammoType = 5\r\n"
    "[Boat]\r\nname = Patrol Boat\r\nunitValue = 2\r\n"
    "[Boat]\r\nname = Landing Boat\r\nkind = HIGGINS\r\n"
    "[Boat]\r\nname = Carrier\r\nkind = CARRIER\r\nunitValue = 10\r\nlaunchNodes = 6\r\n"
    "[Boat]\r\nname = Cargo Ship\r\nkind = CARGO_BOAT\r\n"
    "[Airplane]\r\nname = Fighter\r\nkind = FIGHTER\r\nunitValue = 3\r\n"
    "[Airplane]\r\nname = Bomber\r\nkind = BOMBER\r\nunitValue = 5\r\n"
    "[Airplane]\r\nname = Junkers\r\nkind = TRANSPORT\r\n"
    "[Airplane]\r\nname = Allied Fighter\r\nkind = FIGHTER\r\n"
    "[Infantry]\r\nname = Rifleman\r\nkind = GUN_GUY\r\n"
    "[Infantry]\r\nname = Mortar Man\r\nkind = MORTAR_GUY\r\n"
    "[Tank]\r\nname = Medium Tank\r\n"
    "[Sound Effect]\r\nname = Engine Sound\r\n";

// Stand-ins, under the sample data set's names, for the records the sample campaigns in content/Missions/
// name: the guns (with their ammunition kinds), airplanes, boats, infantry and tanks, each with the kind the
// campaigns need of it.
inline const char* const kSampleCampaignUnits =
    "[Gun]\r\nname = 30cal Machine Gun\r\nammoType = 0\r\n"
    "[Gun]\r\nname = 45cal Machine Gun\r\nammoType = 1\r\n"
    "[Gun]\r\nname = 50cal Quad Machine Gun\r\nammoType = 2\r\n"
    "[Gun]\r\nname = 40mm Twin Gun\r\nammoType = 3\r\n"
    "[Gun]\r\nname = 105mm Howitzer\r\nammoType = 4\r\n"
    "[Gun]\r\nname = 155mm Howitzer\r\nammoType = 5\r\n"
    "[Gun]\r\nname = 203mm Howitzer\r\nammoType = 6\r\n"
    "[Gun]\r\nname = Bazooka\r\nammoType = 7\r\n"
    "[Gun]\r\nname = Super Bazooka\r\nammoType = 8\r\n"
    "[Gun]\r\nname = Grenade\r\nammoType = 9\r\n"
    "[Airplane]\r\nname = Fighter\r\nkind = FIGHTER\r\n"
    "[Airplane]\r\nname = Junkers\r\nkind = TRANSPORT\r\n"
    "[Airplane]\r\nname = Bomber\r\nkind = BOMBER\r\n"
    "[Airplane]\r\nname = Dive Bomber\r\nkind = DIVE_BOMBER\r\n"
    "[Airplane]\r\nname = Kamikaze\r\nkind = KAMIKAZE\r\n"
    "[Airplane]\r\nname = Flying Bomb\r\nkind = V1\r\n"
    "[Airplane]\r\nname = Allied Fighter\r\nkind = FIGHTER\r\n"
    "[Airplane]\r\nname = Allied Torpedo Bomber\r\nkind = DIVE_BOMBER\r\n"
    "[Airplane]\r\nname = Allied Bomber\r\nkind = BOMBER\r\n"
    "[Boat]\r\nname = Patrol Boat\r\nkind = PATROL_BOAT\r\n"
    "[Boat]\r\nname = U-Boat\r\nkind = UBOAT\r\n"
    "[Boat]\r\nname = Landing Boat\r\nkind = HIGGINS\r\n"
    "[Boat]\r\nname = Tank Landing Craft\r\nkind = LCT\r\n"
    "[Boat]\r\nname = Battleship\r\nkind = BATTLESHIP\r\n"
    "[Boat]\r\nname = Cargo Ship\r\nkind = CARGO_BOAT\r\n"
    "[Boat]\r\nname = Carrier\r\nkind = CARRIER\r\nlaunchNodes = 6\r\n"
    "[Infantry]\r\nname = Rifleman\r\nkind = GUN_GUY\r\n"
    "[Infantry]\r\nname = Mortar Man\r\nkind = MORTAR_GUY\r\n"
    "[Infantry]\r\nname = Veteran Rifleman\r\nkind = GUN_GUY\r\n"
    "[Infantry]\r\nname = Veteran Mortar Man\r\nkind = MORTAR_GUY\r\n"
    "[Tank]\r\nname = Medium Tank\r\n"
    "[Tank]\r\nname = Light Tank\r\n";

// "Dialogue.ini" with the group "CommanderSpecialMission" of that many short lines, and their WAV files.
inline void WriteCommanderDialogue(int lines) {
    std::string text = "[DialogueGroup]\r\nName = CommanderSpecialMission\r\n";
    std::filesystem::create_directories("Sounds/Dialogue/Commander");
    for (int i = 1; i <= lines; ++i) {
        char path[96];
        std::snprintf(path, sizeof path, "Sounds/Dialogue/Commander/Special%02d.wav", i);
        wavefixtures::WriteWave(path, 22050, 1, 16, wavefixtures::Signal(2205, i));
        text += "Sound" + std::to_string(i) + " = Sounds\\Dialogue\\Commander\\Special" +
                (i < 10 ? "0" : "") + std::to_string(i) + ".wav\r\n";
    }
    WriteText("Dialogue.ini", text);
}

// The collaborators' calls, in order, as one line each.
using EventLog = std::vector<std::string>;

class RecordingBattlefield : public MissionBattlefield {
public:
    explicit RecordingBattlefield(EventLog& log) : m_log(log) {}

    bool IsCarrier(const TypeInfo& boat) const override { return HasKind(boat, "CARRIER"); }
    int CarrierLaunchNodes(const TypeInfo& carrier) const override {
        const FixtureType* fixture = AsFixture(carrier);
        return fixture ? fixture->launchNodes : 0;
    }
    bool IsGunGuy(const TypeInfo& infantry) const override { return HasKind(infantry, "GUN_GUY"); }
    bool IsMortarGuy(const TypeInfo& infantry) const override { return HasKind(infantry, "MORTAR_GUY"); }
    float UnitValue(const TypeInfo& unit) const override {
        const FixtureType* fixture = AsFixture(unit);
        return fixture ? fixture->unitValue : 1.0f;
    }

    bool AllHostilesGone() override {
        ++enemyChecks;
        return hostilesGone;
    }
    bool AllBoatsDone() override {
        ++enemyChecks;
        return boatsDone;
    }
    bool AllInfantryDead() override {
        ++enemyChecks;
        return infantryDead;
    }
    bool AllTanksDead() override {
        ++enemyChecks;
        return tanksDead;
    }
    void SetAllGone(bool gone) { hostilesGone = boatsDone = infantryDead = tanksDead = gone; }

    void SpawnAirplanes(int count, TypeInfo* airplane) override {
        Record("airplanes " + std::to_string(count) + " " + NameOf(airplane));
    }
    int AddBoats(int count, TypeInfo* boat) override {
        int first = nextBoat;
        nextBoat += count;
        Record("boats " + std::to_string(count) + " " + NameOf(boat) + " from " + std::to_string(first));
        return first;
    }
    void SetCarrierPayload(int boat, int waves, int planes, TypeInfo* airplane) override {
        Record("payload " + std::to_string(boat) + " " + std::to_string(waves) + "x" +
               std::to_string(planes) + " " + NameOf(airplane));
    }
    void PlaneLost(TypeInfo* airplane, bool killedByPlayer, int count) override {
        Record("plane lost " + NameOf(airplane) + (killedByPlayer ? " killed " : " escaped ") +
               std::to_string(count));
    }
    bool FighterSpecialAttackCountdown(float& seconds) override {
        if (fighterCountdown < 0)
            return false;
        seconds = fighterCountdown;
        return true;
    }
    void ClearBullets() override { Record("clear bullets"); }
    void ResetBoats() override { Record("reset boats"); }
    void ClearInfantry() override { Record("clear infantry"); }
    void DeleteAllAirplanes() override { Record("delete airplanes"); }
    void ClearTanks() override { Record("clear tanks"); }
    void StopAllEffects() override { Record("stop effects"); }
    void LoadAmbientSounds() override { Record("load ambient"); }
    void UnloadAmbientSounds() override { Record("unload ambient"); }
    void LoadDefaultImpacts() override { Record("load impacts"); }
    void UnloadDefaultImpacts() override { Record("unload impacts"); }
    void LoadSky(int sky, int clouds) override {
        Record("sky " + std::to_string(sky) + " " + std::to_string(clouds));
    }

    bool hostilesGone = true;
    bool boatsDone = true;
    bool infantryDead = true;
    bool tanksDead = true;
    int enemyChecks = 0;
    int nextBoat = 0;
    // Below 0: no fighter counts down.
    float fighterCountdown = -1;

private:
    void Record(const std::string& line) { m_log.push_back(line); }
    EventLog& m_log;
};

class RecordingPlayers : public MissionPlayers {
public:
    explicit RecordingPlayers(EventLog& log) : m_log(log) {}

    int AmmoType(const TypeInfo& gun) const override {
        const FixtureType* fixture = AsFixture(gun);
        return fixture ? fixture->ammoType : -1;
    }
    void StartSinglePlayer() override { Record("start single player"); }
    void ClearKills() override { Record("clear kills"); }
    void ClearScores() override { Record("clear scores"); }
    void RemoveAllGuns() override {
        guns.clear();
        Record("remove guns");
    }
    void AddGun(TypeInfo* gun) override {
        guns.push_back(NameOf(gun));
        Record("add gun " + NameOf(gun));
    }
    void ClearHealth() override {
        health = 0;
        Record("clear health");
    }
    void SetMissionOver(bool over) override { missionOver = over; }
    float LocalHealth() const override { return health; }
    void SetLocalHealth(float value) override { health = value; }
    int AmmoCount(int kind) const override {
        int rounds = ammo[kind];
        return godMode && rounds == 0 ? 1 : rounds;
    }
    void SetLocalAmmo(int kind, int rounds) override { ammo[kind] = rounds; }
    void AddLocalAmmo(int kind, int rounds) override { ammo[kind] += rounds; }
    void AddHealthResupplied(float amount) override { healthResupplied += amount; }
    void AddAmmoResupplied(int kind, int rounds) override { ammoResupplied[kind] += rounds; }
    void SetSpecialAttack(int slot, TypeInfo* airplane, int planes, float reloadTime,
                          float attackTime) override {
        char line[160];
        std::snprintf(line, sizeof line, "special %d %s %d %g %g", slot, NameOf(airplane).c_str(), planes,
                      static_cast<double>(reloadTime), static_cast<double>(attackTime));
        Record(line);
    }
    void SnapshotStats() override { Record("snapshot stats"); }
    void GetGunKindsWithAmmo(bool& hasArtillery, bool& hasOther) const override {
        hasArtillery = artillery;
        hasOther = other;
    }
    void EnsureLevelCount(int missionIndex) override {
        Record("level count " + std::to_string(missionIndex));
    }
    void WriteMissionStats() override { Record("write stats"); }
    void ClearSeats() override { Record("clear seats"); }
    void StartHostGame() override { Record("start host game"); }
    void ClearMissionReady() override {
        ready.clear();
        Record("clear ready");
    }
    void SetMissionReady(uint32_t playerId) override {
        ready.push_back(playerId);
        Record("ready " + std::to_string(playerId));
    }
    bool AllMissionReady() const override { return static_cast<int>(ready.size()) >= players; }

    float health = 0;
    int ammo[10] = {};
    bool godMode = false;
    bool artillery = false;
    bool other = true;
    bool missionOver = false;
    float healthResupplied = 0;
    int ammoResupplied[10] = {};
    std::vector<std::string> guns;
    std::vector<uint32_t> ready;
    // Players whose ready flag AllMissionReady waits for.
    int players = 1;

private:
    void Record(const std::string& line) { m_log.push_back(line); }
    EventLog& m_log;
};

class RecordingScreens : public MissionScreens {
public:
    explicit RecordingScreens(EventLog& log) : m_log(log) {}

    void ClearScorePanel() override { Record("clear score panel"); }
    int AddScorePanelName(const char* name) override {
        Record(std::string("score panel name '") + name + "'");
        return 0;
    }
    void SetScorePanelScore(int slot, float fraction, int score) override {
        char line[96];
        std::snprintf(line, sizeof line, "score panel %d %g %d", slot, static_cast<double>(fraction), score);
        Record(line);
    }
    void FadeOut(float delay, float duration) override {
        fadeDone = duration <= 0;
        Record("fade out " + Seconds(delay) + " " + Seconds(duration));
    }
    void FadeIn(float delay, float duration) override {
        Record("fade in " + Seconds(delay) + " " + Seconds(duration));
    }
    bool IsFadeDone() const override { return fadeDone; }
    void ClearObjectiveLines() override { objectiveLines.clear(); }
    void AddObjectiveLine(const char* text) override { objectiveLines.emplace_back(text); }
    void AddMessage(const char* text) override {
        messages.emplace_back(text);
        Record(std::string("message ") + text);
    }
    void SetHudShown(bool shown) override { hudShown = shown; }
    bool ShowNewspaper(int province) override {
        if (!hasNewspaper)
            return false;
        newspaperActive = true;
        Record("newspaper " + std::to_string(province));
        return true;
    }
    bool IsNewspaperActive() const override { return newspaperActive; }
    bool ShowWarMap(int province) override {
        if (!hasWarMap)
            return false;
        Record("war map " + std::to_string(province));
        return true;
    }

    bool fadeDone = true;
    bool hudShown = false;
    bool hasNewspaper = false;
    bool newspaperActive = false;
    bool hasWarMap = false;
    std::vector<std::string> objectiveLines;
    std::vector<std::string> messages;

private:
    static std::string Seconds(float value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
        return text;
    }
    void Record(const std::string& line) { m_log.push_back(line); }
    EventLog& m_log;
};

} // namespace missionfixtures
