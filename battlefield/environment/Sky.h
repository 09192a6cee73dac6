// Sky: the sky dome around the camera and the light of the scene. A preset (one of ten times of day and
// weathers) chooses the sky model "Sky%02d.zk3", the fog colour, ambient colour and fog range that every
// frame applies (g_fogColor, g_ambientColor, g_fogStart, g_fogEnd; the frame is cleared to the fog
// colour), and the islands' and the sea's textures (through the Ocean). The cloud choice puts the texture
// "Clouds%d.tga" on the preset's cloud layer "cloud%02d", or hides the layer with 0. Presets 8 and 9 are
// night skies.
//
// A child of the game object, made and loaded with preset 0 and cloud choice 1 by Game::Init and reloaded
// at every mission start; its model instance is its own child.
#pragma once

#include "engine/core/SceneNode.h"
#include "platform/math/MathTypes.h"

class Model;
class ModelInstance;

struct SkyPreset {
    platform::Argb fogColor;
    platform::Argb ambientColor;
    float fogStart;
    float fogEnd;
    bool daytime;
};

class Sky : public SceneNode {
public:
    static constexpr int kPresetCount = 10;
    // Degrees per second the cloud layer turns about the vertical.
    static constexpr float kCloudDegreesPerSecond = 0.5f;

    // Nothing loaded yet: preset 0, cloud choice 0, no model. Sets g_sky.
    Sky();
    // Deletes the instance, then releases the model. Clears g_sky.
    ~Sky() override;

    // Loads a preset and a cloud choice; always true. With the setting LoadSky 0 nothing happens (no dome,
    // the scene values stay). A preset outside 0 to 9 is logged and clamped into it; a negative cloud
    // choice counts as 0, and a choice whose "Clouds%d.tga" cannot be read leaves the layer's texture.
    bool Load(int preset, int clouds);
    // Keeps the dome centred on the current camera's eye and turns the cloud layer, then updates the
    // children.
    void Update(float dt) override;
    // On sets the loaded preset's scene values again (the war map sets its own while shown); then the dome
    // is shown or hidden. The sky's own active flag is not changed, so its update keeps running.
    void SetActive(bool on) override;

    bool IsDaytime() const;
    static int Count() { return kPresetCount; }
    // The preset's display name; a preset outside 0 to 9 is logged and clamped into it.
    static const char* Name(int preset);
    // The preset's row; the preset is clamped into 0 to 9 without a log line.
    static const SkyPreset& GetPreset(int preset);

    int GetPresetIndex() const { return m_presetIndex; }
    int GetClouds() const { return m_clouds; }
    Model* GetModel() const { return m_model; }
    // The dome's instance; null before a preset is loaded and once the sky's children were deleted.
    ModelInstance* GetInstance() const;
    int GetCloudDummyNode() const { return m_cloudDummyNode; }

private:
    void ApplySceneValues() const;
    void DeleteInstance();

    int m_presetIndex = 0;
    int m_clouds = 0;
    Model* m_model = nullptr;
    ModelInstance* m_instance = nullptr;
    int m_cloudDummyNode = -1;
};

// The sky: set when the Sky is made, cleared when it is deleted.
extern Sky* g_sky;
