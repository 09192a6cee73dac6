// The campaign war map between missions: a camera over the map model, child of the game object and active
// only in war-map mode. A new player sees the introduction (the provinces fall to the enemy while the
// commander speaks); after a mission that frees a province, the map shows it taken back and announces the
// next one; freeing the last one runs into the victory picture, the president's speech and the credits.
#pragma once

#include "engine/render/Camera.h"

#include <vector>

class DialogueChannel;
class MissionScreens;
class ModelInstance;
class Sound;
class Sprite;
class TextObject;
class WarMapModel;

class WarMapScreen : public Camera {
public:
    // Screen states.
    enum State {
        kLoadNotice = 0,
        kLoad = 1,
        kIntro = 3,
        kProvinceView = 4,
        kLeaving = 6,
        kVictory = 7,
        kCredits = 8,
    };
    static constexpr float kFieldOfView = 0.76794487f;
    static constexpr float kTrackEnd = 3.3333333f;
    static constexpr float kSideways = 200.0f;
    static constexpr float kPanSeconds = 0.5f;
    static constexpr const char* kVoiceFile = "Sounds\\Dialogue\\Commander\\In00.wav";
    static constexpr const char* kSpeechFile = "Sounds\\Dialogue\\President\\VM01.wav";
    static constexpr const char* kVictoryPicture = "WWIIVictory.tga";

    static const float kFallDelays[12];

    WarMapScreen();
    // Frees the map and every sound, picture and credit line still held.
    ~WarMapScreen() override;

    // The screens whose fades and HUD the map uses; none: fades are done at once.
    void SetScreens(MissionScreens* screens) { m_screens = screens; }
    // The first link the game must hand over and has not (its name), null when every one is set.
    const char* MissingLink() const { return m_screens ? nullptr : "screens"; }

    // Both start a black fade and go to state 0; ShowProvince also forgets the view (ready flag, track,
    // offset, pan).
    void ResetToIntro();
    void ShowProvince(int province);
    // On: the map's fog and ambient light; off: the music stopped and deleted, the voice stopped, the map
    // freed.
    void SetActive(bool active) override;
    // Builds the model when missing (fatal when it cannot be read), finds the nodes, makes the instance
    // (switched off, a child of this screen) when missing.
    bool LoadWorldMap();
    // Removes and deletes the instance and releases the model.
    void FreeWorldMap();
    // Pans to the province's camera-table entry in 0.5 s.
    void FocusProvince(int province);
    void BeginIntro();
    void BeginProvinceView(int province);
    void BeginVictory();
    void BeginCredits();
    // Minus and equals step through the provinces; every key goes on to the children.
    void OnKey(int key, bool down) override;
    void Update(float dt) override;

    // Called by the model: the freed province's next step; a province's announcement has ended.
    void OnProvinceFreed(int region);
    void SetViewReady() { m_viewReady = true; }

    int GetProvince() const { return m_province; }
    int GetSelected() const { return m_selected; }
    int GetState() const { return m_state; }
    WarMapModel* GetModel() const { return m_model; }
    ModelInstance* GetInstance() const { return m_instance; }
    float GetIntroTime() const { return m_introTime; }
    bool IsViewReady() const { return m_viewReady; }
    float GetTrackTime() const { return m_trackTime; }
    float GetOffset() const { return m_offset; }
    float GetPanTime() const { return m_panTime; }
    Sound* GetMusic() const { return m_music; }
    Sound* GetVoice() const { return m_voice; }
    Sound* GetSpeech() const { return m_speech; }
    Sprite* GetVictoryPicture() const { return m_picture; }
    const std::vector<TextObject*>& GetCreditLines() const { return m_credits; }
    int GetNode(int which) const { return m_nodes[which]; }
    enum NodeKind { kIntroCamera, kCameraTrack, kPlayerEmblem, kEnemyInsignia, kNodeKinds };

private:
    void StartFadeOut(float delay, float duration);
    void StartFadeIn(float delay, float duration);
    bool IsFadeDone() const;
    void SetHudShown(bool shown);
    void ShowMessage(const char* text, float fadeSeconds);
    bool LeaveKeyHeld() const;
    void StopSounds();
    // The camera placed on a node's origin looking along its -Z, up towards its +Y.
    void LookThroughNode(int node, float sideways);
    void DeleteMusic();
    void DeleteCredits();
    void EndOfMap(const char* dialog);
    void UpdateIntro(float dt);
    void UpdateVictory();
    void UpdateCredits(float realDt);
    Sound* MakeStreamed(const char* file, bool looping);

    int m_province = -1;
    int m_selected = 0;
    WarMapModel* m_model = nullptr;
    ModelInstance* m_instance = nullptr;
    Sound* m_music = nullptr;
    Sound* m_voice = nullptr;
    Sound* m_speech = nullptr;
    bool m_voiceStarted = false;
    bool m_musicStarted = false;
    float m_introTime = 0;
    int m_nodes[kNodeKinds] = {-1, -1, -1, -1};
    bool m_viewReady = false;
    float m_trackTime = 0;
    float m_offset = 0;
    float m_panTime = 0;
    float m_panSpeed[2] = {0, 0};
    float m_panTarget[2] = {0, 0};
    DialogueChannel* m_channel = nullptr;
    Sprite* m_picture = nullptr;
    int m_state = kLoadNotice;
    std::vector<TextObject*> m_credits;
    // Pixels the credits are due to move and have not moved yet.
    float m_creditCarry = 0;
    bool m_creditsOver = false;
    bool m_speechStarted = false;
    bool m_speechFadeStarted = false;
    MissionScreens* m_screens = nullptr;
};
