// The mission files: the three campaigns of the sample data set read into Mission records (the reading
// MissionManager::Load does, on stand-in records under the sample names), against the ini reader alone
// reading the same six files and taking every entry.
#include "RatioReporter.h"

#include "engine/defs/IniFile.h"
#include "engine/defs/TypeDatabase.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionFileReader.h"
#include "tests/support/files/WorkFolder.h"
#include "tests/support/game/MissionFixtures.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kMissions = std::string(KORVANE_SOURCE_DIR) + "/content/Missions/";
const char* const kDifficulties[3] = {"Recruit", "Soldier", "Veteran"};

std::string MissionPath(int d) {
    return kMissions + "Missions" + kDifficulties[d] + ".ini";
}
std::string SpecialPath(int d) {
    return kMissions + "SpecialMissions" + kDifficulties[d] + ".ini";
}

// The stand-in records, in a working folder of their own (the settings store is left as it is).
struct SampleRecords {
    SampleRecords() {
        std::ofstream(folder / "Units.ini", std::ios::binary) << missionfixtures::kSampleCampaignUnits;
        missionfixtures::RegisterFixtureKinds(database);
        database.LoadAll();
    }
    WorkFolder folder{WorkFolder::Settings::Kept};
    TypeDatabase database;
    missionfixtures::EventLog log;
    missionfixtures::RecordingBattlefield battlefield{log};
    missionfixtures::RecordingPlayers players{log};
};

void MissionFiles(benchmark::State& state) {
    SampleRecords records;
    for (auto _ : state) {
        MissionFileReader reader(&records.database, records.battlefield, records.players, 12);
        PtrArray<Mission> missions[3];
        for (int d = 0; d < 3; ++d)
            reader.Read(MissionPath(d).c_str(), SpecialPath(d).c_str(), missions[d]);
        benchmark::DoNotOptimize(missions[2].Count());
    }
}
BENCHMARK(MissionFiles);

void IniFilesAlone(benchmark::State& state) {
    for (auto _ : state) {
        int entries = 0;
        for (int d = 0; d < 3; ++d)
            for (const std::string& path : {MissionPath(d), SpecialPath(d)}) {
                IniFile ini(path.c_str());
                for (int c = 0; c < ini.GetCategoryCount(); ++c) {
                    ini.SelectCategory(c);
                    ini.MarkCategoryVisited();
                    for (const IniEntry& entry : ini.GetCategories()[static_cast<size_t>(c)].entries) {
                        const char* value = nullptr;
                        if (ini.GetString(entry.key, value))
                            ++entries;
                    }
                }
            }
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(IniFilesAlone);

} // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, {{"MissionFiles", "IniFilesAlone"}});
}
