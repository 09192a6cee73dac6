// A temporary folder that is the working folder for the object's life; with Settings::Own (the default) it
// also holds the settings store of the test ($XDG_CONFIG_HOME, in its "config" folder, with the game's key
// path set). The working folder and $XDG_CONFIG_HOME are put back and the folder removed afterwards.
#pragma once

#include "tests/support/files/TempFolder.h"

#include <filesystem>
#include <string>

class WorkFolder {
public:
    enum class Settings { Own, Kept };

    explicit WorkFolder(Settings settings = Settings::Own);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const std::string& Root() const { return m_folder.Path(); }
    std::string operator/(const std::string& name) const { return m_folder / name; }
    // The settings store's folder; empty with Settings::Kept.
    const std::string& Config() const { return m_config; }
    // Everything under the config folder, as relative paths, one a line (to see what a getter created).
    std::string ConfigListing() const;

    // Engine::Init loads the font textures from the working folder, as the game does from its folder.
    void CopyFontTextures() const { CopyFontTexturesTo(Root()); }
    // The four font textures of the built game folder, copied into a folder.
    static void CopyFontTexturesTo(const std::string& folder);
    // Game::Init builds the level and loads sky preset 0: "Island.zk3" and "Sky00.zk3" of the game folder
    // with the textures they and the ocean load (every texture of the folder's root, and "Sky00"), copied
    // into a folder.
    static void CopyEnvironmentTo(const std::string& folder);
    // Game::Init sets up the players: "Player.ini", "Scoring.ini" and the two turret models of the game
    // folder, copied into a folder.
    static void CopyPlayerFilesTo(const std::string& folder);
    // Game::Init reads the six campaign files of "Missions", and a missing one stops it: the six, each
    // without a mission, written into a folder (for tests that play no mission).
    static void WriteEmptyCampaignsTo(const std::string& folder);
    // A file or folder of the built game folder, copied into a folder.
    static void CopyGameFile(const std::string& name, const std::string& folder);

private:
    TempFolder m_folder;
    std::string m_config;
    std::string m_oldConfig;
    bool m_hadConfig = false;
    std::filesystem::path m_previous;
};
