// Draws the sample data set's trooper sprite sheets: toy soldiers in clear colours, one 64 x 64 cell per
// frame, one strip per row (frames left to right), the feet on the cell's bottom centre. A rifleman
// ("TroopA.tga"), a mortar crew ("TroopB.tga") and the veterans with both ("TroopC0.tga" for the walks and
// the rifleman's strips, "TroopC1.tga" for the mortar's). The trooper files in content/ give the same
// strips in the same order.
#include "tools/common/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979;
constexpr int kCell = 64;
constexpr int kColumns = 8;

using tools::Canvas;
using tools::Colour;

// A point of a figure in cell units: x to the right, y up from the feet.
struct Point {
    double x, y;
};

// One cell being drawn: the figure is turned about its feet by the fall angle, then clipped to the cell.
struct Cell {
    Canvas& canvas;
    int left, top;
    double fall;

    Point Place(Point p) const {
        double c = std::cos(fall), s = std::sin(fall);
        return {p.x * c - p.y * s, p.x * s + p.y * c};
    }
    void Pixel(int x, int y, Colour colour) {
        if (x >= 0 && x < kCell && y >= 0 && y < kCell)
            canvas.Set(left + x, top + y, colour);
    }
    // A thick segment with round ends between two figure points.
    void Limb(Point a, Point b, double radius, Colour colour) {
        Point pa = Place(a), pb = Place(b);
        double dx = pb.x - pa.x, dy = pb.y - pa.y, length2 = dx * dx + dy * dy;
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x) {
                double px = x + 0.5 - kCell / 2.0, py = kCell - (y + 0.5);
                double t =
                    length2 > 0 ? std::clamp(((px - pa.x) * dx + (py - pa.y) * dy) / length2, 0.0, 1.0) : 0;
                double ex = pa.x + t * dx - px, ey = pa.y + t * dy - py;
                if (ex * ex + ey * ey <= radius * radius)
                    Pixel(x, y, colour);
            }
    }
    void Dot(Point centre, double radius, Colour colour) { Limb(centre, centre, radius, colour); }
};

// What a frame shows.
struct Pose {
    // +1 facing right, -1 facing left.
    double facing = 1;
    // Leg swing, radians either way.
    double stride = 0;
    // Arms: 0 hanging, 1 rifle at the shoulder (aimed), 2 arm raised to throw.
    int arms = 0;
    double throwAngle = 0;
    // Knees bent, in cell units the hips sink.
    double crouch = 0;
    // The body turned about the feet, radians (deaths).
    double fall = 0;
    // A flash at the muzzle.
    bool flash = false;
    // The mortar tube: 0 none, 1 carried on the back, 2 set up before him.
    int mortar = 0;
    // The shell held over the tube (reloading), 0 to 1 of the way down.
    double shell = -1;
};

struct Look {
    Colour uniform, trousers, helmet, skin, gear;
};

const Colour kBlack{30, 30, 30, 255};
const Colour kFlash{255, 230, 90, 255};
const Colour kMetal{70, 70, 80, 255};

void DrawFigure(Canvas& canvas, int column, int row, const Look& look, const Pose& pose) {
    Cell cell{canvas, column * kCell, row * kCell, pose.fall};
    const double f = pose.facing;
    const double hip = 22 - pose.crouch;
    const double shoulder = hip + 16;
    // Mortar tube on the ground in front.
    if (pose.mortar == 2) {
        cell.Limb({f * 10, 2}, {f * 16, 16}, 2.5, kMetal);
        cell.Limb({f * 6, 1}, {f * 14, 1}, 1.2, kMetal);
        if (pose.shell >= 0)
            cell.Dot({f * (16 - pose.shell * 3), 19 - pose.shell * 4}, 2.0, look.gear);
    }
    // Legs.
    Point hipPoint{0, hip};
    cell.Limb(hipPoint, {std::sin(pose.stride) * 10 - pose.crouch * 0.3 * f, 2}, 3.0, look.trousers);
    cell.Limb(hipPoint, {-std::sin(pose.stride) * 10 + pose.crouch * 0.3 * f, 2}, 3.0, look.trousers);
    cell.Dot({std::sin(pose.stride) * 10 + f * 1.5, 1.5}, 2.2, kBlack);
    cell.Dot({-std::sin(pose.stride) * 10 + f * 1.5, 1.5}, 2.2, kBlack);
    // Mortar tube on the back.
    if (pose.mortar == 1)
        cell.Limb({-f * 5, hip + 2}, {-f * 2, shoulder + 6}, 2.5, kMetal);
    // Body and head.
    cell.Limb(hipPoint, {0, shoulder}, 5.0, look.uniform);
    cell.Limb({-3, hip + 2}, {3, hip + 2}, 2.0, look.gear);
    cell.Dot({f * 0.5, shoulder + 6}, 4.2, look.skin);
    cell.Limb({-f * 4.5, shoulder + 8}, {f * 5.5, shoulder + 8}, 2.5, look.helmet);
    cell.Dot({0, shoulder + 8.5}, 3.8, look.helmet);
    // Arms and rifle.
    Point shoulderPoint{0, shoulder - 1};
    if (pose.arms == 1) {
        Point hand{f * 9, shoulder - 1};
        cell.Limb(shoulderPoint, hand, 2.2, look.uniform);
        cell.Limb({-f * 2, shoulder - 2}, {f * 20, shoulder}, 1.5, look.gear);
        if (pose.flash)
            cell.Dot({f * 23, shoulder}, 3.5, kFlash);
    } else if (pose.arms == 2) {
        Point hand{f * 10 * std::cos(pose.throwAngle), shoulder + 10 * std::sin(pose.throwAngle)};
        cell.Limb(shoulderPoint, hand, 2.2, look.uniform);
        cell.Dot(hand, 2.4, kMetal);
    } else {
        Point hand{f * (4 + std::sin(-pose.stride) * 3), shoulder - 13};
        cell.Limb(shoulderPoint, hand, 2.2, look.uniform);
        if (pose.mortar == 0)
            cell.Limb({hand.x - f * 3, hand.y - 6}, {hand.x + f * 4, hand.y + 12}, 1.5, look.gear);
    }
}

// A strip: its frames' poses.
using Strip = std::vector<Pose>;

Strip Walk(double facing, int frames, double stride, int mortar) {
    Strip strip;
    for (int k = 0; k < frames; ++k) {
        Pose p;
        p.facing = facing;
        p.stride = stride * std::sin(2 * kPi * k / frames);
        p.mortar = mortar;
        strip.push_back(p);
    }
    return strip;
}

Strip Aim(bool down) {
    Strip strip;
    for (int k = 0; k < 4; ++k) {
        Pose p;
        p.facing = -1;
        p.arms = (down ? 3 - k : k) >= 2 ? 1 : 0;
        p.crouch = (down ? 3 - k : k) * 1.5;
        strip.push_back(p);
    }
    return strip;
}

Strip Fire() {
    Strip strip;
    for (int k = 0; k < 4; ++k) {
        Pose p;
        p.facing = -1;
        p.arms = 1;
        p.crouch = 4.5;
        p.flash = k == 1;
        p.fall = k == 2 ? 0.05 : 0;
        strip.push_back(p);
    }
    return strip;
}

Strip Throw() {
    Strip strip;
    for (int k = 0; k < 8; ++k) {
        Pose p;
        p.facing = -1;
        p.arms = 2;
        p.throwAngle = kPi * (0.9 - k * 0.11);
        strip.push_back(p);
    }
    return strip;
}

// A death: the body tips over to one side and lies still; blown bodies spin further first.
Strip Die(double side, double facing, int mortar, bool blown) {
    Strip strip;
    for (int k = 0; k < 8; ++k) {
        Pose p;
        p.facing = facing;
        double t = std::min(1.0, k / 5.0);
        p.fall = side * (blown ? t * kPi * 0.5 + std::sin(t * kPi) * 0.6 : t * kPi * 0.5);
        p.crouch = t * 4;
        p.stride = blown ? 0.5 * std::sin(t * kPi) : 0.15 * t;
        p.mortar = mortar;
        strip.push_back(p);
    }
    return strip;
}

Strip SetUp() {
    Strip strip;
    for (int k = 0; k < 6; ++k) {
        Pose p;
        p.facing = -1;
        p.crouch = k * 1.5;
        p.mortar = k < 3 ? 1 : 2;
        strip.push_back(p);
    }
    return strip;
}

Strip ReloadFire() {
    Strip strip;
    for (int k = 0; k < 8; ++k) {
        Pose p;
        p.facing = -1;
        p.crouch = 7.5;
        p.mortar = 2;
        p.arms = 2;
        p.throwAngle = kPi * (0.25 - 0.05 * std::min(k, 3));
        p.shell = k < 3 ? k / 3.0 : -1;
        p.flash = false;
        strip.push_back(p);
    }
    return strip;
}

Strip IdleSetUp() {
    Strip strip;
    for (int k = 0; k < 4; ++k) {
        Pose p;
        p.facing = -1;
        p.crouch = 7.5 + (k % 2);
        p.mortar = 2;
        strip.push_back(p);
    }
    return strip;
}

std::vector<Strip> RiflemanStrips(bool withWalks) {
    std::vector<Strip> strips;
    if (withWalks) {
        strips.push_back(Walk(-1, 8, 0.45, 0));
        strips.push_back(Walk(-1, 6, 0.7, 0));
        strips.push_back(Walk(1, 8, 0.45, 0));
        strips.push_back(Walk(1, 6, 0.7, 0));
    }
    strips.push_back(Aim(false));
    strips.push_back(Fire());
    strips.push_back(Aim(true));
    strips.push_back(Throw());
    strips.push_back(Die(1, -1, 0, false));
    strips.push_back(Die(-1, -1, 0, false));
    strips.push_back(Die(1, 1, 0, false));
    strips.push_back(Die(-1, -1, 0, true));
    return strips;
}

std::vector<Strip> MortarStrips(bool withWalks) {
    std::vector<Strip> strips;
    if (withWalks) {
        strips.push_back(Walk(-1, 8, 0.4, 1));
        strips.push_back(Walk(-1, 6, 0.6, 1));
        strips.push_back(Walk(1, 8, 0.4, 1));
        strips.push_back(Walk(1, 6, 0.6, 1));
    }
    strips.push_back(SetUp());
    strips.push_back(ReloadFire());
    strips.push_back(IdleSetUp());
    strips.push_back(Die(1, -1, 2, false));
    strips.push_back(Die(-1, -1, 2, true));
    strips.push_back(Die(-1, -1, 1, false));
    strips.push_back(Die(1, -1, 1, true));
    return strips;
}

// One sheet: a row per strip, 8 columns; the height the next power of two.
bool WriteSheet(const std::filesystem::path& path, const std::vector<Strip>& strips, const Look& look) {
    int height = kCell;
    while (height < static_cast<int>(strips.size()) * kCell)
        height *= 2;
    Canvas canvas(kColumns * kCell, height);
    for (size_t row = 0; row < strips.size(); ++row)
        for (size_t column = 0; column < strips[row].size() && column < kColumns; ++column)
            DrawFigure(canvas, static_cast<int>(column), static_cast<int>(row), look, strips[row][column]);
    std::filesystem::create_directories(path.parent_path());
    return tools::WriteTga(path.string(), canvas);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_troops <game folder>\n");
        return 2;
    }
    const std::filesystem::path models = std::filesystem::path(argv[1]) / "Models";
    const Look rifleman{
        {70, 150, 60, 255}, {60, 110, 50, 255}, {50, 120, 40, 255}, {250, 200, 160, 255}, {120, 80, 40, 255}};
    const Look mortarMan{{60, 110, 200, 255},
                         {40, 80, 160, 255},
                         {40, 90, 170, 255},
                         {250, 200, 160, 255},
                         {200, 170, 60, 255}};
    const Look veteran{
        {200, 60, 50, 255}, {150, 45, 40, 255}, {90, 90, 90, 255}, {240, 190, 150, 255}, {60, 60, 60, 255}};
    std::vector<Strip> veteranRifle = RiflemanStrips(true);
    std::vector<Strip> veteranMortar = MortarStrips(false);
    bool ok = WriteSheet(models / "TroopA.tga", RiflemanStrips(true), rifleman) &&
              WriteSheet(models / "TroopB.tga", MortarStrips(true), mortarMan) &&
              WriteSheet(models / "TroopC0.tga", veteranRifle, veteran) &&
              WriteSheet(models / "TroopC1.tga", veteranMortar, veteran);
    if (!ok) {
        std::fprintf(stderr, "make_troops: cannot write the sheets into %s\n", models.string().c_str());
        return 1;
    }
    return 0;
}
