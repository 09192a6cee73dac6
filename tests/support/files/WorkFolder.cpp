// The temporary working folder of a test, optionally with its own settings store.
#include "tests/support/files/WorkFolder.h"

#include "engine/core/Settings.h"

#include <cstdlib>
#include <fstream>

WorkFolder::WorkFolder(Settings settings) {
    m_previous = std::filesystem::current_path();
    std::filesystem::current_path(Root());
    if (settings == Settings::Kept)
        return;
    m_config = m_folder / "config";
    std::filesystem::create_directory(m_config);
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
        m_hadConfig = true;
        m_oldConfig = old;
    }
    setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
    SetSettingsStore(true, "Software\\Orvanta\\Korvane");
}

WorkFolder::~WorkFolder() {
    std::error_code ignored;
    std::filesystem::current_path(m_previous, ignored);
    if (m_config.empty())
        return;
    if (m_hadConfig)
        setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

std::string WorkFolder::ConfigListing() const {
    std::string listing;
    if (m_config.empty())
        return listing;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_config))
        listing += std::filesystem::relative(entry.path(), m_config).string() + "\n";
    return listing;
}

void WorkFolder::CopyFontTexturesTo(const std::string& folder) {
    for (const char* font :
         {"DebugFont.tga", "TypewriterFont.tga", "ArialBlackFont.tga", "ArialSmallFont.tga"})
        CopyGameFile(font, folder);
}

void WorkFolder::CopyEnvironmentTo(const std::string& folder) {
    for (const char* file : {"Island.zk3", "Sky00.zk3", "Sky00"})
        CopyGameFile(file, folder);
    for (const auto& entry : std::filesystem::directory_iterator(KORVANE_GAME_DIR))
        if (entry.is_regular_file() && entry.path().extension() == ".tga")
            CopyGameFile(entry.path().filename().string(), folder);
}

void WorkFolder::CopyPlayerFilesTo(const std::string& folder) {
    std::filesystem::create_directories(folder + "/Models");
    for (const char* file : {"Player.ini", "Scoring.ini", "Models/FpTurret.zk3", "Models/MpTurret.zk3"})
        CopyGameFile(file, folder);
}

void WorkFolder::WriteEmptyCampaignsTo(const std::string& folder) {
    std::filesystem::create_directories(folder + "/Missions");
    for (const char* difficulty : {"Recruit", "Soldier", "Veteran"})
        for (const char* kind : {"Missions", "SpecialMissions"}) {
            std::ofstream out(folder + "/Missions/" + kind + difficulty + ".ini", std::ios::binary);
            out << "// no missions\r\n";
        }
}

void WorkFolder::CopyGameFile(const std::string& name, const std::string& folder) {
    std::filesystem::copy(std::string(KORVANE_GAME_DIR) + "/" + name, folder + "/" + name,
                          std::filesystem::copy_options::overwrite_existing |
                              std::filesystem::copy_options::recursive);
}
