// The ten sky presets' looks; the fog colours are the ones the game's preset table sets.
#include "tools/make_environment/SkyLook.h"

namespace environment {

const SkyLook kSkyLooks[kSkyPresetCount] = {
    {0xFFBAD6E3, 0xFF6F9CC8, 18, 70, 0xFFFFF0D8, false, 0xFFFFFFFF, 1.0f},   // Morning Haze
    {0xFF7EB8D8, 0xFF2E6DB4, 55, 20, 0xFFFFFFF4, false, 0xFFFFFFFF, 1.0f},   // Clear Day
    {0xFF6B96B9, 0xFF4E6D88, 45, -10, 0xFF606060, false, 0xFFC8CED6, 0.85f}, // Overcast
    {0xFF9AE1D6, 0xFF86BFC6, 30, 40, 0xFFA0A0A0, false, 0xFFF0FFFF, 0.95f},  // Sea Fog
    {0xFFE1CB7A, 0xFF8FA6C0, 70, 0, 0xFFFFFFE0, false, 0xFFFFF8E8, 1.0f},    // Hazy Noon
    {0xFFFDB549, 0xFF5E88C0, 35, -45, 0xFFFFE8B0, false, 0xFFFFF4E0, 1.0f},  // Afternoon
    {0xFFFFA67A, 0xFF7A6E9C, 10, -60, 0xFFFFC090, false, 0xFFFFD8C0, 0.85f}, // Dusk Mist
    {0xFFFF8041, 0xFF4A4E8C, 4, -50, 0xFFFFA050, false, 0xFFFFB890, 0.8f},   // Sunset
    {0xFF274284, 0xFF0A1438, 40, 30, 0xFFD0D8FF, true, 0xFF50587A, 0.5f},    // Moonlight
    {0xFF18437C, 0xFF040A1C, 22, -30, 0xFF9098B0, true, 0xFF303850, 0.4f},   // Dark Night
};

} // namespace environment
