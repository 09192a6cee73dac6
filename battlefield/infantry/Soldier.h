// Soldier: one infantryman of a landing party, drawn as a camera-facing sprite whose picture is the current
// frame of a strip of its trooper table, chosen by state and heading and flipped at 15 frames per second.
// A rifleman walks up the beach, stops now and then to aim and fire at the players and throws grenades; a
// mortar man walks in, sets up his mortar and shells the players until he dies. Bullets hit the same quad
// that is drawn. A body falls (shot) or is thrown (explosion), screams and lands with a thud, and stays
// until the mission ends.
//
// Made and owned by the InfantryManager, whose children soldiers are; their index in its list names them
// in network messages.
#pragma once

#include "battlefield/bullets/ImpactKind.h"
#include "battlefield/infantry/SoldierState.h"
#include "engine/math/SmoothRandom.h"
#include "engine/render/Camera.h"
#include "platform/math/MathTypes.h"

class BulletType;
class InfantryInfo;
struct InfantryStrip;
struct NetMessage;
struct RenderItem;
struct StripChoice;
struct StripFrame;

class Soldier : public Camera {
public:
    static constexpr float kFramesPerSecond = 15.0f;
    // Seconds a rifle bullet flies to its aim point.
    static constexpr float kRifleFlightTime = 0.5f;
    // The muzzle flash stands this far nearer the viewer than the muzzle.
    static constexpr float kFlashLift = 18.0f;
    // The body thrown by an explosion: lift, horizontal speed, vertical speed per second of fall, gravity.
    static constexpr float kThrowLift = 20.0f;
    static constexpr float kThrowSpeed = 160.0f;
    static constexpr float kThrowRise = 150.0f;
    static constexpr float kThrowGravity = 300.0f;

    // Idle where it stands (on the ground under position), showing frame 0 of a random idle strip, with its
    // draw item taken from the engine.
    Soldier(InfantryInfo* type, const platform::Vec3& position, int index, int group);
    // Gives the draw item back.
    ~Soldier() override;

    // Leaves the landing craft and starts walking; nothing for a dead soldier. Deploying again restarts the
    // walk.
    void Deploy();
    // Animation, behaviour, walking, the body's fall, the walking strip and the draw item; then the
    // children.
    void Update(float dt) override;
    // The draw item is a sprite the engine's scene rendering draws; the soldier draws nothing itself.
    int Render(RenderItem* item) override;
    // 0x904 (the host applies a reported hit and relays it) and 0x905 (a relayed hit), routed by the
    // manager, which checked the length and the index.
    void HandleNetMessage(NetMessage* message) override;

    // One projectile step against the drawn quad. On a hit: a shot of this machine in a networked game is
    // reported to the host, and the damage is applied here at once; a remote copy applies nothing. Bodies
    // are tested too. kImpactFlesh on a hit, kImpactNone otherwise.
    ImpactKind HitTest(const platform::Vec3& start, const platform::Vec3& end, float damage, bool remote,
                       platform::Vec3* hitPoint);
    // An explosion's sphere against the quad; in a networked game the damage goes through the host only.
    void Splash(const platform::Vec3& centre, float radius, float damage);
    // True when the soldier died in this call; the dead take no damage.
    bool TakeDamage(const platform::Vec3& point, float damage, bool byExplosion,
                    const platform::Vec3& direction);
    // Credits the kill (not on a network client) and reports it to the mission; once per soldier.
    void Kill();

    // The 15-frames-per-second clock: walking and working strips loop, dying strips hold their last frame.
    void AdvanceAnimation(float dt);
    // In a walking state, the walking strip by the angle between heading and the way to the centre and
    // the side it turns to; then the draw item from the current frame.
    void SelectWalkStrip();
    // The muzzle point of offsets on the sprite, for the current camera.
    platform::Vec3 MuzzlePoint(float offsetX, float offsetY) const;

    InfantryInfo* GetType() const { return m_type; }
    int GetIndex() const { return m_index; }
    int GetGroup() const { return m_group; }
    bool IsAlive() const { return m_alive; }
    float GetHealth() const { return m_health; }
    int GetState() const { return m_state; }
    int GetChoice() const { return m_choice; }
    int GetStripIndex() const { return m_strip; }
    int GetFrame() const { return m_frame; }
    float GetAnimTime() const { return m_animTime; }
    bool IsAnimDone() const { return m_animDone; }
    const platform::Vec3& GetPosition() const { return m_position; }
    const platform::Vec3& GetHeading() const { return m_heading; }
    const platform::Vec3& GetAimPoint() const { return m_aimPoint; }
    float GetSpeed() const { return m_speed; }
    float GetSide() const { return m_side; }
    float GetInnerRange() const { return m_innerRange; }
    float GetOuterRange() const { return m_outerRange; }
    bool IsThrown() const { return m_thrown; }
    float GetFallTime() const { return m_fallTime; }
    bool IsReady() const { return m_ready; }
    float GetActivityTimer() const { return m_activityTimer; }
    float GetGrenadeTimer() const { return m_grenadeTimer; }
    float GetSetupTimer() const { return m_setupTimer; }
    float GetIdleTimer() const { return m_idleTimer; }
    const RenderItem* GetDrawItem() const { return m_drawItem; }
    // For tests and the network: place the soldier, or set its ranges and timers.
    void SetPosition(const platform::Vec3& position) { m_position = position; }
    void SetRanges(float inner, float outer) {
        m_innerRange = inner;
        m_outerRange = outer;
    }
    void SetSide(float side) { m_side = side; }
    // The walking direction and the way to the centre SelectWalkStrip chooses by (Update sets both).
    void SetWalkDirections(const platform::Vec3& heading, const platform::Vec3& towardCentre) {
        m_heading = heading;
        m_towardCentre = towardCentre;
    }
    void SetGrenadeTimer(float seconds) { m_grenadeTimer = seconds; }
    void SetSetupTimer(float seconds) { m_setupTimer = seconds; }
    void SetActivityTimer(float seconds) { m_activityTimer = seconds; }

private:
    // The state's list, its entry number choice (taken modulo a shorter list) and the strip it names.
    const StripChoice* Entry(int state, int choice) const;
    // A new state with a random entry of its list and that strip.
    void EnterState(int state);
    // A new state with the given entry number.
    void EnterStateWithChoice(int state, int choice);
    // Back to walking after aiming or a throw.
    void ResumeWalking();
    const InfantryStrip* CurrentStrip() const;
    const StripFrame* CurrentFrame() const;
    int CurrentFrameCount() const;
    void UpdateRifleman(float dt, float distance, bool& walking);
    void UpdateMortarMan(float dt, float distance, bool walking);
    void Walk(float dt, float distance);
    void UpdateBody(float dt);
    void FireRifle();
    void ThrowGrenade();
    void FireMortar();
    // The bullet manager's FireAt for the soldier's side.
    void Launch(BulletType* bullet, const platform::Vec3& from, float flightTime, float spinRate,
                const platform::Vec3& spinAxis);
    void Flash(const platform::Vec3& muzzle);
    void PlaySound(class SoundEffectType* sound, const platform::Vec3& at);
    platform::Vec3 PickAimPoint() const;
    float Ground(float x, float y) const;
    // Sends 0x904 to the host.
    void ReportHit(const platform::Vec3& point, float damage, bool byExplosion,
                   const platform::Vec3& direction);

    InfantryInfo* m_type = nullptr;
    int m_index = 0;
    int m_group = 0;
    bool m_alive = true;
    platform::Vec3 m_aimPoint;
    bool m_thrown = false;
    float m_fallTime = 0;
    platform::Vec3 m_position;
    platform::Vec3 m_heading{0, 1, 0};
    float m_speed = 0;
    int m_state = kSoldierIdle;
    int m_choice = 0;
    int m_strip = -1;
    int m_frame = 0;
    platform::Vec3 m_towardCentre;
    float m_animTime = 0;
    bool m_animDone = false;
    SmoothRandom m_wander;
    float m_side = 0;
    float m_innerRange = 0;
    float m_outerRange = 0;
    float m_health = 0;
    bool m_ready = false;
    float m_activityTimer = 0;
    // Set by its first shot, shell or grenade.
    bool m_hasFired = false;
    bool m_shotFired = false;
    float m_grenadeTimer = 0;
    bool m_grenadeThrown = false;
    float m_setupTimer = 0;
    bool m_shellFired = false;
    float m_idleTimer = 0;
    RenderItem* m_drawItem = nullptr;
};
