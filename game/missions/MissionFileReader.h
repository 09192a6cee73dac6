// Reads the missions of one difficulty from its two files: the mission file (a "Mission" category per
// mission in campaign order, each followed directly by its "Mission Wave" categories) and the special-mission
// file ("Mission %d" categories with the objectives, timed texts, wave dialogue and province of the mission
// of that number). Definitions are found by name in the type database. Every problem is a data error
// (error.ini) and the record keeps its default, except a wave's boat that does not exist, which is fatal.
#pragma once

#include "engine/core/PtrArray.h"

#include <string>

class IniFile;
class MissionBattlefield;
class MissionPlayers;
class TypeDatabase;
class TypeInfo;
struct Mission;
struct MissionWave;

// The files of difficulty 0 (Recruit), 1 (Soldier) and 2 (Veteran), as the reader opens them.
inline constexpr const char* kMissionFiles[3] = {
    "Missions/MissionsRecruit.ini", "Missions/MissionsSoldier.ini", "Missions/MissionsVeteran.ini"};
inline constexpr const char* kSpecialMissionFiles[3] = {"Missions/SpecialMissionsRecruit.ini",
                                                        "Missions/SpecialMissionsSoldier.ini",
                                                        "Missions/SpecialMissionsVeteran.ini"};
// The dialogue group whose lines the waves' Dialogue entries name.
inline constexpr const char* kCommanderSpecialGroup = "CommanderSpecialMission";

class MissionFileReader {
public:
    // database may be null (every name is then missing). dialogueLines: the lines of the group
    // "CommanderSpecialMission" (0 when there is no such group).
    MissionFileReader(TypeDatabase* database, const MissionBattlefield& battlefield,
                      const MissionPlayers& players, int dialogueLines);

    // Appends the missions of the two files to missions. A missing file is fatal ("Can't open ini file").
    // The readers are destroyed before it returns, reporting every entry nothing read.
    void Read(const char* missionPath, const char* specialPath, PtrArray<Mission>& missions);
    // The same on files already open (tests and benchmarks).
    void Read(IniFile& missionFile, IniFile& specialFile, PtrArray<Mission>& missions);

private:
    TypeInfo* Find(const char* name, const char* category, bool report) const;
    void ReadMission(IniFile& ini, Mission& mission);
    void ReadSpecialAttacks(IniFile& ini, Mission& mission);
    void ReadWaves(IniFile& ini, Mission& mission);
    void ReadWave(IniFile& ini, MissionWave& wave);
    // A data error for a wave (numbered from 1) that sends more boats or airplanes than a wave may hold.
    void CheckWaveSize(IniFile& ini, const Mission& mission, int number);
    void ReadSpecial(IniFile& special, Mission& mission, int number);
    void ReadObjectives(IniFile& special, Mission& mission, const char* category);
    void ReadDialogue(IniFile& special, Mission& mission, const char* category);
    // A copy of text cut to at most limit characters; a cut is reported with what and where.
    static std::string Bounded(const char* text, size_t limit, const char* what, const char* where,
                               const char* path);

    TypeDatabase* m_database;
    const MissionBattlefield& m_battlefield;
    const MissionPlayers& m_players;
    int m_dialogueLines;
};
