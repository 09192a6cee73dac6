// Engine: the base class of the game object. It owns the frame clock (real and game time, pause, time
// scale), the current camera and its velocity, and the managers every other part needs, which are its
// first children: textures, text, models, particles and sound.
#pragma once

#include "engine/core/PtrArray.h"
#include "engine/core/SceneNode.h"
#include "engine/render/RenderItem.h"
#include "platform/math/MathTypes.h"

#include <cstdint>

class Camera;
class Texture;
class TextureManager;
class TextManager;
class TextObject;
class ModelCache;
class ParticleManager;
class SoundManager;

// Mouse speed in percent (10..100), read by the Engine constructor from "MouseSpeed"; the options screen
// writes it back. Lives for the whole run.
extern int g_mouseSpeed;

class Engine : public SceneNode {
public:
    // Longest real frame the clocks advance by: a frame after a long load counts as this much.
    static constexpr float kMaxFrameSeconds = 0.2f;

    Engine();
    ~Engine() override;

    void OnKey(int key, bool down) override;

    // Resets the clocks and the camera, creates the managers as children; true when all of it worked.
    virtual bool Init();
    // Deletes every child, last added first.
    virtual void Shutdown();
    // Advances the clocks by the time since the previous frame and updates the whole tree.
    virtual void Frame();
    // Draws the draw list; returns the number of primitives drawn.
    virtual int RenderScene();

    // The draw list. AddRenderItem takes a pooled item (or a new zeroed one), sets its owner and appends it
    // to the list; the owner fills the rest and gives it back with RemoveRenderItem, which zeroes it and
    // pools it. While RenderScene walks the list, additions join it after the walk and removals take effect
    // at once for drawing and after the walk for the list.
    RenderItem* AddRenderItem(SceneNode* owner);
    void RemoveRenderItem(RenderItem* item);
    // The draw order: negative when a comes first. A total order, also over NaN keys and positions.
    static int CompareRenderItems(const RenderItem* a, const RenderItem* b);
    // Sorts items into the draw order, as std::sort with CompareRenderItems would (the same comparisons,
    // made on packed copies of the fields the order reads).
    static void SortDrawList(RenderItem** items, int count);
    const PtrArray<RenderItem>& GetDrawList() const { return m_drawList; }
    // Projected textures that model drawing adds passes for.
    const PtrArray<Projector>& GetProjectors() const { return m_projectors; }
    const PtrArray<Projector>& GetFreeProjectors() const { return m_freeProjectors; }
    // Takes a free projector record (or a new zeroed one) and appends it to the projector list; the caller
    // fills it in (its texture reference passes to the record) and gives it back with ReleaseProjector.
    Projector* AddProjector();
    // Releases the projector's texture, zeroes it and moves it to the free projector list.
    void ReleaseProjector(Projector* projector);

    // Makes camera current (null for none): the old current camera gets OnActivate(false), the new one
    // OnActivate(true); then the camera velocity is forgotten.
    void SetCamera(Camera* camera);
    Camera* GetCamera() const { return m_camera; }

    // A new text object of the text manager (null before Engine::Init made it).
    TextObject* CreateText(int fontIndex, int capacity);
    // The key's state byte from the input layer (bit 7 set while held); 0 without an input layer.
    uint8_t IsKeyDown(int key) const;
    // Non-zero while the mouse button (0-3) is held.
    uint8_t IsMouseButtonDown(int button) const;
    // The input layer's movement of one axis (0 x, 1 y, 2 wheel) for this frame, scaled as ScaleMouseAxis.
    float GetMouseAxis(int axis) const;
    // The mouse movement of one axis for this frame in aiming units: counts x time scale x g_mouseSpeed x
    // 0.02.
    float ScaleMouseAxis(int counts) const;
    // Follows the current camera's eye at the end of a frame: the velocity is the eye's movement per
    // second of game time (the plain movement when no game time passed); the first frame after a camera
    // change only records the eye.
    void TrackCameraEye(const platform::Vec3& eye);
    platform::Vec3 GetCameraVelocity() const { return m_cameraVelocity; }

    // The game object's UI-active flag: set while a dialog has the input (and during mission fades); the
    // cameras and the player's guns ignore input while it is set.
    bool IsUIActive() const { return m_uiActive; }
    void SetUIActive(bool active) { m_uiActive = active; }

    bool IsPaused() const { return m_paused; }
    void SetPaused(bool paused) { m_paused = paused; }
    float GetTimeScale() const { return m_timeScale; }
    void SetTimeScale(float scale) { m_timeScale = scale; }
    float GetGameDt() const { return m_gameDt; }
    float GetRealDt() const { return m_realDt; }
    float GetGameTime() const { return m_gameTime; }
    float GetRealTime() const { return m_realTime; }
    // Starts the next frame's interval now, so that time spent loading is not counted as a frame.
    void ResetFrameClock();

    TextureManager* GetTextureManager() const { return m_textureManager; }
    // The texture manager's LoadTexture; null when there is no texture manager.
    Texture* LoadTexture(const char* name, bool noScaledown);
    TextManager* GetTextManager() const { return m_textManager; }
    ModelCache* GetModelCache() const { return m_modelCache; }
    ParticleManager* GetParticleManager() const { return m_particleManager; }
    SoundManager* GetSoundManager() const { return m_soundManager; }

protected:
    bool m_paused = false;
    bool m_uiActive = false;
    float m_timeScale = 1.0f;
    uint32_t m_lastTime = 0;
    float m_gameDt = 0;
    float m_realDt = 0;
    float m_gameTime = 0;
    float m_realTime = 0;
    Camera* m_camera = nullptr;
    platform::Vec3 m_previousEye;
    bool m_previousEyeValid = false;
    platform::Vec3 m_cameraVelocity;
    ParticleManager* m_particleManager = nullptr;
    SoundManager* m_soundManager = nullptr;
    TextureManager* m_textureManager = nullptr;
    ModelCache* m_modelCache = nullptr;
    TextManager* m_textManager = nullptr;

private:
    void FreeRenderItem(RenderItem* item);
    // The draw list's order carries no meaning (it is shuffled and sorted every frame): an item joins at
    // the end and leaves by taking the last item into its place.
    void AppendToDrawList(RenderItem* item);
    void TakeOutOfDrawList(RenderItem* item);
    PtrArray<RenderItem> m_drawList{true};
    PtrArray<RenderItem> m_freeItems{true};
    PtrArray<RenderItem> m_pendingItems{true};
    PtrArray<RenderItem> m_pendingRemovals{false};
    bool m_walkingDrawList = false;
    uint32_t m_nextItemSerial = 0;
    PtrArray<Projector> m_projectors{true};
    PtrArray<Projector> m_freeProjectors{true};
};

// The game object seen as its engine part: the same object as g_game. Set by the shell when it creates the
// game object, cleared when it deletes it.
extern Engine* g_engine;
