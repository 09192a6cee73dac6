// The launcher's one form: shows the splash picture over the whole screen, starts the game program from
// the launcher's own folder, and closes.
#pragma once

#include "platform/display/SplashWindow.h"
#include "platform/image/JpegDecoder.h"

#include <string>

// The picture's rectangle on a screen: the full screen width, the height that keeps the picture's aspect
// ratio (integer arithmetic), from the top-left corner. It may reach below the screen.
struct SplashRect {
    int x = 0, y = 0, width = 0, height = 0;
};
SplashRect ComputeSplashRect(int screenWidth, int screenHeight, int pictureWidth, int pictureHeight);

// What the form needs from outside; tests give their own.
struct LauncherServices {
    platform::SplashWindow* window = nullptr;
    // The launcher's own program file.
    std::string programPath;
    // Starts a program detached; false with a reason when it could not be started.
    bool (*startProgram)(const std::string& path, std::string& error) = nullptr;
};

class TForm1 {
public:
    TForm1(const LauncherServices& services, const platform::RgbImage& picture);

    // Stores the folder of the launcher's program file, ending with a separator.
    void FormCreate();
    // Raises the window to the top and runs the splash sequence.
    void FormActivate();
    // Shows the picture, waits, starts the game program, waits and closes.
    void ShowSplash();
    // Starts "korvane" beside the launcher; on failure reports it in a box and remembers it.
    bool StartGameProgram();

    const std::string& GetFolder() const { return m_folder; }
    // True once the game program failed to start.
    bool StartFailed() const { return m_startFailed; }

private:
    LauncherServices m_services;
    const platform::RgbImage& m_picture;
    std::string m_folder;
    bool m_startFailed = false;
};

// The picture built into the program.
const platform::RgbImage& GetSplashPicture();
