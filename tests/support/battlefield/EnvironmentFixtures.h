// Shared helpers of the environment tests: a temporary working folder with its own settings store
// with the log captured and fatal errors thrown, a recording device with its render-state cache, and an
// engine that holds a texture manager, a model cache and a camera without the rest of Engine::Init.
// Models are written with the zk3 writer's text form, textures as small solid TGA files.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/FatalError.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/SettingsTable.h"
#include "engine/core/Shell.h"
#include "engine/model/Model.h"
#include "engine/model/ModelCache.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/TextureManager.h"
#include "platform/headless/RecordingGraphicsSystem.h"
#include "tests/support/engine/LogCapture.h"
#include "tests/support/engine/ScopedRecordingDevice.h"
#include "tests/support/files/WorkFolder.h"
#include "tests/support/writers/ModelFixtures.h"
#include "tests/support/writers/TgaBytes.h"
#include "tools/zk3/Zk3Writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace envtest {

// A small level: island nodes 1 and 3 (no island 2), the sea ("Water01", a 4,000-wide quad), one wave and
// one foam strip, a plain node named like a wave, and the collision meshes: "*island" the plane
// z = 0.3 x + 20 over the box -1000 .. 1000 (under the sea for x below -66.7), "*water" at z = 0 over
// +/-20,000, "*rock01" a box 150 high at (-500, 500) (its node moved there), "*rock02" a flat square at z = 0
// round (5000, 0) and
// "*wall" (no surface node) across x = 800 for y -1000 .. 0 and z 0 .. 400.
inline const char* const kFixtureIsland = R"(
time 0 0
material 1 texture isle1.tga
material 2 texture isle3.tga
material 3 texture sea.tga
material 4 texture wave.tga
material 5 texture foam.tga
node level
node island_1 parent level mesh 1
box 0 0 30 200 200 60 0xFFFFFFFF
node island_3 parent level mesh 2
box 3000 0 10 100 100 20 0xFFFFFFFF
node Water01 parent level mesh 3
vertex -2000 -2000 0 0 0 1 0xFFFFFFFF 0 0
vertex 2000 -2000 0 0 0 1 0xFFFFFFFF 2 0
vertex 2000 2000 0 0 0 1 0xFFFFFFFF 2 2
vertex -2000 2000 0 0 0 1 0xFFFFFFFF 0 2
face 0 1 2
face 0 2 3
node wave01 parent level mesh 4
vertex 1100 -100 0.5 0 0 1 0xFFFFFFFF 0 0
vertex 1300 -100 0.5 0 0 1 0xFFFFFFFF 1 0
vertex 1300 100 0.5 0 0 1 0xFFFFFFFF 1 1
vertex 1100 100 0.5 0 0 1 0xFFFFFFFF 0 1
face 0 1 2
face 0 2 3
node foam01 parent level mesh 5
vertex 1100 200 0.8 0 0 1 0xFFFFFFFF 0 0
vertex 1300 200 0.8 0 0 1 0xFFFFFFFF 1 0
vertex 1300 400 0.8 0 0 1 0xFFFFFFFF 1 1
vertex 1100 400 0.8 0 0 1 0xFFFFFFFF 0 1
face 0 1 2
face 0 2 3
node wavemarker parent level
node *island parent level mesh 0
vertex -1000 -1000 -280 0 0 1 0xFFFFFFFF 0 0
vertex 1000 -1000 320 0 0 1 0xFFFFFFFF 0 0
vertex 1000 1000 320 0 0 1 0xFFFFFFFF 0 0
vertex -1000 1000 -280 0 0 1 0xFFFFFFFF 0 0
face 0 1 2
face 0 2 3
node *water parent level mesh 0
vertex -20000 -20000 0 0 0 1 0xFFFFFFFF 0 0
vertex 20000 -20000 0 0 0 1 0xFFFFFFFF 0 0
vertex 20000 20000 0 0 0 1 0xFFFFFFFF 0 0
vertex -20000 20000 0 0 0 1 0xFFFFFFFF 0 0
face 0 1 2
face 0 2 3
node *rock01 parent level mesh 0
key 0 -500 500 0 0 0 0 1 1
box 0 0 75 100 100 150 0xFFFFFFFF
node *rock02 parent level mesh 0
vertex 4800 -200 0 0 0 1 0xFFFFFFFF 0 0
vertex 5200 -200 0 0 0 1 0xFFFFFFFF 0 0
vertex 5200 200 0 0 0 1 0xFFFFFFFF 0 0
vertex 4800 200 0 0 0 1 0xFFFFFFFF 0 0
face 0 1 2
face 0 2 3
node *wall parent level mesh 0
vertex 800 -1000 0 1 0 0 0xFFFFFFFF 0 0
vertex 800 0 0 1 0 0 0xFFFFFFFF 0 0
vertex 800 0 400 1 0 0 0xFFFFFFFF 0 0
vertex 800 -1000 400 1 0 0 0xFFFFFFFF 0 0
face 0 1 2
face 0 2 3
)";

// The fixture island's terrain plane.
inline float FixtureTerrain(float x) {
    return 0.3f * x + 20;
}

// Writes a description (the writer's text form) as a zk3 file; fails the test on a bad description.
// The text form's names have no spaces: an underscore in a node name stands for one.
inline void SpacesInNames(zk3::Node& node) {
    std::replace(node.name.begin(), node.name.end(), '_', ' ');
    for (zk3::Node& child : node.children)
        SpacesInNames(child);
}
inline void WriteModel(const std::string& path, const std::string& description) {
    zk3::File file;
    std::string error;
    ASSERT_TRUE(zk3::ParseDescription(description, file, error)) << error;
    SpacesInNames(file.root);
    ASSERT_TRUE(zk3::WriteFile(file, path));
}
// A small solid texture (24-bit, or 32-bit with alpha); folders on the way are made.
inline void WriteTexture(const std::string& path, bool alpha = false) {
    const std::filesystem::path p(path);
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path());
    const std::string bytes = tga_bytes::Solid(4, 4, alpha ? 32 : 24, alpha ? 0x80FFFFFF : 0xFF808080);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
// "Island.zk3" (kFixtureIsland) with its textures and the four water textures the ocean takes.
inline void WriteFixtureIsland() {
    WriteModel("Island.zk3", kFixtureIsland);
    for (const char* name :
         {"isle1.tga", "isle3.tga", "sea.tga", "water1.tga", "water2.tga", "water3.tga", "water4.tga"})
        WriteTexture(name);
    WriteTexture("wave.tga", true);
    WriteTexture("foam.tga", true);
}

// An engine with only the managers the environment uses; the test owns them.
class EnvironmentEngine : public Engine {
public:
    EnvironmentEngine(TextureManager* textures, ModelCache* models) {
        m_textureManager = textures;
        m_modelCache = models;
    }
    ~EnvironmentEngine() override {
        m_textureManager = nullptr;
        m_modelCache = nullptr;
    }
    void SetGameTime(float seconds) { m_gameTime = seconds; }
};

class EnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        recording = std::make_unique<ScopedRecordingDevice>(640, 480, DeviceGlobals::Clock::Real);
        device = recording->get();
        g_textureScaledown = 0;
        g_animatedOcean = true;
        textures = std::make_unique<TextureManager>(device);
        models = std::make_unique<ModelCache>();
        g_weldNormals = false;
        engine = std::make_unique<EnvironmentEngine>(textures.get(), models.get());
        g_engine = engine.get();
        camera.SetEye({0, -5000, 500});
        camera.SetAt({0, 0, 0});
        camera.SetUp({0, 0, 1});
        engine->SetCamera(&camera);
        savedFog = {g_fogColor, g_ambientColor, g_fogStart, g_fogEnd};
    }
    void TearDown() override {
        engine->SetCamera(nullptr);
        g_engine = nullptr;
        engine.reset();
        models.reset();
        textures.reset();
        device = nullptr;
        recording.reset();
        g_weldNormals = true;
        g_loadModelTextures = true;
        g_animatedOcean = true;
        g_fogColor = savedFog.color;
        g_ambientColor = savedFog.ambient;
        g_fogStart = savedFog.start;
        g_fogEnd = savedFog.end;
    }
    static void WriteModel(const std::string& path, const std::string& description) {
        envtest::WriteModel(path, description);
    }
    static void WriteTexture(const std::string& path, bool alpha = false) {
        envtest::WriteTexture(path, alpha);
    }
    static void WriteFixtureIsland() { envtest::WriteFixtureIsland(); }
    static bool Logged(const std::string& line) { return LoggedLine(line); }
    static int CountLogged(const std::string& line) {
        return static_cast<int>(std::count(LogLines().begin(), LogLines().end(), line));
    }

    WorkFolder folder;
    LogCapture logCapture;
    FatalThrow fatalThrow;
    std::unique_ptr<ScopedRecordingDevice> recording;
    platform::headless::RecordingDevice* device = nullptr;
    std::unique_ptr<TextureManager> textures;
    std::unique_ptr<ModelCache> models;
    std::unique_ptr<EnvironmentEngine> engine;
    Camera camera;
    struct {
        platform::Argb color, ambient;
        float start, end;
    } savedFog;
};

} // namespace envtest
