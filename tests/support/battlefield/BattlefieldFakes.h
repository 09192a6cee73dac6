// Recording stand-ins for what the battlefield's units ask of the game layer: the players (PlayerLink) and
// the running mission (MissionLink). Each call is kept in order; the answers are fields a test sets.
#pragma once

#include "battlefield/mission/MissionLink.h"
#include "battlefield/mission/PlayerLink.h"
#include "platform/math/MathTypes.h"

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

// A scoring group of the fakes: only its name matters to the units, which keep the pointer.
struct FakeScoringGroup {
    std::string name;
};

class RecordingPlayerLink : public PlayerLink {
public:
    struct Credit {
        ScoringGroup* group;
        uint32_t killerId;
    };
    struct PlaneDone {
        int slot;
        bool shotDown;
    };

    // The groups FindScoringGroup knows, by name (case-insensitive); none by default.
    std::vector<FakeScoringGroup> groups;
    platform::Vec3 aimPoint{0, 0, 72};
    float airStrikeTimeLeft = 0;
    // The players' seats and the mission's difficulty (0 Recruit, 1 Soldier, 2 Veteran).
    std::vector<platform::Vec3> seats;
    int difficulty = 1;

    std::vector<Credit> credits;
    std::vector<PlaneDone> planesDone;
    int aimPointsPicked = 0;

    ScoringGroup* FindScoringGroup(const char* name) override {
        for (FakeScoringGroup& group : groups)
            if (SameName(group.name, name))
                return reinterpret_cast<ScoringGroup*>(&group);
        return nullptr;
    }
    void CreditKill(ScoringGroup* group, uint32_t killerId) override { credits.push_back({group, killerId}); }
    platform::Vec3 PickEnemyAimPoint() override {
        ++aimPointsPicked;
        return aimPoint;
    }
    void SpecialAttackPlaneDone(int slot, bool shotDown) override { planesDone.push_back({slot, shotDown}); }
    float AirStrikeTimeLeft() override { return airStrikeTimeLeft; }
    int GetSeatCount() const override { return static_cast<int>(seats.size()); }
    platform::Vec3 GetSeatPosition(int seat) const override { return seats[static_cast<size_t>(seat)]; }
    int GetDifficulty() override { return difficulty; }

    // The name of a group FindScoringGroup gave out.
    static const std::string& NameOf(ScoringGroup* group) {
        return reinterpret_cast<FakeScoringGroup*>(group)->name;
    }

private:
    static bool SameName(const std::string& a, const char* b) {
        std::string other = b ? b : "";
        if (a.size() != other.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) !=
                std::tolower(static_cast<unsigned char>(other[i])))
                return false;
        return true;
    }
};

class RecordingMissionLink : public MissionLink {
public:
    struct Killed {
        TypeInfo* definition;
        bool killedByPlayer;
        bool isResupplyUnit;
        int count;
    };

    bool running = true;
    TypeInfo* gunGuys = nullptr;
    TypeInfo* mortarGuys = nullptr;
    TypeInfo* tanks = nullptr;
    std::vector<Killed> killed;
    // How often each cargo type was asked for.
    int gunGuysAsked = 0;
    int mortarGuysAsked = 0;

    bool IsMissionRunning() const override { return running; }
    void OnUnitKilled(TypeInfo* definition, bool killedByPlayer, bool isResupplyUnit, int count) override {
        killed.push_back({definition, killedByPlayer, isResupplyUnit, count});
    }
    TypeInfo* GetGunGuys() override {
        ++gunGuysAsked;
        return gunGuys;
    }
    TypeInfo* GetMortarGuys() override {
        ++mortarGuysAsked;
        return mortarGuys;
    }
    TypeInfo* GetTanks() override { return tanks; }
};
