// The newspaper front page shown after a won mission that frees a province: it spins in from the centre
// of the screen for two seconds, waits for a key or mouse press, then fades out with the whole screen.
// The game is paused while the page shows, so the node runs on the engine's real frame time. A child of
// the game object, switched off while no page shows; the mission manager waits while it is active.
#pragma once

#include "engine/core/SceneNode.h"

class MissionScreens;
class Sound;
class Sprite;

class NewspaperSplash : public SceneNode {
public:
    static constexpr int kSetCount = 12;
    static constexpr int kQuadCount = 4;
    // The picture-name stems of the page sets, by index (the freed province).
    static const char* const* const kPageSets;
    static constexpr const char* kSoundFile = "Sounds\\NewspaperSplash.wav";

    enum State { kGrowing = 0, kLanded = 1, kDismissing = 2 };

    NewspaperSplash();
    // Deletes a press sound still held.
    ~NewspaperSplash() override;

    // The screens whose black fade follows the page out; none: no fade.
    void SetScreens(MissionScreens* screens) { m_screens = screens; }
    // The first link the game must hand over and has not (its name), null when every one is set.
    const char* MissingLink() const { return m_screens ? nullptr : "screens"; }

    // Shows page set index (0-11): the press sound, the game paused and the input held back from the
    // battlefield, the four quads at the centre growing from nothing. Any other index is logged and shows
    // nothing (the node keeps its state).
    void Show(int index);
    // A press while the page has landed dismisses it; no event reaches the children.
    void OnKey(int key, bool down) override;
    void OnMouseButton(int button, bool down) override;
    // The press sound stops, the quads fade out between 0.25 and 1.25 s and the screen fades to black.
    void Dismiss();
    // Frees the quads, switches the node off and clears the pause.
    void Hide();
    // Deletes the quads; index -1, time 0.
    void FreePages();
    void Update(float dt) override;

    int GetIndex() const { return m_index; }
    int GetState() const { return m_state; }
    float GetTime() const { return m_time; }
    Sprite* GetPage(int quad) const { return quad >= 0 && quad < kQuadCount ? m_pages[quad] : nullptr; }
    Sound* GetSound() const { return m_sound; }

private:
    void DeleteSound();

    int m_index = -1;
    Sprite* m_pages[kQuadCount] = {};
    float m_time = 0;
    int m_state = kGrowing;
    Sound* m_sound = nullptr;
    MissionScreens* m_screens = nullptr;
};
