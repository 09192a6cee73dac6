// MissionLink: what the battlefield may ask of the mission that is being played. The mission manager lives
// in the game layer; it implements this interface and Game::Init hands it to the battlefield's managers.
// A manager that was given none behaves as if no mission were running.
#pragma once

class MissionLink {
public:
    virtual ~MissionLink() = default;

    // True while the mission is in its Running state (waves under way, not loading, fading or scoring).
    virtual bool IsMissionRunning() const = 0;
};
