// The mission and special-mission files of one difficulty into Mission records.
#include "game/missions/MissionFileReader.h"

#include "battlefield/airplanes/AirplaneManager.h"
#include "battlefield/boats/BoatManager.h"
#include "engine/core/FatalError.h"
#include "engine/defs/IniErrors.h"
#include "engine/defs/IniFile.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/defs/TypeInfo.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionBattlefield.h"
#include "game/missions/MissionPlayers.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

namespace {
constexpr const char* kMissionCategory = "Mission";
constexpr const char* kWaveCategory = "Mission Wave";

const char* Text(const char* text) {
    return text ? text : "";
}

// Units of the definition that the mission's waves send (boat and airplane groups).
int CountAvailable(const Mission& mission, const TypeInfo* definition) {
    int available = 0;
    for (int w = 0; w < mission.waves.Count(); ++w) {
        const MissionWave& wave = *mission.waves[w];
        for (int g = 0; g < wave.boatGroups.Count(); ++g)
            if (wave.boatGroups[g]->boat == definition)
                available += wave.boatGroups[g]->count;
        for (int g = 0; g < wave.airplaneGroups.Count(); ++g)
            if (wave.airplaneGroups[g]->airplane == definition)
                available += wave.airplaneGroups[g]->count;
    }
    return available;
}
} // namespace

MissionFileReader::MissionFileReader(TypeDatabase* database, const MissionBattlefield& battlefield,
                                     const MissionPlayers& players, int dialogueLines)
    : m_database(database), m_battlefield(battlefield), m_players(players), m_dialogueLines(dialogueLines) {}

void MissionFileReader::Read(const char* missionPath, const char* specialPath, PtrArray<Mission>& missions) {
    IniFile missionFile(missionPath);
    IniFile specialFile(specialPath);
    Read(missionFile, specialFile, missions);
}

void MissionFileReader::Read(IniFile& missionFile, IniFile& specialFile, PtrArray<Mission>& missions) {
    int number = 0;
    while (missionFile.HasCategory(kMissionCategory)) {
        Mission* mission = new Mission;
        missions.Add(mission);
        ++number;
        missionFile.FindCategory(kMissionCategory);
        ReadMission(missionFile, *mission);
        ReadWaves(missionFile, *mission);
        ReadSpecial(specialFile, *mission, number);
    }
    // What no mission reads (a file without missions, a category of no mission, a second special category
    // of one number) is left alone: only the unread entries of the categories read are reported, when the
    // readers go.
}

TypeInfo* MissionFileReader::Find(const char* name, const char* category, bool report) const {
    if (!m_database || !name)
        return nullptr;
    return m_database->Find(name, category, report);
}

std::string MissionFileReader::Bounded(const char* text, size_t limit, const char* what, const char* where,
                                       const char* path) {
    std::string copy = Text(text);
    if (copy.size() > limit) {
        IniCheck(false, "%s '%s' is longer than %zu characters and is cut, see %s : %s", what, copy.c_str(),
                 limit, where, path);
        copy.resize(limit);
    }
    return copy;
}

void MissionFileReader::ReadMission(IniFile& ini, Mission& mission) {
    const char* path = ini.GetPath();
    const char* name = nullptr;
    ini.GetString("name", name);
    mission.name = Bounded(name, kMaxMissionName, "mission name", kMissionCategory, path);
    ini.GetFloat("playerHealth", mission.playerHealth);

    for (int& rounds : mission.ammo)
        rounds = 0;
    while (ini.HasEntry("gunType")) {
        int rounds = 0;
        const char* gunName = nullptr;
        if (!ini.GetIntString("gunType", rounds, gunName))
            continue;
        TypeInfo* gun = Find(gunName, "Gun", true);
        IniCheck(gun != nullptr, "failed to load gun %s, see file %s", Text(gunName), path);
        if (!gun)
            continue;
        mission.guns.push_back(gun);
        int kind = m_players.AmmoType(*gun);
        if (kind >= 0 && kind < kAmmoKindCount)
            mission.ammo[kind] += rounds;
    }

    mission.cargoShip = Find("Cargo Ship", "Boat", true);
    IniCheck(mission.cargoShip != nullptr,
             "'Cargo Ship' boat not found, you must have a CARGO_BOAT named 'Cargo Ship'");
    mission.transport = Find("Junkers", "Airplane", true);
    IniCheck(mission.transport != nullptr,
             "'Junkers' airplane not found, you must have a TRANSPORT airplane named 'Junkers'");

    ini.GetRange("resupplyHealth", mission.resupplyHealth);
    ini.GetRange("resupplyAmmo", mission.resupplyAmmo);
    for (FloatRange* range : {&mission.resupplyHealth, &mission.resupplyAmmo}) {
        range->min *= 0.01f;
        range->max *= 0.01f;
    }
    mission.resupplyMaxUnits = 0;
    if (ini.HasEntry("resupplyMaxUnits")) {
        ini.GetInt("resupplyMaxUnits", mission.resupplyMaxUnits);
        ini.GetRange("resupplyFreq", mission.resupplyFreq);
    }

    const char* missionName = mission.name.c_str();
    const char* unitName = nullptr;
    if (ini.HasEntry("gunGuys") && ini.GetString("gunGuys", unitName)) {
        TypeInfo* infantry = Find(unitName, "Infantry", true);
        bool valid = infantry && m_battlefield.IsGunGuy(*infantry);
        IniCheck(valid, "invalid gunGuys, see mission %s", missionName);
        mission.gunGuys = valid ? infantry : nullptr;
    }
    if (ini.HasEntry("mortarGuys") && ini.GetString("mortarGuys", unitName)) {
        TypeInfo* infantry = Find(unitName, "Infantry", true);
        bool valid = infantry && m_battlefield.IsMortarGuy(*infantry);
        IniCheck(valid, "invalid mortarGuys, see mission %s", missionName);
        mission.mortarGuys = valid ? infantry : nullptr;
    }
    if (ini.HasEntry("tanks") && ini.GetString("tanks", unitName)) {
        mission.tanks = Find(unitName, "Tank", true);
        IniCheck(mission.tanks != nullptr, "invalid tanks, see mission %s", missionName);
    }
    ReadSpecialAttacks(ini, mission);
    mission.provinceTaken = -1;
}

void MissionFileReader::ReadSpecialAttacks(IniFile& ini, Mission& mission) {
    const char* missionName = mission.name.c_str();
    const char* name = nullptr;
    SpecialAttack& strike = mission.specialAttacks[0];
    if (ini.HasEntry("airStrikeAirplane") && ini.GetString("airStrikeAirplane", name)) {
        strike.airplane = Find(name, "Airplane", true);
        IniCheck(strike.airplane != nullptr, "invalid air-strike airplane type, see mission %s", missionName);
        ini.GetInt("airStrikeNumPlanes", strike.planes);
        ini.GetFloat("airStrikeReloadTime", strike.reloadTime);
        ini.GetFloat("airStrikeTime", strike.attackTime);
    }
    SpecialAttack& torpedo = mission.specialAttacks[1];
    if (ini.HasEntry("torpedoRunAirplane") && ini.GetString("torpedoRunAirplane", name)) {
        torpedo.airplane = Find(name, "Airplane", true);
        IniCheck(torpedo.airplane != nullptr, "invalid torpedo run airplane '%s' type, see mission %s",
                 Text(name), missionName);
        ini.GetInt("torpedoRunNumPlanes", torpedo.planes);
        ini.GetFloat("torpedoRunReloadTime", torpedo.reloadTime);
    }
    SpecialAttack& bombing = mission.specialAttacks[2];
    if (ini.HasEntry("bombingRunAirplane") && ini.GetString("bombingRunAirplane", name)) {
        bombing.airplane = Find(name, "Airplane", true);
        IniCheck(bombing.airplane != nullptr, "invalid bombing run airplane '%s' type, see mission %s",
                 Text(name), missionName);
        ini.GetInt("bombingRunNumPlanes", bombing.planes);
        ini.GetFloat("bombingRunReloadTime", bombing.reloadTime);
    }
}

void MissionFileReader::ReadWaves(IniFile& ini, Mission& mission) {
    // The waves are the categories right after the mission's own, taken by position so that a stray
    // "Mission Wave" elsewhere in the file is never read as one of them.
    while (ini.HasCategory(kWaveCategory, true)) {
        ini.SelectCategory(ini.GetCurrentCategoryIndex() + 1);
        ini.MarkCategoryVisited();
        MissionWave* wave = new MissionWave;
        mission.waves.Add(wave);
        ReadWave(ini, *wave);
        CheckWaveSize(ini, mission, mission.waves.Count());
    }
}

void MissionFileReader::CheckWaveSize(IniFile& ini, const Mission& mission, int number) {
    const MissionWave& wave = *mission.waves[number - 1];
    // The counts as a file may hold them: each sum stops just past its limit, a negative count adds nothing.
    constexpr long long kBoats = BoatManager::kMaxWaveBoats, kAirplanes = AirplaneManager::kMaxWaveAirplanes;
    long long boats = 0, airplanes = 0;
    auto add = [](long long& sum, long long count, long long limit) {
        sum = std::min(sum + std::clamp(count, 0LL, limit + 1), limit + 1);
    };
    for (int g = 0; g < wave.boatGroups.Count(); ++g) {
        const WaveBoatGroup& group = *wave.boatGroups[g];
        add(boats, group.count, kBoats);
        // Every carrier of the group puts a wave of its airplanes up at a time.
        if (group.carrierAirplane && group.count > 0 && group.planesPerCarrierWave > 0)
            add(airplanes, std::min<long long>(group.count, kAirplanes + 1) * group.planesPerCarrierWave,
                kAirplanes);
    }
    for (int g = 0; g < wave.airplaneGroups.Count(); ++g)
        add(airplanes, wave.airplaneGroups[g]->count, kAirplanes);
    IniCheck(boats <= kBoats,
             "wave %d of mission %s sends more than the %lld boats a wave may hold, see file %s", number,
             mission.name.c_str(), kBoats, ini.GetPath());
    IniCheck(airplanes <= kAirplanes,
             "wave %d of mission %s sends more than the %lld airplanes a wave may hold, see file %s", number,
             mission.name.c_str(), kAirplanes, ini.GetPath());
}

void MissionFileReader::ReadWave(IniFile& ini, MissionWave& wave) {
    const char* path = ini.GetPath();
    wave.time = 0;
    wave.unitsToKill = 0;
    if (ini.HasEntry("time"))
        ini.GetFloat("time", wave.time);
    if (ini.HasEntry("unitsToKill"))
        ini.GetFloat("unitsToKill", wave.unitsToKill);
    wave.mustKillAllUnits = !ini.HasCategory(kWaveCategory, true);
    if (ini.HasEntry("mustKillAllUnits"))
        ini.GetBool("mustKillAllUnits", wave.mustKillAllUnits);
    wave.hasQuota = false;
    wave.dialogueLine = -1;
    wave.dialogueDelay = 0;

    while (ini.HasEntry("boatType")) {
        int count = 0, quota = 0;
        const char* name = nullptr;
        if (!ini.GetIntIntString("boatType", count, quota, name))
            continue;
        TypeInfo* boat = Find(name, "Boat", true);
        FatalCondition(boat != nullptr, "failed to load boat %s, see file %s", Text(name), path);
        WaveBoatGroup* group = new WaveBoatGroup;
        group->count = count;
        group->quota = quota;
        group->boat = boat;
        if (quota > 0)
            wave.hasQuota = true;
        if (boat && m_battlefield.IsCarrier(*boat)) {
            const char* airplaneName = nullptr;
            if (ini.GetIntIntString("carrierWaves", group->carrierWaves, group->planesPerCarrierWave,
                                    airplaneName)) {
                group->carrierAirplane = Find(airplaneName, "Airplane", true);
                IniCheck(group->carrierAirplane != nullptr, "failed to load carrier airplane %s, see file %s",
                         Text(airplaneName), path);
                // A wave rides on the launch nodes, one plane on each: more would never be launched.
                const int launchNodes = m_battlefield.CarrierLaunchNodes(*boat);
                IniCheck(group->planesPerCarrierWave <= launchNodes,
                         "carrierWaves gives %s %d planes a wave, but it has %d launch nodes, see file %s",
                         boat->GetName().c_str(), group->planesPerCarrierWave, launchNodes, path);
            }
        }
        wave.boatGroups.Add(group);
    }
    while (ini.HasEntry("airplaneType")) {
        int count = 0, quota = 0;
        const char* name = nullptr;
        if (!ini.GetIntIntString("airplaneType", count, quota, name))
            continue;
        TypeInfo* airplane = Find(name, "Airplane", true);
        IniCheck(airplane != nullptr, "failed to load airplane %s, see file %s", Text(name), path);
        if (!airplane)
            continue;
        WaveAirplaneGroup* group = new WaveAirplaneGroup;
        group->count = count;
        group->quota = quota;
        group->airplane = airplane;
        if (quota > 0)
            wave.hasQuota = true;
        wave.airplaneGroups.Add(group);
    }
}

void MissionFileReader::ReadSpecial(IniFile& special, Mission& mission, int number) {
    mission.objectives.Clear();
    mission.mustKillEverythingWave = -10;
    char category[32];
    std::snprintf(category, sizeof category, "Mission %d", number);
    if (!special.HasCategory(category))
        return;
    special.FindCategory(category);
    const char* path = special.GetPath();

    ReadObjectives(special, mission, category);
    if (special.HasEntry("mustKillEverythingWave")) {
        // A number past the waves names a wave that never runs (the scheduler compares it with the running
        // wave's index and reads no wave by it). One below 1 is none: as -1 it would be the index of the
        // frame before the first wave.
        int wave = 0;
        if (special.GetInt("mustKillEverythingWave", wave))
            mission.mustKillEverythingWave = wave >= 1 ? wave - 1 : -10;
    }
    while (special.HasEntry("objectiveTimeText")) {
        int wave = 0;
        const char* text = nullptr;
        if (!special.GetIntString("objectiveTimeText", wave, text))
            continue;
        ObjectiveTimeText* timeText = new ObjectiveTimeText;
        timeText->wave = wave - 1;
        timeText->text = Bounded(text, kMaxObjectiveText, "objectiveTimeText", category, path);
        mission.timeTexts.Add(timeText);
    }
    ReadDialogue(special, mission, category);
    if (special.HasEntry("ProvinceTaken")) {
        // 0 (or less) wins no province; a number past the provinces would index past the war map's.
        int province = 0;
        if (special.GetInt("ProvinceTaken", province)) {
            IniCheck(province <= kProvinceCount,
                     "ProvinceTaken = %d is not a province (1 to %d), see %s : %s", province, kProvinceCount,
                     category, path);
            if (province >= 1 && province <= kProvinceCount)
                mission.provinceTaken = province - 1;
        }
    }
}

void MissionFileReader::ReadObjectives(IniFile& special, Mission& mission, const char* category) {
    const char* path = special.GetPath();
    while (special.HasEntry("mustKillUnit")) {
        int required = 0;
        const char* name = nullptr;
        if (!special.GetIntString("mustKillUnit", required, name))
            continue;
        MustKillObjective* objective = new MustKillObjective;
        mission.objectives.Add(objective);
        objective->required = required;
        objective->textWave = 0;
        if (special.HasEntry("mustKillText")) {
            int textWave = 0;
            const char* text = nullptr;
            if (special.GetIntString("mustKillText", textWave, text)) {
                objective->textWave = textWave - 1;
                objective->text = Bounded(text, kMaxObjectiveText, "mustKillText", category, path);
            }
        }
        objective->airplane = Find(name, "Airplane", false);
        objective->boat = Find(name, "Boat", false);
        if (!objective->airplane && !objective->boat) {
            IniCheck(false,
                     "failed to find a 'mustKillUnit', must be a Boat or Airplane, see %s : %s : "
                     "SpecialMissions.ini",
                     Text(name), category);
            continue;
        }
        objective->available =
            CountAvailable(mission, objective->boat ? objective->boat : objective->airplane);
        IniCheck(objective->available >= required,
                 "there are not enough %s's in %s to kill %d of them, see SpecialMissions.ini", Text(name),
                 category, required);
    }
}

void MissionFileReader::ReadDialogue(IniFile& special, Mission& mission, const char* category) {
    const char* path = special.GetPath();
    while (special.HasEntry("Dialogue")) {
        const char* value = nullptr;
        if (!special.GetString("Dialogue", value))
            continue;
        int wave = 0, line = 0;
        float delay = 0;
        if (std::sscanf(value, "%d,%d,%f", &wave, &line, &delay) < 3) {
            IniCheck(false, "dialogue should look like 'wave,line,delay', see SpecialMissions.ini");
            continue;
        }
        if (wave < 1 || wave > mission.waves.Count())
            continue;
        // A line the group does not have would be spoken as a random one, or be fatal without the group.
        bool lineExists = line >= 1 && line <= m_dialogueLines;
        IniCheck(lineExists, "Dialogue = %s names line %d, but %s has %d lines, see %s : %s", value, line,
                 kCommanderSpecialGroup, m_dialogueLines, category, path);
        MissionWave& target = *mission.waves[wave - 1];
        target.dialogueLine = lineExists ? line - 1 : -1;
        target.dialogueDelay = lineExists ? delay : 0;
    }
}
