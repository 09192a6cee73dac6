// A temporary folder that is the working folder and holds the settings store ($XDG_CONFIG_HOME) for one
// test; both are put back and the folder removed afterwards.
#pragma once

#include "engine/core/Settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TempHome {
public:
    TempHome() {
        char pattern[] = "/tmp/korvane-home-XXXXXX";
        m_root = mkdtemp(pattern);
        m_config = m_root + "/config";
        std::filesystem::create_directory(m_config);
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
            m_hadConfig = true;
            m_oldConfig = old;
        }
        setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_root);
        SetSettingsStore(true, "Software\\Orvanta\\Korvane");
    }
    ~TempHome() {
        std::filesystem::current_path(m_previous);
        if (m_hadConfig)
            setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    // Engine::Init loads the font textures from the working folder, as the game does from its folder.
    void CopyFontTextures() const { CopyFontTexturesTo(m_root); }
    // The four font textures of the game folder, copied into a folder.
    static void CopyFontTexturesTo(const std::string& folder) {
        for (const char* font :
             {"DebugFont.tga", "TypewriterFont.tga", "ArialBlackFont.tga", "ArialSmallFont.tga"})
            std::filesystem::copy_file(std::string(KORVANE_GAME_DIR) + "/" + font, folder + "/" + font,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    const std::string& Root() const { return m_root; }
    const std::string& Config() const { return m_config; }
    // Everything under the config folder, as relative paths (to see what a getter may have created).
    std::string ConfigListing() const {
        std::string listing;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_config))
            listing += std::filesystem::relative(entry.path(), m_config).string() + "\n";
        return listing;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::string m_root, m_config, m_oldConfig;
    bool m_hadConfig = false;
    std::filesystem::path m_previous;
};
