// The front end's choice of the next mission: the level list and the briefing start the mission selected
// here; the mission manager selects the next one of the campaign after a mission is over.
#pragma once

// Index of the mission the briefing starts; lives for the whole run.
extern int g_selectedMission;
// Set when a campaign mission follows (the briefing then starts g_selectedMission); lives for the whole run.
extern bool g_campaignMissionPending;
