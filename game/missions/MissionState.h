// The mission manager's states, in the values the game has always used.
#pragma once

enum class MissionState {
    Idle = 0,
    // The next mission's briefing screen is up.
    BriefingNext = 1,
    // Message line 1 shows the loading line; next LoadingPause.
    LoadingText = 2,
    // One frame so that the line is drawn; next Loading.
    LoadingPause = 3,
    // The sky and the mission's definitions load; next Setup, or WaitingForPlayers in a networked session.
    Loading = 4,
    // The player's loadout, the counters and the fade in; one frame, next Running.
    Setup = 5,
    // The waves, objectives and resupply.
    Running = 6,
    // Waits for the "Scoring" screen to close.
    Scoring = 7,
    // Waits for the newspaper pages to close.
    Newspaper = 8,
    // Waits for the fade to black, then the war map or the next briefing.
    FadeToNext = 9,
    // The host waits for every player's ready message; every machine waits for the host's go.
    WaitingForPlayers = 10,
    // Waits for the fade to black, then opens the abort screen.
    Aborting = 11,
};
