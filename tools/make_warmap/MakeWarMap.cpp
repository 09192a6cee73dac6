// Builds the campaign map: a relief of the coast, Z up, on a sea plane. Each region (the twelve provinces
// and the enemy island) is a plinth "<name> 000" keeping its own material and two to six land tiles
// "<name> 001" on that take the region colour; each province has its flags "Allied FlagNN" and "Enemy
// FlagNN" standing on its surface; "IntroCamera" flies over the coast for 35 s; "CameraTrack" runs along
// the coast from 0 to 3.3333333 s, and each province lies where the track looks at that province's view
// time, moved sideways by its offset; "PlayerEmblem" and "Enemy Insignia" are emblems on posts. Every node
// has translation only in its local matrix, except the cameras, which turn to look down on the map.
// Usage: make_warmap <game folder>
#include "game/warmap/CampaignTables.h"
#include "platform/math/VectorMath.h"
#include "tools/common/TgaWriter.h"
#include "tools/zk3/Zk3Writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr float kPi = 3.14159265f;
// The track: it moves north by kTrackSpeed units a second at kTrackHeight, looking down at kTrackPitch.
constexpr float kTrackSpeed = 600.0f;
constexpr float kTrackHeight = 420.0f;
constexpr float kTrackPitch = 50.0f * kPi / 180.0f;
constexpr float kIntroSeconds = 35.0f;
constexpr float kPlinthTop = 4.0f;
constexpr float kPlinthSize = 110.0f;
constexpr float kTileSize = 38.0f;

enum MaterialId : uint32_t { kSeaMaterial = 1, kPlinthMaterial = 2, kLandMaterial = 3, kPlainMaterial = 4 };

struct Vec {
    float x, y, z;
};

zk3::Node MakeNode(const std::string& name, Vec at) {
    zk3::Node node;
    node.name = name;
    zk3::Key key;
    key.position[0] = at.x;
    key.position[1] = at.y;
    key.position[2] = at.z;
    node.keys.push_back(key);
    return node;
}

zk3::Node MakeMesh(const std::string& name, uint32_t material, Vec at) {
    zk3::Node node = MakeNode(name, at);
    node.type = zk3::kMeshNodeType;
    node.material = material;
    return node;
}

void Box(zk3::Node& node, Vec centre, Vec size, uint32_t colour) {
    const float c[3] = {centre.x, centre.y, centre.z}, s[3] = {size.x, size.y, size.z};
    zk3::AddBox(node, c, s, colour);
}

// The key of a camera at eye looking down the pitch towards +y turned by yaw about Z: its -Z looks ahead,
// its +Y is up.
zk3::Key CameraKey(float time, Vec eye, float pitch, float yaw) {
    const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    const platform::Vec3 forward{-sy * cp, cy * cp, -sp};
    const platform::Vec3 up{-sy * sp, cy * sp, cp};
    const platform::Vec3 right{cy, sy, 0};
    platform::Matrix m;
    const platform::Vec3 rows[3] = {right, up, forward * -1.0f};
    for (int r = 0; r < 3; ++r) {
        m.m[r][0] = rows[r].x;
        m.m[r][1] = rows[r].y;
        m.m[r][2] = rows[r].z;
    }
    const platform::Quat q = platform::QuatFromMatrix(m);
    const float program[4] = {q.x, q.y, q.z, q.w};
    zk3::Key key;
    key.time = time;
    key.position[0] = eye.x;
    key.position[1] = eye.y;
    key.position[2] = eye.z;
    zk3::FileRotation(program, key.rotation);
    return key;
}

// Where the track looks at a time, on the sea plane.
Vec TrackLookPoint(float time) {
    return {0, time * kTrackSpeed, 0};
}

Vec ProvinceCentre(int province) {
    const campaign::ProvinceView& view = campaign::kProvinceViews[province];
    Vec at = TrackLookPoint(view.trackTime);
    at.x += view.offset * campaign::kSidewaysUnit;
    return at;
}

constexpr Vec kIronIsle{650, 760, 0};
constexpr Vec kTileOffsets[6] = {{-24, -24, 0}, {24, 24, 0}, {24, -24, 0},
                                 {-24, 24, 0},  {0, 0, 0},   {0, -36, 0}};

// One region: its plinth and tiles, each tile a little relief of its own.
void AddRegion(zk3::Node& root, int region, Vec centre, int tiles) {
    const std::string name = campaign::kRegionNames[region];
    zk3::Node plinth = MakeMesh(name + " 000", kPlinthMaterial, centre);
    const float size = region == campaign::kEnemyIsland ? kPlinthSize * 1.6f : kPlinthSize;
    Box(plinth, {0, 0, kPlinthTop * 0.5f - 3}, {size, size, kPlinthTop + 6}, 0xFF6B5A44);
    root.children.push_back(plinth);
    const float scale = region == campaign::kEnemyIsland ? 1.5f : 1.0f;
    for (int t = 0; t < tiles; ++t) {
        char tileName[64];
        std::snprintf(tileName, sizeof tileName, "%s %03d", name.c_str(), t + 1);
        Vec at{centre.x + kTileOffsets[t].x * scale, centre.y + kTileOffsets[t].y * scale, kPlinthTop};
        zk3::Node tile = MakeMesh(tileName, kLandMaterial, at);
        const float height = 5.0f + static_cast<float>((region * 7 + t * 5) % 11);
        Box(tile, {0, 0, height * 0.5f}, {kTileSize * scale, kTileSize * scale, height}, 0xFFFFFFFF);
        // A hill on top.
        const float top[3] = {0, 0, height}, peak[3] = {0, 0, height + height * 0.8f};
        zk3::AddCylinder(tile, top, peak, kTileSize * 0.35f * scale, 2.0f, 8, 0xFFFFFFFF);
        root.children.push_back(tile);
    }
}

// A flag on its pole, under 110 high, its origin at the foot of the pole.
zk3::Node MakeFlag(const std::string& name, Vec foot, bool allied) {
    zk3::Node flag = MakeMesh(name, kPlainMaterial, foot);
    const float a[3] = {0, 0, 0}, b[3] = {0, 0, 100};
    zk3::AddCylinder(flag, a, b, 1.4f, 1.0f, 6, 0xFF3A3228);
    const uint32_t cloth = allied ? 0xFF2E5FB0 : 0xFFB02020;
    const uint32_t mark = allied ? 0xFFF2F2F2 : 0xFF101010;
    Box(flag, {15, 0, 88}, {28, 1.5f, 18}, cloth);
    Box(flag, {15, 0, 88}, {6, 2.0f, 19}, mark);
    Box(flag, {15, 0, 88}, {29, 2.0f, 4}, mark);
    return flag;
}

zk3::Node MakeEmblem(const std::string& name, Vec foot, uint32_t face, uint32_t rim) {
    zk3::Node emblem = MakeMesh(name, kPlainMaterial, foot);
    const float a[3] = {0, 0, 0}, b[3] = {0, 0, 70};
    zk3::AddCylinder(emblem, a, b, 2.5f, 2.0f, 6, 0xFF3A3228);
    const float d0[3] = {0, -2, 90}, d1[3] = {0, 2, 90};
    zk3::AddCylinder(emblem, d0, d1, 22, 22, 16, rim);
    const float e0[3] = {0, -3, 90}, e1[3] = {0, 3, 90};
    zk3::AddCylinder(emblem, e0, e1, 15, 15, 16, face);
    return emblem;
}

zk3::Node MakeSea() {
    zk3::Node sea = MakeMesh("Sea", kSeaMaterial, {0, 0, 0});
    const float x0 = -1400, x1 = 1800, y0 = -1200, y1 = 3200;
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (const auto& c : corners) {
        zk3::Vertex v;
        v.position[0] = c[0];
        v.position[1] = c[1];
        v.position[2] = 0;
        v.u = (c[0] - x0) / 400.0f;
        v.v = (c[1] - y0) / 400.0f;
        sea.vertices.push_back(v);
    }
    sea.faces.push_back({{0, 1, 2}, 0});
    sea.faces.push_back({{0, 2, 3}, 0});
    return sea;
}

zk3::Node MakeCameraTrack() {
    zk3::Node track;
    track.name = "CameraTrack";
    const float back = kTrackHeight / std::tan(kTrackPitch);
    // Many keys, so that the track moves evenly whatever the curve between keys.
    const int steps = 100;
    for (int i = 0; i <= steps; ++i) {
        const float time = campaign::kTrackEnd * static_cast<float>(i) / steps;
        const Vec look = TrackLookPoint(time);
        track.keys.push_back(CameraKey(time, {look.x, look.y - back, kTrackHeight}, kTrackPitch, 0));
    }
    return track;
}

zk3::Node MakeIntroCamera() {
    zk3::Node camera;
    camera.name = "IntroCamera";
    const int steps = 140;
    for (int i = 0; i <= steps; ++i) {
        const float time = kIntroSeconds * static_cast<float>(i) / steps;
        const float f = time / kIntroSeconds;
        const float ease = f * f * (3 - 2 * f);
        // From far out at sea in the south-east, round over the enemy island, to high above the coast.
        const float yaw = 0.45f - 0.55f * ease;
        const float height = 1300.0f - 250.0f * ease;
        const float pitch = (48.0f + 8.0f * ease) * kPi / 180.0f;
        const float back = height / std::tan(pitch);
        const Vec look{250.0f - 150.0f * ease, -100.0f + 1100.0f * ease, 0};
        const Vec eye{look.x + std::sin(yaw) * back, look.y - std::cos(yaw) * back, height};
        camera.keys.push_back(CameraKey(time, eye, pitch, yaw));
    }
    return camera;
}

zk3::Material MakeMaterial(uint32_t id, const char* texture) {
    zk3::Material m;
    m.id = id;
    if (texture)
        m.texture = texture;
    m.specular[0] = m.specular[1] = m.specular[2] = 0;
    return m;
}

float Noise(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

uint32_t Rgb(float r, float g, float b) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return 0xFF000000u | byte(r) << 16 | byte(g) << 8 | byte(b);
}

std::vector<uint32_t> Texture(int size, int seed, float r, float g, float b, float grain, bool waves) {
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float n =
                (Noise(x / 4, y / 4, seed) - 0.5f) * grain + (Noise(x, y, seed + 1) - 0.5f) * grain * 0.4f;
            if (waves)
                n += 0.06f * std::sin((static_cast<float>(x) + 9.0f * std::sin(y * 0.09f)) * 0.25f);
            pixels[static_cast<size_t>(y) * size + x] = Rgb(r + n, g + n, b + n);
        }
    return pixels;
}

// Block letters of the word on the victory picture, 5 columns by 7 rows, '#' inked.
constexpr int kLetterColumns = 5, kLetterRows = 7;
const char* const kVictoryLetters[7][kLetterRows] = {
    {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}, // V
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}, // I
    {".####", "#....", "#....", "#....", "#....", "#....", ".####"}, // C
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}, // T
    {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}, // O
    {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}, // R
    {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}, // Y
};

// The victory picture: a sunrise over the sea and the word VICTORY in block letters.
std::vector<uint32_t> VictoryPicture() {
    constexpr int size = 512;
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (x - 256.0f) / 256.0f, dy = (y - 330.0f) / 256.0f;
            const float angle = std::atan2(dy, dx);
            const bool ray = static_cast<int>(std::floor((angle + kPi) / (kPi / 12))) % 2 == 0;
            const float r = std::sqrt(dx * dx + dy * dy);
            uint32_t colour;
            if (y > 330)
                colour = ((x + y * 2) / 6 % 5 == 0) ? Rgb(0.16f, 0.26f, 0.42f) : Rgb(0.2f, 0.33f, 0.52f);
            else if (r < 0.28f)
                colour = Rgb(1.0f, 0.86f, 0.45f);
            else
                colour = ray ? Rgb(0.96f, 0.62f, 0.25f) : Rgb(0.86f, 0.42f, 0.2f);
            pixels[static_cast<size_t>(y) * size + x] = colour;
        }
    const int cell = 11, letters = 7, gap = cell;
    const int width = letters * kLetterColumns * cell + (letters - 1) * gap;
    const int left = (size - width) / 2, top = 60;
    for (int i = 0; i < letters; ++i)
        for (int row = 0; row < kLetterRows; ++row)
            for (int column = 0; column < kLetterColumns; ++column) {
                if (kVictoryLetters[i][row][column] != '#')
                    continue;
                const int x0 = left + i * (kLetterColumns * cell + gap) + column * cell;
                const int y0 = top + row * cell;
                for (int y = y0; y < y0 + cell; ++y)
                    for (int x = x0; x < x0 + cell; ++x) {
                        const bool edge = y == y0 + cell - 1 || x == x0 + cell - 1;
                        pixels[static_cast<size_t>(y) * size + x] =
                            edge ? Rgb(0.3f, 0.1f, 0.05f) : Rgb(1, 1, 0.95f);
                    }
            }
    return pixels;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_warmap <game folder>\n");
        return 2;
    }
    const std::filesystem::path game = argv[1];
    std::filesystem::create_directories(game / "Map");

    zk3::File file;
    file.start = 0;
    file.end = kIntroSeconds;
    file.materials = {MakeMaterial(kSeaMaterial, "Sea.tga"), MakeMaterial(kPlinthMaterial, "Plinth.tga"),
                      MakeMaterial(kLandMaterial, "Land.tga"), MakeMaterial(kPlainMaterial, nullptr)};
    file.hasRoot = true;
    file.root = MakeNode("MapWorks", {0, 0, 0});
    file.root.children.push_back(MakeSea());
    for (int province = 0; province < campaign::kProvinceCount; ++province) {
        const Vec centre = ProvinceCentre(province);
        AddRegion(file.root, province, centre, 2 + (province * 3) % 5);
        char name[32];
        const Vec foot{centre.x + 34, centre.y + 34, kPlinthTop};
        std::snprintf(name, sizeof name, "Allied Flag%02d", province + 1);
        file.root.children.push_back(MakeFlag(name, foot, true));
        std::snprintf(name, sizeof name, "Enemy Flag%02d", province + 1);
        file.root.children.push_back(MakeFlag(name, {foot.x - 8, foot.y, foot.z}, false));
    }
    AddRegion(file.root, campaign::kEnemyIsland, kIronIsle, 6);
    file.root.children.push_back(MakeEmblem("PlayerEmblem", {-330, -60, 0}, 0xFF2E5FB0, 0xFFF2F2F2));
    file.root.children.push_back(
        MakeEmblem("Enemy Insignia", {kIronIsle.x + 120, kIronIsle.y - 90, 0}, 0xFF101010, 0xFFB02020));
    file.root.children.push_back(MakeIntroCamera());
    file.root.children.push_back(MakeCameraTrack());

    bool ok = zk3::WriteFile(file, (game / "Map" / "MapWorks.zk3").string());
    ok = ok && tools::WriteTga((game / "Map" / "Sea.tga").string(), 128, 128,
                               Texture(128, 3, 0.34f, 0.5f, 0.62f, 0.08f, true));
    ok = ok && tools::WriteTga((game / "Map" / "Plinth.tga").string(), 64, 64,
                               Texture(64, 5, 0.45f, 0.38f, 0.3f, 0.12f, false));
    ok = ok && tools::WriteTga((game / "Map" / "Land.tga").string(), 128, 128,
                               Texture(128, 7, 0.9f, 0.88f, 0.8f, 0.14f, false));
    ok = ok && tools::WriteTga((game / "WWIIVictory.tga").string(), 512, 512, VictoryPicture());
    if (!ok) {
        std::fprintf(stderr, "make_warmap: cannot write the map into %s\n", game.string().c_str());
        return 1;
    }
    return 0;
}
