// The level and the sky models, built as meshes of rings around a centre: islands and rocks as mounds whose
// height follows their distance from the centre, the sky as a dome around the eye.
#include "tools/make_environment/EnvironmentModels.h"

#include "tools/make_environment/SkyLook.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace environment {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDegrees = kPi / 180.0f;

using Vec = std::array<float, 3>;

Vec Sub(const Vec& a, const Vec& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec Cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float Dot(const Vec& a, const Vec& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vec Normalised(const Vec& v) {
    const float length = std::sqrt(Dot(v, v));
    return length > 0 ? Vec{v[0] / length, v[1] / length, v[2] / length} : Vec{0, 0, 1};
}

uint32_t MixColour(uint32_t a, uint32_t b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float ca = static_cast<float>((a >> shift) & 0xFF),
                    cb = static_cast<float>((b >> shift) & 0xFF);
        out |= static_cast<uint32_t>(ca + (cb - ca) * t + 0.5f) << shift;
    }
    return out;
}

uint32_t WithAlpha(uint32_t colour, float alpha) {
    return (colour & 0x00FFFFFF) | static_cast<uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f) << 24;
}

zk3::Node MakeNode(const std::string& name, const Vec& position = {0, 0, 0}) {
    zk3::Node node;
    node.name = name;
    zk3::Key key;
    key.position[0] = position[0];
    key.position[1] = position[1];
    key.position[2] = position[2];
    node.keys.push_back(key);
    return node;
}

zk3::Node MakeMesh(const std::string& name, uint32_t material, const Vec& position = {0, 0, 0}) {
    zk3::Node node = MakeNode(name, position);
    node.type = zk3::kMeshNodeType;
    node.material = material;
    return node;
}

// Turns the node's first key about the x axis (the program's rotation; the file stores its conjugate).
void TurnAboutX(zk3::Node& node, float degrees) {
    float rotation[4];
    zk3::AxisAngle(1, 0, 0, degrees * kDegrees, rotation);
    zk3::FileRotation(rotation, node.keys[0].rotation);
}

uint32_t AddVertex(zk3::Node& node, const Vec& p, uint32_t colour, float u, float v) {
    zk3::Vertex vertex;
    std::copy(p.begin(), p.end(), vertex.position);
    vertex.color = colour;
    vertex.u = u;
    vertex.v = v;
    node.vertices.push_back(vertex);
    return static_cast<uint32_t>(node.vertices.size() - 1);
}

Vec Position(const zk3::Node& node, uint32_t index) {
    const float* p = node.vertices[index].position;
    return {p[0], p[1], p[2]};
}

// A triangle wound counter-clockwise seen from the side it is seen from: the side the direction points to.
void AddFace(zk3::Node& node, uint32_t a, uint32_t b, uint32_t c, const Vec& seenFrom) {
    const Vec n = Cross(Sub(Position(node, b), Position(node, a)), Sub(Position(node, c), Position(node, a)));
    zk3::Face face;
    face.index[0] = a;
    face.index[1] = Dot(n, seenFrom) >= 0 ? b : c;
    face.index[2] = Dot(n, seenFrom) >= 0 ? c : b;
    node.faces.push_back(face);
}

// Each vertex's normal: the sum of its faces' normals (weighted by area), normalised.
void ComputeNormals(zk3::Node& node) {
    std::vector<Vec> sums(node.vertices.size(), Vec{0, 0, 0});
    for (const zk3::Face& f : node.faces) {
        const Vec n = Cross(Sub(Position(node, f.index[1]), Position(node, f.index[0])),
                            Sub(Position(node, f.index[2]), Position(node, f.index[0])));
        for (uint32_t i : f.index)
            for (int k = 0; k < 3; ++k)
                sums[i][k] += n[k];
    }
    for (size_t i = 0; i < sums.size(); ++i) {
        const Vec n = Normalised(sums[i]);
        std::copy(n.begin(), n.end(), node.vertices[i].normal);
    }
}

// A mound: rings of an ellipse (semi-axes a, b at rho = 1, turned by angle about its centre) around a
// centre vertex, with the height and colour of each point.
struct Mound {
    float centreX = 0, centreY = 0;
    float a = 1, b = 1;
    float angle = 0;          // degrees
    std::vector<float> rings; // rho of each ring, ascending, above 0
    int segments = 24;
    std::function<float(float rho, float phi)> height;
    std::function<uint32_t(float rho, float height)> colour;
    float uvScale = 400; // world units per texture repeat
};

// Adds the mound's segments first .. last - 1 (all of them by default) to the node, seen from above.
void AddMound(zk3::Node& node, const Mound& m, int first = 0, int last = -1) {
    if (last < 0)
        last = m.segments;
    const float turn = m.angle * kDegrees;
    auto vertex = [&](float rho, float phi) {
        const float lx = rho * m.a * std::cos(phi), ly = rho * m.b * std::sin(phi);
        const float x = m.centreX + lx * std::cos(turn) - ly * std::sin(turn);
        const float y = m.centreY + lx * std::sin(turn) + ly * std::cos(turn);
        const float h = m.height(rho, phi);
        return AddVertex(node, {x, y, h}, m.colour ? m.colour(rho, h) : 0xFFFFFFFF, x / m.uvScale,
                         y / m.uvScale);
    };
    const Vec up{0, 0, 1};
    const uint32_t centre = vertex(0, 0);
    std::vector<std::vector<uint32_t>> rings;
    for (float rho : m.rings) {
        std::vector<uint32_t> ring;
        for (int s = first; s <= last; ++s)
            ring.push_back(vertex(rho, 2 * kPi * static_cast<float>(s) / static_cast<float>(m.segments)));
        rings.push_back(ring);
    }
    const int count = last - first;
    for (int s = 0; s < count; ++s)
        AddFace(node, centre, rings[0][s], rings[0][s + 1], up);
    for (size_t r = 0; r + 1 < rings.size(); ++r)
        for (int s = 0; s < count; ++s) {
            AddFace(node, rings[r][s], rings[r + 1][s], rings[r + 1][s + 1], up);
            AddFace(node, rings[r][s], rings[r + 1][s + 1], rings[r][s + 1], up);
        }
}

// A flat strip of rings between two radii over an arc of the home island's shore, at height z; u runs
// along the arc, v from the inner ring (0) to the outer one (1).
void AddShoreArc(zk3::Node& node, float fromDegrees, float toDegrees, float inner, float outer, float z,
                 float uvLength) {
    const int segments = 12;
    std::vector<uint32_t> in, out;
    for (int s = 0; s <= segments; ++s) {
        const float phi =
            (fromDegrees + (toDegrees - fromDegrees) * static_cast<float>(s) / segments) * kDegrees;
        const float u = phi * inner / uvLength;
        in.push_back(AddVertex(node, {inner * std::cos(phi), inner * std::sin(phi), z}, 0xFFFFFFFF, u, 0));
        out.push_back(AddVertex(node, {outer * std::cos(phi), outer * std::sin(phi), z}, 0xFFFFFFFF, u, 1));
    }
    for (int s = 0; s < segments; ++s) {
        AddFace(node, in[s], out[s], out[s + 1], {0, 0, 1});
        AddFace(node, in[s], out[s + 1], in[s + 1], {0, 0, 1});
    }
}

// A flat square grid of cells x cells over +/- half at height 0, seen from above.
void AddSeaGrid(zk3::Node& node, int cells, float half, float uvScale) {
    std::vector<uint32_t> index;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            const float x = -half + 2 * half * static_cast<float>(i) / cells;
            const float y = -half + 2 * half * static_cast<float>(j) / cells;
            index.push_back(AddVertex(node, {x, y, 0}, 0xFFFFFFFF, x / uvScale, y / uvScale));
        }
    auto at = [&](int i, int j) { return index[static_cast<size_t>(j) * (cells + 1) + i]; };
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            AddFace(node, at(i, j), at(i + 1, j), at(i + 1, j + 1), {0, 0, 1});
            AddFace(node, at(i, j), at(i + 1, j + 1), at(i, j + 1), {0, 0, 1});
        }
}

// Material ids of the level.
enum LevelMaterial : uint32_t {
    kHomeIsland = 1,
    kIsland2,
    kIsland3,
    kIsland4,
    kRock,
    kFort,
    kWater,
    kWave,
    kFoam,
};

zk3::Material TexturedMaterial(uint32_t id, const char* texture) {
    zk3::Material m;
    m.id = id;
    m.texture = texture;
    m.specular[0] = m.specular[1] = m.specular[2] = 0;
    return m;
}

uint32_t HomeIslandColour(float radius, float) {
    if (radius < 690)
        return 0xFF7C8C58; // plateau
    if (radius < 1000)
        return MixColour(0xFF8A7E6A, 0xFF6E904C, (radius - 850) / 150); // the bluff
    if (radius < 1500)
        return MixColour(0xFF6E904C, 0xFFDCCB96, (radius - 1250) / 250);
    if (radius <= 2000)
        return 0xFFDCCB96; // beach
    return MixColour(0xFFB8A878, 0xFF8A8060, (radius - 2000) / 1000);
}

Mound HomeIsland() {
    Mound m;
    m.rings = {350, 700, 850, 1000, 1250, 1500, 1750, 1900, 2000, 2250, 2600, 3000};
    m.segments = 32;
    m.height = [](float rho, float) { return HomeIslandHeight(rho); };
    m.colour = HomeIslandColour;
    return m;
}

// An island of rock and grass: peak height at the centre, the shore at rho 1, the sea floor 40 below
// at rho 1.3; its ridges give it an uneven outline of heights.
Mound RockIsland(float x, float y, float a, float b, float angle, float peak, float steepness, int seed) {
    Mound m;
    m.centreX = x, m.centreY = y, m.a = a, m.b = b, m.angle = angle;
    m.rings = {0.15f, 0.3f, 0.45f, 0.6f, 0.72f, 0.84f, 0.93f, 1.0f, 1.12f, 1.3f};
    m.segments = 24;
    const float s = static_cast<float>(seed);
    m.height = [peak, steepness, s](float rho, float phi) {
        if (rho > 1)
            return -40.0f * (rho - 1) / 0.3f;
        const float ridges = 1 + 0.14f * std::sin(3 * phi + s) + 0.08f * std::sin(7 * phi + 2 * s);
        return peak * std::pow(1 - rho, steepness) * ridges;
    };
    m.colour = [peak](float rho, float h) {
        if (rho > 1)
            return 0xFF8A8060u;
        if (rho > 0.9f)
            return 0xFFD8C898u;
        return MixColour(0xFF6E8A4C, 0xFF8C8478, h / (0.45f * peak));
    };
    m.uvScale = 300;
    return m;
}

// The places of the islands and rocks: inside the paths' obstacle boxes 1 and 2, over spheres 3 and 4
// (with the peak under the no-waypoint sphere) and at spheres 1, 2, 5 and 6.
Mound Island2() {
    return RockIsland(-7986.214f, -467.003f, 850, 1700, 0, 250, 1.2f, 1);
}
Mound Island3() {
    return RockIsland(16587.982f, 3606.819f, 820, 1550, 0, 180, 1.2f, 2);
}
Mound Island4() {
    // Along the line from sphere 3 to sphere 4, centred on the no-waypoint sphere's foot.
    const float angle = std::atan2(6257.937f - 3725.014f, 10368.262f - 8915.67f) / kDegrees;
    return RockIsland(9662.152f, 4625.886f, 2500, 1150, angle, 1500, 1.6f, 3);
}
Mound Rock(float x, float y, float radius, float height, int seed) {
    Mound m =
        RockIsland(x, y, radius * 0.85f, radius * 0.75f, static_cast<float>(seed) * 40, height, 0.9f, seed);
    m.uvScale = 150;
    return m;
}
std::vector<Mound> Rocks() {
    return {Rock(-7154.82f, -46.342f, 141.055f, 45, 5), Rock(-6904.112f, 181.119f, 187.107f, 60, 6),
            Rock(9129.945f, 6494.343f, 232.078f, 70, 7), Rock(10931.133f, 7530.025f, 306.235f, 90, 8)};
}

void AddFort(zk3::Node& root) {
    // Bunkers round the plateau's edge and a command block at the centre, on the 60-high plateau.
    int number = 1;
    for (int k = 0; k < 6; ++k) {
        const float phi = (30.0f + 60.0f * static_cast<float>(k)) * kDegrees;
        char name[16];
        std::snprintf(name, sizeof name, "fort%02d", number++);
        zk3::Node bunker = MakeMesh(name, kFort);
        const float centre[3] = {520 * std::cos(phi), 520 * std::sin(phi), 71};
        const float size[3] = {90, 60, 22};
        zk3::AddBox(bunker, centre, size, 0xFFFFFFFF);
        bunker.material = kFort;
        root.children.push_back(bunker);
    }
    char name[16];
    std::snprintf(name, sizeof name, "fort%02d", number);
    zk3::Node block = MakeMesh(name, kFort);
    const float centre[3] = {0, -60, 75};
    const float size[3] = {120, 70, 30};
    zk3::AddBox(block, centre, size, 0xFFFFFFFF);
    block.material = kFort;
    root.children.push_back(block);
}

// The sky's dome: the colour of an elevation (degrees), from the fog colour at and below the horizon to
// the zenith colour.
uint32_t DomeColour(const SkyLook& look, float elevation) {
    const float t = elevation <= 0 ? 0 : std::pow(std::sin(elevation * kDegrees), 0.55f);
    return MixColour(look.fogColor, look.zenithColor, t);
}

} // namespace

float HomeIslandHeight(float radius) {
    if (radius <= 700)
        return 60;
    if (radius <= 1000)
        return 60 - 40 * (radius - 700) / 300;
    if (radius <= 1500)
        return 20 - 14 * (radius - 1000) / 500;
    if (radius <= 2000)
        return 6 - 6 * (radius - 1500) / 500;
    if (radius <= 3000)
        return -40 * (radius - 2000) / 1000;
    return -40;
}

zk3::File MakeIsland() {
    zk3::File file;
    file.version = 5;
    file.materials = {TexturedMaterial(kHomeIsland, "Island 1.tga"),
                      TexturedMaterial(kIsland2, "Island 2.tga"),
                      TexturedMaterial(kIsland3, "Island 3.tga"),
                      TexturedMaterial(kIsland4, "Island 4.tga"),
                      TexturedMaterial(kRock, "Rock.tga"),
                      TexturedMaterial(kFort, "Fort.tga"),
                      TexturedMaterial(kWater, "water1.tga"),
                      TexturedMaterial(kWave, "Wave.tga"),
                      TexturedMaterial(kFoam, "Foam.tga")};
    file.hasRoot = true;
    file.root = MakeNode("level");
    zk3::Node& root = file.root;

    auto mesh = [&](const char* name, uint32_t material, const std::vector<Mound>& mounds) {
        zk3::Node node = MakeMesh(name, material);
        for (const Mound& m : mounds)
            AddMound(node, m);
        ComputeNormals(node);
        root.children.push_back(node);
    };
    mesh("island 1", kHomeIsland, {HomeIsland()});
    AddFort(root);
    mesh("island 2", kIsland2, {Island2()});
    mesh("island 3", kIsland3, {Island3()});
    mesh("island 4", kIsland4, {Island4()});
    mesh("rocks", kRock, Rocks());

    zk3::Node water = MakeMesh("water01", kWater);
    AddSeaGrid(water, 24, 40000, 2000);
    ComputeNormals(water);
    root.children.push_back(water);
    for (int k = 0; k < 8; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "wave%02d", k + 1);
        zk3::Node wave = MakeMesh(name, kWave);
        AddShoreArc(wave, 45.0f * static_cast<float>(k), 45.0f * static_cast<float>(k + 1), 1980, 2350, 0.5f,
                    500);
        ComputeNormals(wave);
        root.children.push_back(wave);
    }
    for (int k = 0; k < 4; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "foam%02d", k + 1);
        zk3::Node foam = MakeMesh(name, kFoam);
        AddShoreArc(foam, 90.0f * static_cast<float>(k) + 20, 90.0f * static_cast<float>(k + 1) + 20, 1965,
                    2080, 0.8f, 300);
        ComputeNormals(foam);
        root.children.push_back(foam);
    }

    // Collision meshes: the home terrain (sampled into the height grid), the sea, and the rocks and the
    // other islands (hit as rock). Island 4 is two halves.
    zk3::Node island = MakeMesh("*island", 0);
    AddMound(island, HomeIsland());
    ComputeNormals(island);
    root.children.push_back(island);
    zk3::Node sea = MakeMesh("*water", 0);
    AddSeaGrid(sea, 1, 45000, 1);
    ComputeNormals(sea);
    root.children.push_back(sea);
    std::vector<std::pair<Mound, std::pair<int, int>>> rocks = {
        {Island2(), {0, -1}}, {Island3(), {0, -1}}, {Island4(), {0, 12}}, {Island4(), {12, 24}}};
    for (const Mound& m : Rocks())
        rocks.push_back({m, {0, -1}});
    for (size_t i = 0; i < rocks.size(); ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "*rock%02d", static_cast<int>(i + 1));
        zk3::Node rock = MakeMesh(name, 0);
        AddMound(rock, rocks[i].first, rocks[i].second.first, rocks[i].second.second);
        ComputeNormals(rock);
        root.children.push_back(rock);
    }
    return file;
}

zk3::File MakeSky(int preset) {
    const SkyLook& look = kSkyLooks[preset];
    zk3::File file;
    file.version = 5;
    zk3::Material dome;
    dome.id = 1;
    zk3::Material sun = TexturedMaterial(2, look.moon ? "Moon.tga" : "Sun.tga");
    zk3::Material clouds = TexturedMaterial(3, "Clouds1.tga");
    file.materials = {dome, sun, clouds};
    file.hasRoot = true;
    file.root = MakeNode("sky");

    // The dome, radius 30,000 round the eye, seen from inside; its origin 20,000 above the eye, so that
    // the sky pass (farthest origin first) draws it before the sun and the clouds.
    constexpr float kDomeRadius = 30000, kDomeOrigin = 20000;
    zk3::Node domeNode = MakeMesh("dome", 1, {0, 0, kDomeOrigin});
    const std::vector<float> elevations = {75, 60, 45, 32, 22, 14, 8, 4, 1.5f, 0, -6, -20};
    const int segments = 24;
    auto domePoint = [&](float elevation, float phi) {
        const float e = elevation * kDegrees;
        return Vec{kDomeRadius * std::cos(e) * std::cos(phi), kDomeRadius * std::cos(e) * std::sin(phi),
                   kDomeRadius * std::sin(e) - kDomeOrigin};
    };
    const Vec inside{0, 0, -kDomeOrigin}; // the eye, in the dome's space
    auto seenFromInside = [&](uint32_t a) { return Sub(inside, Position(domeNode, a)); };
    const uint32_t zenith = AddVertex(domeNode, domePoint(90, 0), DomeColour(look, 90), 0, 0);
    std::vector<std::vector<uint32_t>> rings;
    for (float elevation : elevations) {
        std::vector<uint32_t> ring;
        for (int s = 0; s <= segments; ++s)
            ring.push_back(AddVertex(domeNode,
                                     domePoint(elevation, 2 * kPi * static_cast<float>(s) / segments),
                                     DomeColour(look, elevation), 0, 0));
        rings.push_back(ring);
    }
    for (int s = 0; s < segments; ++s)
        AddFace(domeNode, zenith, rings[0][s], rings[0][s + 1], seenFromInside(zenith));
    for (size_t r = 0; r + 1 < rings.size(); ++r)
        for (int s = 0; s < segments; ++s) {
            AddFace(domeNode, rings[r][s], rings[r + 1][s], rings[r + 1][s + 1], seenFromInside(rings[r][s]));
            AddFace(domeNode, rings[r][s], rings[r + 1][s + 1], rings[r][s + 1], seenFromInside(rings[r][s]));
        }
    ComputeNormals(domeNode);
    file.root.children.push_back(domeNode);

    // The sun (or moon): a square facing the eye, 12,000 away in its direction.
    const float e = look.sunElevation * kDegrees, az = look.sunAzimuth * kDegrees;
    const Vec direction{std::cos(e) * std::sin(az), std::cos(e) * std::cos(az), std::sin(e)};
    const float distance = 12000, size = look.moon ? 520.0f : 900.0f;
    zk3::Node sunNode =
        MakeMesh("sun", 2, {direction[0] * distance, direction[1] * distance, direction[2] * distance});
    const Vec side = Normalised(Cross(direction, {0, 0, 1}));
    const Vec up = Cross(side, direction);
    uint32_t corner[4];
    const float cu[4] = {0, 1, 1, 0}, cv[4] = {1, 1, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const float s = (cu[i] * 2 - 1) * size, t = (1 - cv[i] * 2) * size;
        corner[i] =
            AddVertex(sunNode, {side[0] * s + up[0] * t, side[1] * s + up[1] * t, side[2] * s + up[2] * t},
                      look.sunColor, cu[i], cv[i]);
    }
    const Vec towardEye{-direction[0], -direction[1], -direction[2]};
    AddFace(sunNode, corner[0], corner[1], corner[2], towardEye);
    AddFace(sunNode, corner[0], corner[2], corner[3], towardEye);
    ComputeNormals(sunNode);
    file.root.children.push_back(sunNode);

    // The cloud layer turns with "cloudDummy": the dummy's rest rotation takes its y axis to the world's z
    // (its turns about y are turns about the vertical) and the layer's own undoes it. The layer lies 6,000
    // above the eye, seen from below, fading out towards its rim.
    zk3::Node dummy = MakeNode("cloudDummy");
    TurnAboutX(dummy, 90);
    char cloudName[16];
    std::snprintf(cloudName, sizeof cloudName, "cloud%02d", preset);
    zk3::Node layer = MakeMesh(cloudName, 3, {0, 6000, 0});
    TurnAboutX(layer, -90);
    Mound disc;
    disc.rings = {4000, 9000, 14000, 20000, 26000, 30000};
    disc.segments = 24;
    disc.height = [](float, float) { return 0.0f; };
    disc.colour = [&look](float rho, float) {
        return WithAlpha(look.cloudColor, 1 - std::max(0.0f, rho - 12000) / 18000);
    };
    disc.uvScale = 9000;
    AddMound(layer, disc);
    for (zk3::Face& f : layer.faces)
        std::swap(f.index[1], f.index[2]); // seen from below
    ComputeNormals(layer);
    dummy.children.push_back(layer);
    file.root.children.push_back(dummy);
    return file;
}

} // namespace environment
