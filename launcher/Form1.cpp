// The launcher's splash sequence.
#include "launcher/Form1.h"

#include <string>

SplashRect ComputeSplashRect(int screenWidth, int, int pictureWidth, int pictureHeight) {
    SplashRect rect;
    rect.width = screenWidth;
    rect.height = pictureWidth > 0 ? screenWidth * pictureHeight / pictureWidth : 0;
    return rect;
}

TForm1::TForm1(const LauncherServices& services, const platform::RgbImage& picture)
    : m_services(services), m_picture(picture) {}

void TForm1::FormCreate() {
    const std::string& path = m_services.programPath;
    size_t slash = path.find_last_of('/');
    m_folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    if (m_folder.empty() || m_folder.back() != '/')
        m_folder += '/';
}

void TForm1::FormActivate() {
    m_services.window->RaiseToTop();
    ShowSplash();
}

void TForm1::ShowSplash() {
    platform::SplashWindow& window = *m_services.window;
    int screenWidth = 0, screenHeight = 0;
    window.GetScreenSize(screenWidth, screenHeight);
    SplashRect rect = ComputeSplashRect(screenWidth, screenHeight, m_picture.width, m_picture.height);
    window.ShowPicture(m_picture, rect.x, rect.y, rect.width, rect.height);
    window.Wait(1000);
    StartGameProgram();
    window.Wait(1000);
    window.Close();
}

bool TForm1::StartGameProgram() {
    std::string program = m_folder + "korvane";
    std::string error;
    if (m_services.startProgram(program, error))
        return true;
    m_startFailed = true;
    std::string text = "The game program '" + program + "' could not be started: " + error;
    m_services.window->ShowError("Autorun", text.c_str());
    return false;
}
