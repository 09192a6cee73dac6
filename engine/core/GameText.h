// The game's own text table: every line the program shows, logs or names in its own words rather than
// taking it from a data file (the loading line, mission lines, channel names, default names). One entry per
// text; the settings table, the battlefield and the game read them through GetGameText.
#pragma once

enum class GameTextId {
    // Message line 1 while the first frames load, and while a mission's definitions load.
    kLoading,
    // Message line 1 while a networked mission waits for every machine to load.
    kNetworkLoading,
    // Message line 1 when the last wave of a mission is over and its objectives are met; names the key N
    // that goes on to the score screen.
    kMissionComplete,
    // The HUD line of a resupply unit shot down by the player.
    kResupplyDelivered,
    // The name of the commander's dialogue channel (missions, briefing, war map).
    kCommanderChannel,
    // The HUD line of a unit destroyed by a player of a networked game: the player's name, then the unit
    // type's name.
    kKillLine,
    // The default player name of the front end, also the name of the one category of "Player.ini".
    kDefaultPlayerName,
    // A data-error line of a unit definition: what is wrong, the definition's name, its ini file.
    kDefinitionDataError,
    // The log line of a newspaper page being shown, with the page set's index.
    kNewspaperShown,
    // Message line 1 while the war map loads.
    kWarMapLoading,
    // Message line 1 as the war map's introduction starts.
    kCampaignTitle,
    // The data error of an infantry definition whose type is neither rifleman nor mortar man: the
    // definition's name, then its file.
    kInvalidSoldierType,
    // The label above a HUD player panel's score.
    kScoreLabel,
    // The HUD line that confirms a typed phrase.
    kPhraseAccepted,
    // The help screen: the actions, one a line, and their keys, one a line in the same order.
    kHelpActions,
    kHelpKeys,
    // The profile deletion screen: the question, and the line naming the profile in quotes (%s).
    kDeleteQuestion,
    kDeleteName,
    // The score screen's health bonus row: its label, and the UI.ini picture its icon shows.
    kBonusLabel,
    kBonusImage,
    // The network screens: ConnectionType's help line over no button, over TCP/IP and over IPX.
    kConnectionHelp,
    kConnectionTcpipHelp,
    kConnectionIpxHelp,
    // The NetUsername setting's default.
    kDefaultNetUsername,
    // Tcpip's help line.
    kTcpipHelp,
    // Ipx: log lines (a %s is the host or player name, the second %s the failure text) and error captions.
    kIpxSearchLog,
    kIpxSearchFailedLog,
    kIpxSearchFailedCaption,
    kIpxStopSearchLog,
    kIpxJoinLog,
    kIpxJoinFailedLog,
    kIpxJoinFailedCaption,
    kIpxHostLog,
    kIpxHostFailedLog,
    kIpxHostFailedCaption,
    kIpxHostedLog,
    // Tcpip's error captions: creating a game, joining one.
    kTcpipHostFailedCaption,
    kTcpipJoinFailedCaption,
    // The lobby: the three difficulty names, the host address line (%s the address), the texts of a removal
    // (by the host, for different data) and the error captions of a removal and of the session's end.
    kDifficultyEasy,
    kDifficultyNormal,
    kDifficultyHard,
    kHostAddressFormat,
    kKickText,
    kChecksumKickText,
    kKickCaption,
    kSessionEndedCaption,
    // The message line of a player who left a networked game.
    kPlayerLeft,
    // The fatal text of a "-Join" whose connection failed: the address, then the failure text.
    kJoinFailed,
    // The display names of the ten sky presets, in preset order (kSkyPreset0 + preset).
    kSkyPreset0,
    kSkyPreset1,
    kSkyPreset2,
    kSkyPreset3,
    kSkyPreset4,
    kSkyPreset5,
    kSkyPreset6,
    kSkyPreset7,
    kSkyPreset8,
    kSkyPreset9,
    kCount
};

// The text of an entry; "" for a value outside the table. The texts are constants of the program.
const char* GetGameText(GameTextId id);
