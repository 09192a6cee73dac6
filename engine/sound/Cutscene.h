// The cutscene player: one video file shown full screen in a window of its own, before the game's device
// exists. Enter, Esc or Space skip it; any end of the stream, including a broken one, ends it.
#pragma once

// The result of a player that could not make its window.
constexpr int kCutsceneWindowFailed = static_cast<int>(0x80004005u);

// Plays the file and returns when it has ended: 1 when a skip key ended it, 0 when it played to its end
// (or was stopped), a negative code when it could not be played (logged), kCutsceneWindowFailed when the
// player's window could not be made or no player is installed.
int ShowCutscene(const char* file);
// Ends a running cutscene soon; does nothing when none runs.
void StopCutscene();
