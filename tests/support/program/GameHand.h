// A player's hand on korvane's window in whole-program tests: the pointer, the mouse button and the keys
// through xdotool, with the pauses a hand makes (the game reads its input once a frame). The cursor is
// driven by counts as a mouse drives it: with MouseSpeed 50 a count is a pixel; the game puts the pointer
// back at the window's centre each frame.
#pragma once

#include "tests/support/program/GameRun.h"

#include <chrono>
#include <string>

namespace e2e {

// The usual run a hand drives: windowed at 640 x 480, its sound into a file, MouseSpeed 50.
struct HandRun : GameRun {
    HandRun();
};

// The window the hand works on: 640 x 480 unless a test sets another size (the pointer's centre and the
// cursor's bottom-right clamp follow it).
void SetHandWindow(int width, int height);
void Pause(int ms);
// Sleeps until the given number of seconds after start (at once when that has passed).
void PauseUntil(std::chrono::steady_clock::time_point start, double seconds);
// One move of the pointer from the centre of the 640 x 480 window.
void MoveBy(const std::string& window, int dx, int dy);
// Mouse counts in moves the window holds: in a mission, the gun and the view turn by them.
void MoveByCounts(const std::string& window, int dx, int dy);
// Turns the player's view from straight ahead (+y, level) onto a point of the sea's surface at (x, y), the
// seat at the island's centre, as a hand turns it with the first gun of a mission at 0.25 degrees a count.
void LookAtSeaPoint(const std::string& window, float x, float y);
// The horizontal mouse counts that turn the seat from straight ahead (+y) to face the point (x, y) of the
// sea.
int YawCountsTowards(float x, float y);
// Like MoveBy, but the pointer is left where it was moved until the game has put it back (it read the move
// in a frame), within a time limit: on a slow frame the plain move's return to the centre can come before the
// game's next frame, which then sees no move at all.
void MoveByUntilRead(const std::string& window, int dx, int dy);
// Pins the cursor at its bottom-right clamp (the window's size), then moves it to (x, y) in steps the window
// holds. untilRead: each step waits until the game has read it (as MoveByUntilRead), and the cursor has been
// placed by a frame before this returns; else each step is a plain MoveBy.
void MoveCursorTo(const std::string& window, int x, int y, bool untilRead = true);
// The cursor to (x, y), then a left click held for 0.3 s.
void ClickAt(const std::string& window, int x, int y, bool untilRead = true);
// A key pressed and released in the window (xdotool's key names: "Return", "space", "x"), then a pause
// for the game to take it.
void Key(const std::string& window, const std::string& key, int pauseMs = 600);
// A key held down for a while: what the game reads as a held key in its frame (a tap between two frames
// is seen only as an event).
void HoldKey(const std::string& window, const std::string& key, int ms = 500);
// Text typed a character at a time.
void Type(const std::string& text);
// The left button held for a while (the gun fires).
void HoldFire(int ms);

// For a run just started: waits for the video-mode dialog (answered with Enter), the end of the loading
// and the game's window, focuses the window and centres the pointer. The window's id, or empty (the
// failure is reported through gtest).
std::string ReachMainMenu(const GameRun& run);
// From the main menu: Single Player, Add, the name typed into the name box, Easy, OK. True once the
// profile's name is logged as the current one.
bool AddProfile(const GameRun& run, const std::string& window, const std::string& name);
// Once the campaign's introduction begins: Space held until the level list opens, again after each hold it
// did not see (a hold within one slow frame is missed); false after a minute.
bool SkipTheIntroduction(const GameRun& run, const std::string& window);
// From the main menu: AddProfile, then SkipTheIntroduction. True once the level list opens.
bool ToTheLevelList(const GameRun& run, const std::string& window, const std::string& name);
// The level list's OK, then Enter on the briefing until the mission (its index) starts once more than the
// log said before; false after a minute.
bool StartSelectedMission(const GameRun& run, const std::string& window, int mission);
// Esc in a single-player mission, pressed again while the in-game menu does not open (the mission may still
// be coming in) for up to 12 s, then AbortMission (A): true once the level list opens again.
bool AbortToTheLevelList(const GameRun& run, const std::string& window);
// The typing line (Enter), the phrase that finishes a running mission ("hop wagon"), Enter; tried again
// until the score screen opens (the mission runs once its units are loaded). Each try comes after a pause
// for the loading, but for the first when the mission is known to run (running).
bool FinishMissionByPhrase(const GameRun& run, const std::string& window, bool running = false);
// Waits until the main menu has opened the given number of times, then Exit (X). True when the run then
// ended with code 0.
bool ExitAtMainMenu(const GameRun& run, ChildProcess& game, const std::string& window, int openings);

} // namespace e2e
