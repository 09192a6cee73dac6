// The campaign map's model ("Map\MapWorks.zk3") with its regions: each region's land parts take its
// colour (part 000, the plinth, keeps its material), rise and sink, and the provinces raise allied and
// enemy flags. Update runs each region's state (falling to the enemy, flashing, being taken back, freed);
// a freed province tells the screen, which goes on to the next one or to the victory. Owned by the
// WarMapScreen, never in the model cache, ended by Release.
#pragma once

#include "engine/model/Model.h"
#include "game/warmap/CampaignTables.h"
#include "game/warmap/WarMapRegion.h"

#include <vector>

class ModelInstance;
class Sound;
class WarMapScreen;
struct ParticleSystemDef;

class WarMapModel : public Model {
public:
    static constexpr const char* kModelFile = "Map\\MapWorks.zk3";
    static constexpr const char* kExplosionSound = "Sounds\\WarMap Explode.wav";
    static constexpr int kBurstSystemCount = 5;
    static const char* const kBurstSystems[kBurstSystemCount];
    // A lifted part stands this high; a flag pole is this long.
    static constexpr float kLiftHeight = 19.0f;
    static constexpr float kFlagHeight = 110.0f;

    // Reads the map file (IsLoaded tells whether it went through), prepares the explosion sound and finds
    // the regions' parts and flags, the flags' positions and the burst's particle definitions. The screen
    // hears of freed provinces; null: nobody does.
    explicit WarMapModel(WarMapScreen* screen);
    ~WarMapModel() override;

    bool IsLoaded() const { return m_loaded; }
    // The instance whose nodes the regions move; null: none is moved.
    void SetInstance(ModelInstance* instance) { m_instance = instance; }
    ModelInstance* GetInstance() const { return m_instance; }

    // The base material; then a region's land part (part 1 on) takes the region colour as diffuse and
    // ambient.
    void ApplyMaterial(int node, int stage, const NodeState* state) override;
    // Runs every region's state by dt seconds.
    virtual void Update(float dt);

    void StartRegionFall(int region, float delay);
    void LowerAllProvinces();
    void FlashAllProvinces();
    void ColourEnemyIsland();
    void ResetRegion(int region);
    void SetRegionColour(int region, float r, float g, float b);
    // Every part reset and lifted by lift x 19; each flag shown at lift x 19 - 110 + value x 110 when its
    // value is not 0, hidden when it is.
    void SetRegionFlags(int region, float lift, float allied, float enemy);
    // Puts the region in a state with its timing.
    void SetRegionState(int region, RegionState state, float delay, float duration);

    WarMapRegion& GetRegion(int region) { return m_regions[region]; }
    const WarMapRegion& GetRegion(int region) const { return m_regions[region]; }
    static bool IsRegion(int region) { return region >= 0 && region < campaign::kRegionCount; }
    Sound* GetExplosionSound() const { return m_explosion; }
    // The number of bursts started so far.
    int GetBurstCount() const { return m_burstCount; }

    // The pulse of the taken-back provinces at a game time: (sin(pi J) + 1) / 2, J = (sin(t) + 1) / 2.
    static float Pulse(float gameTime);
    // The flash's colour value m at progress p.
    static float FlashValue(float p);

private:
    void FindRegions();
    void Burst(int region);
    void RunRegion(int region, float dt, float pulse);

    WarMapScreen* m_screen;
    ModelInstance* m_instance = nullptr;
    WarMapRegion m_regions[campaign::kRegionCount];
    Sound* m_explosion = nullptr;
    ParticleSystemDef* m_burst[kBurstSystemCount] = {};
    // For each node, the region whose colour it takes, -1 for none.
    std::vector<int> m_nodeRegion;
    bool m_loaded = false;
    int m_burstCount = 0;
};
