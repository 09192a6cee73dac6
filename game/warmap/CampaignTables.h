// The campaign's own data compiled into the game and the tools that build its pictures and map: the names
// of the map's regions (they also name the map model's nodes and the newspaper's headlines) and the lines
// of the closing credits and the newspaper's page sets. Header only, so that the tools need nothing but this
// file.
#pragma once

namespace campaign {

constexpr int kProvinceCount = 12;
// Provinces 0-11 in campaign order, then the enemy island.
constexpr int kRegionCount = 13;
constexpr int kEnemyIsland = 12;

inline constexpr const char* kRegionNames[kRegionCount] = {
    "Northmarsh", "Greywick",     "Holt Bay",  "Fenmoor",  "Kestrel Head", "Saltcombe", "Brackenridge",
    "Lowmere",    "Harrow Sound", "Eastcliff", "Tarnvale", "Stormhaven",   "Iron Isle",
};

// Where the province view looks at each province: the time on the map's camera track and the sideways
// offset (one unit is 200 map units along x). The map is built so that each province lies there.
struct ProvinceView {
    float trackTime;
    float offset;
};
inline constexpr ProvinceView kProvinceViews[kProvinceCount] = {
    {0.1f, 0.93f},  {0.1f, -0.87f}, {0.33f, -0.09f}, {0.49f, 1.0f},  {0.73f, 0.01f}, {1.14f, 1.0f},
    {1.34f, 0.75f}, {1.6f, 0.8f},   {1.53f, -1.0f},  {1.88f, -1.0f}, {2.33f, -1.0f}, {3.06f, 0.71f},
};
constexpr float kTrackEnd = 3.3333333f;
constexpr float kSidewaysUnit = 200.0f;

// The newspaper page sets by freed province: the stems of their picture names.
inline constexpr const char* kPageSetNames[kProvinceCount] = {
    "Special Mission 01", "Special Mission 02", "Special Mission 04", "Special Mission 05",
    "Special Mission 07", "Special Mission 09", "Special Mission 10", "Special Mission 11",
    "Special Mission 13", "Special Mission 14", "Special Mission 16", "Special Mission 18",
};

constexpr int kCreditCount = 257;

// The closing credits, top to bottom. An empty or missing entry makes no line.
inline constexpr const char* kCreditLines[kCreditCount] = {
    "KORVANE",
    "A coastal-defence game",
    "",
    "- Design and programming -",
    "The Korvane project",
    "",
    "- Game flow -",
    "Missions and campaigns",
    "War map and newspaper",
    "Heads-up display and menus",
    "",
    "- The battlefield -",
    "Airplanes",
    "Boats",
    "Infantry",
    "Tanks",
    "Bullets and explosions",
    "Paths and obstacles",
    "Ocean, sky and islands",
    "",
    "- The engine -",
    "Scene tree and frame clock",
    "Models and animation",
    "Particles",
    "Sound, dialogue and cutscenes",
    "Text and screen sprites",
    "Menus and dialogs",
    "Network session",
    "",
    "- Sample data -",
    "Models written by our zk3 writer",
    "Textures painted by our tools",
    "Sounds and voices synthesised by our tools",
    "Front pages set by our page tool",
    "The campaign map built by our map tool",
    "",
    "- Built with -",
    "GCC and the C++20 standard library",
    "CMake and Ninja",
    "ccache",
    "GoogleTest",
    "Google Benchmark",
    "",
    "- Running on -",
    "SDL2",
    "OpenGL and Mesa",
    "Dear ImGui",
    "ENet",
    "libsndfile",
    "libav",
    "FreeType",
    "The DejaVu fonts",
    "libjpeg",
    "libpng",
    "zlib",
    "",
    "- Tested under -",
    "Xvfb",
    "xdotool",
    "AddressSanitizer",
    "UndefinedBehaviorSanitizer",
    "ThreadSanitizer",
    "",
    "- Provinces freed -",
    "Northmarsh",
    "Greywick",
    "Holt Bay",
    "Fenmoor",
    "Kestrel Head",
    "Saltcombe",
    "Brackenridge",
    "Lowmere",
    "Harrow Sound",
    "Eastcliff",
    "Tarnvale",
    "Stormhaven",
    "",
    "",
    "Thank you for playing",
};

} // namespace campaign
