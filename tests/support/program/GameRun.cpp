// One run of korvane in a mirror of the game folder.
#include "tests/support/program/GameRun.h"

#include "platform/system/SettingsStore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>

namespace e2e {

void MirrorGameFolder(const std::string& source, const std::string& target) {
    for (const auto& entry : std::filesystem::directory_iterator(source)) {
        std::string name = entry.path().filename().string();
        // What a run writes stays in its own folder: a player's own profiles (Saved) and mission log in the
        // game folder are never touched.
        if (name == "Logs" || name == "screens" || name == "error.ini" || name == "ExtraData.dat" ||
            name == "Viewer.ini" || name == "Saved" || name == "mission.txt")
            continue;
        std::filesystem::create_symlink(entry.path(), std::filesystem::path(target) / name);
    }
}

GameRun::GameRun(bool withViewerIni, const std::string& gameFolder) {
    const std::string source = gameFolder.empty() ? std::string(KORVANE_GAME_DIR) : gameFolder;
    MirrorGameFolder(source, work.Path());
    if (withViewerIni)
        std::filesystem::create_symlink(std::filesystem::path(source) / "Viewer" / "Viewer.ini",
                                        work / "Viewer.ini");
    environment = {"XDG_CONFIG_HOME=" + config.Path(), "LIBGL_ALWAYS_SOFTWARE=1", "SDL_AUDIODRIVER=dummy"};
}

GameRun::~GameRun() {
    const std::string output = ReadText(Output());
    for (const char* mark :
         {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", ": runtime error: ", "WARNING: ThreadSanitizer"})
        if (output.find(mark) != std::string::npos) {
            ADD_FAILURE() << "a sanitizer's report in " << Output() << ":\n" << output;
            break;
        }
}

namespace {

// Points XDG_CONFIG_HOME at a run's store and writes one value into it.
void WriteRunSetting(const TempFolder& config, const char* name, const platform::SettingValue& value) {
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    ASSERT_TRUE(platform::WriteSetting("Software\\Orvanta\\Korvane", name, value)) << name;
}

} // namespace

void GameRun::Set(const char* name, int value) {
    platform::SettingValue v;
    v.intValue = static_cast<uint32_t>(value);
    WriteRunSetting(config, name, v);
}

void GameRun::SetText(const char* name, const std::string& text) {
    platform::SettingValue v;
    v.type = platform::SettingType::Text;
    v.text = text;
    WriteRunSetting(config, name, v);
}

void GameRun::SetWindowed640() {
    Set("RelLog", 1);
    Set("FullScreen", 0);
    Set("SkipLogo", 1);
    Set("ScreenWidth", 640);
    Set("ScreenHeight", 480);
}

void GameRun::UseMissions(const std::string& missions, const std::string& specialMissions) {
    const std::string folder = work / "Missions";
    // The mirror's link to the game folder's missions goes; a folder written by an earlier call stays and
    // its files are written again.
    if (std::filesystem::is_symlink(folder))
        std::filesystem::remove(folder);
    std::filesystem::create_directories(folder);
    for (const char* difficulty : {"Recruit", "Soldier", "Veteran"}) {
        ASSERT_TRUE(WriteCrLf(folder + "/Missions" + difficulty + ".ini", missions));
        ASSERT_TRUE(WriteCrLf(folder + "/SpecialMissions" + difficulty + ".ini", specialMissions));
    }
}

std::string GameRun::LogFile(int number) const {
    char name[64];
    std::snprintf(name, sizeof name, "Logs/Korvane Log %04d.log", number);
    return work / name;
}

ChildProcess GameRun::Start(const std::vector<std::string>& args) const {
    return ChildProcess(Program(), args, work.Path(), environment, Output());
}

void GameRun::OverrideDataFile(const std::string& relative, const std::string& bytes) {
    namespace fs = std::filesystem;
    fs::path here = work.Path();
    const fs::path path(relative);
    for (auto part = path.begin(); part != path.end(); ++part) {
        if (std::next(part) == path.end())
            break;
        here /= *part;
        if (!fs::is_symlink(here))
            continue;
        const fs::path target = fs::read_symlink(here);
        fs::remove(here);
        fs::create_directory(here);
        for (const auto& entry : fs::directory_iterator(target))
            fs::create_symlink(entry.path(), here / entry.path().filename());
    }
    fs::remove(work / relative);
    ASSERT_TRUE(WriteText(work / relative, bytes)) << relative;
}

void GameRun::UseDiskAudio() {
    environment.push_back("SDL_AUDIODRIVER=disk");
    environment.push_back("SDL_DISKAUDIOFILE=" + Audio());
}

bool GameRun::Logged(const std::string& text, int timeoutMs) const {
    return WaitUntil(timeoutMs, [&] { return Log().find(text) != std::string::npos; });
}

int GameRun::LoggedCount(const std::string& text) const {
    const std::string log = Log();
    int count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
        ++count;
    return count;
}

} // namespace e2e
