// How many vertices a draw reads, one rule for both graphics devices (the recording device of the test
// backend and the OpenGL device): PrimitiveVertexCount of them. A stream or index buffer holding exactly
// that many is enough and one fewer is refused; 0 primitives of any type read nothing and succeed.
#include "platform/Platform.h"
#include "platform/display/Window.h"
#include "platform/graphics/GraphicsDevice.h"
#include "platform/headless/RecordingDevice.h"
#include "platform/headless/RecordingGraphicsSystem.h"
#include "platform/sdl/GlGraphicsSystem.h"
#include "platform/sdl/SdlBackends.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace platform;

namespace {

struct ContractVertex {
    float x, y, z, rhw;
    Argb colour;
    float u, v;
};
const VertexFormat kContractFormat{VertexPosition::XyzRhw, false, true, false, 1, {2, 2, 2}};

struct VertexCountCase {
    PrimitiveType type;
    uint32_t primitives;
    uint64_t vertices;
};

const std::vector<VertexCountCase> kCases = {
    {PrimitiveType::PointList, 5, 5},     {PrimitiveType::LineList, 3, 6},
    {PrimitiveType::LineStrip, 1, 2},     {PrimitiveType::LineStrip, 3, 4},
    {PrimitiveType::TriangleList, 2, 6},  {PrimitiveType::TriangleStrip, 1, 3},
    {PrimitiveType::TriangleStrip, 2, 4}, {PrimitiveType::TriangleFan, 3, 5},
    {PrimitiveType::PointList, 0, 0},     {PrimitiveType::LineList, 0, 0},
    {PrimitiveType::LineStrip, 0, 0},     {PrimitiveType::TriangleList, 0, 0},
    {PrimitiveType::TriangleStrip, 0, 0}, {PrimitiveType::TriangleFan, 0, 0},
};

// One device of each backend, made for the test suite: the OpenGL one needs a window (and a display).
class Backends {
public:
    Backends() {
        PresentParams params;
        params.backBufferWidth = 64;
        params.backBufferHeight = 48;
        params.backBufferFormat = PixelFormat::X8R8G8B8;
        params.depthStencilFormat = PixelFormat::D24S8;
        m_recordingSystem.CreateDevice(0, DeviceType::Hardware, params, m_recording);
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            return;
        sdl::InstallSdlWindow();
        m_window = GetWindow();
        if (!m_window || !m_window->Create("primitive vertex contract", 0, 0, 64, 48))
            return;
        m_glSystem = std::make_unique<sdl::GlGraphicsSystem>();
        m_glSystem->CreateDevice(0, DeviceType::Hardware, params, m_gl);
    }
    ~Backends() {
        m_gl.reset();
        m_glSystem.reset();
        if (m_window)
            InstallWindow(nullptr);
    }
    GraphicsDevice* Device(const std::string& name) const {
        return name == "Recording" ? m_recording.get() : m_gl.get();
    }

private:
    headless::RecordingGraphicsSystem m_recordingSystem;
    std::unique_ptr<GraphicsDevice> m_recording;
    Window* m_window = nullptr;
    std::unique_ptr<sdl::GlGraphicsSystem> m_glSystem;
    std::unique_ptr<GraphicsDevice> m_gl;
};

class PrimitiveVertexContract : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() { backends = new Backends; }
    static void TearDownTestSuite() {
        delete backends;
        backends = nullptr;
    }
    void SetUp() override {
        device = backends->Device(GetParam());
        if (!device)
            GTEST_SKIP() << "no display with OpenGL";
        device->SetVertexFormat(kContractFormat);
    }
    // A stream of that many vertices, set on the device (with none for 0).
    std::unique_ptr<VertexBuffer> Stream(uint64_t vertices) {
        auto buffer = device->CreateVertexBuffer(static_cast<uint32_t>(vertices * sizeof(ContractVertex)), 0,
                                                 kContractFormat, MemoryPool::Managed);
        if (buffer) {
            std::memset(buffer->Lock(0, 0, 0), 0, buffer->SizeBytes());
            buffer->Unlock();
        }
        device->SetStreamSource(buffer.get(), sizeof(ContractVertex));
        return buffer;
    }
    // An index buffer of that many zero indices, set on the device.
    std::unique_ptr<IndexBuffer> Indices(uint64_t count) {
        auto buffer = device->CreateIndexBuffer(static_cast<uint32_t>(count * 2), 0, MemoryPool::Managed);
        if (buffer) {
            std::memset(buffer->Lock(0, 0, 0), 0, buffer->SizeBytes());
            buffer->Unlock();
        }
        device->SetIndices(buffer.get(), 0);
        return buffer;
    }
    static Backends* backends;
    GraphicsDevice* device = nullptr;
};

Backends* PrimitiveVertexContract::backends = nullptr;

TEST_P(PrimitiveVertexContract, ADrawReadsPrimitiveVertexCountVertices) {
    for (const VertexCountCase& c : kCases) {
        std::string label = std::string(PrimitiveTypeName(c.type)) + " x" + std::to_string(c.primitives);
        ASSERT_EQ(PrimitiveVertexCount(c.type, c.primitives), c.vertices) << label;
        // A stream of one vertex more than needed: from vertex 0 and 1 the draw fits, from 2 it does not.
        auto stream = Stream(c.vertices + 1);
        EXPECT_EQ(device->DrawPrimitive(c.type, 0, c.primitives), DeviceResult::Ok) << label;
        EXPECT_EQ(device->DrawPrimitive(c.type, 1, c.primitives), DeviceResult::Ok) << label;
        EXPECT_EQ(device->DrawPrimitive(c.type, 2, c.primitives),
                  c.primitives == 0 ? DeviceResult::Ok : DeviceResult::InvalidCall)
            << label;
        if (auto* recording = dynamic_cast<headless::RecordingDevice*>(device)) {
            recording->ClearCalls();
            recording->DrawPrimitive(c.type, 1, c.primitives);
            ASSERT_EQ(recording->Calls().size(), 1u);
            EXPECT_EQ(recording->Calls()[0].vertices.size(), c.vertices * sizeof(ContractVertex)) << label;
        }
    }
}

TEST_P(PrimitiveVertexContract, AnIndexedDrawReadsPrimitiveVertexCountIndices) {
    auto stream = Stream(1);
    for (const VertexCountCase& c : kCases) {
        std::string label = std::string(PrimitiveTypeName(c.type)) + " x" + std::to_string(c.primitives);
        auto indices = Indices(c.vertices + 1);
        EXPECT_EQ(device->DrawIndexedPrimitive(c.type, 0, 1, 1, c.primitives), DeviceResult::Ok) << label;
        EXPECT_EQ(device->DrawIndexedPrimitive(c.type, 0, 1, 2, c.primitives),
                  c.primitives == 0 ? DeviceResult::Ok : DeviceResult::InvalidCall)
            << label;
        // The vertex range named must lie in the stream too.
        EXPECT_EQ(device->DrawIndexedPrimitive(c.type, 0, 2, 0, c.primitives),
                  c.primitives == 0 ? DeviceResult::Ok : DeviceResult::InvalidCall)
            << label;
        if (auto* recording = dynamic_cast<headless::RecordingDevice*>(device)) {
            recording->ClearCalls();
            recording->DrawIndexedPrimitive(c.type, 0, 1, 1, c.primitives);
            ASSERT_EQ(recording->Calls().size(), 1u);
            EXPECT_EQ(recording->Calls()[0].indices.size(), c.vertices) << label;
        }
    }
}

TEST_P(PrimitiveVertexContract, CountsThatOverflow32BitsAreRefused) {
    auto stream = Stream(4);
    auto indices = Indices(4);
    EXPECT_EQ(device->DrawPrimitive(PrimitiveType::TriangleList, 0, 0x60000000u), DeviceResult::InvalidCall);
    EXPECT_EQ(device->DrawPrimitive(PrimitiveType::PointList, 0xFFFFFFFFu, 2), DeviceResult::InvalidCall);
    EXPECT_EQ(device->DrawIndexedPrimitive(PrimitiveType::PointList, 0, 1, 0xFFFFFFFFu, 2),
              DeviceResult::InvalidCall);
    EXPECT_EQ(device->DrawIndexedPrimitive(PrimitiveType::PointList, 0xFFFFFFFFu, 2, 0, 1),
              DeviceResult::InvalidCall);
}

INSTANTIATE_TEST_SUITE_P(Devices, PrimitiveVertexContract, ::testing::Values("Recording", "OpenGL"),
                         [](const ::testing::TestParamInfo<std::string>& backend) { return backend.param; });

} // namespace
