// The test backend's graphics device: keeps every call with its state names and values, tracks the
// current state, and keeps software colour buffers so that clears and read-back can be checked.
#pragma once

#include "platform/graphics/GraphicsDevice.h"
#include "platform/graphics/MemoryTexture.h"

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform::headless {

enum class CallKind {
    SetRenderState,
    SetTextureStageState,
    SetTexture,
    SetTransform,
    SetMaterial,
    SetLight,
    LightEnable,
    SetVertexFormat,
    SetStreamSource,
    SetIndices,
    DrawPrimitive,
    DrawIndexedPrimitive,
    Clear,
    SetDrawExclusion,
    BeginScene,
    EndScene,
    Present,
    Reset,
    CreateVertexBuffer,
    CreateIndexBuffer,
    CreateTexture,
};

struct RecordedCall {
    CallKind kind = CallKind::SetRenderState;
    // The call as text: "SetRenderState ZFunc LessEqual", "SetTextureStageState 0 ColorOp Modulate",
    // "SetTexture 1 none", "DrawIndexedPrimitive TriangleList 0 4 0 2", "Clear 3 0xFF000000 1 0",
    // "SetDrawExclusion 80 60 720 540" (left, top, right, bottom; the args too).
    std::string text;
    int stage = -1; // texture stage or light index
    int state = -1; // RenderState or TextureStageState as a number
    uint32_t value = 0;
    const DeviceTexture* texture = nullptr;
    Matrix matrix;
    Material material;
    Light light;
    VertexFormat format;
    PrimitiveType primitive = PrimitiveType::TriangleList;
    uint32_t args[4] = {0, 0, 0, 0}; // draw arguments in the order of the call
    // Draw calls (while geometry capture is on): the vertices of the drawn range from the current stream
    // (vertexStride bytes each, the first being vertex number firstVertex) and the indices read.
    std::vector<uint8_t> vertices;
    uint32_t vertexStride = 0;
    uint32_t firstVertex = 0;
    std::vector<uint16_t> indices;
};

class RecordingDevice : public GraphicsDevice {
public:
    explicit RecordingDevice(const PresentParams& params, const std::set<PixelFormat>& textureFormats = {});
    ~RecordingDevice() override;

    // GraphicsDevice
    DeviceResult TestCooperativeLevel() override;
    DeviceResult Reset(const PresentParams& params) override;
    const PresentParams& GetPresentParams() const override { return m_params; }
    const DeviceCaps& GetCaps() const override { return m_caps; }
    DeviceResult BeginScene() override;
    DeviceResult EndScene() override;
    DeviceResult Present() override;
    void Clear(uint32_t clearFlags, Argb color, float z, uint32_t stencil) override;
    void SetDrawExclusion(const Rect& excluded) override;
    void SetRenderState(RenderState state, uint32_t value) override;
    void SetRenderStateFloat(RenderState state, float value) override;
    void SetTextureStageState(int stage, TextureStageState state, uint32_t value) override;
    void SetTexture(int stage, DeviceTexture* texture) override;
    void SetTransform(TransformKind kind, const Matrix& matrix) override;
    void SetMaterial(const Material& material) override;
    void SetLight(int index, const Light& light) override;
    void LightEnable(int index, bool enable) override;
    void SetVertexFormat(const VertexFormat& format) override;
    DeviceResult SetStreamSource(VertexBuffer* buffer, uint32_t stride) override;
    DeviceResult SetIndices(IndexBuffer* buffer, uint32_t baseVertex) override;
    DeviceResult DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
    DeviceResult DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                      uint32_t startIndex, uint32_t primitiveCount) override;
    std::unique_ptr<VertexBuffer> CreateVertexBuffer(uint32_t sizeBytes, uint32_t usage,
                                                     const VertexFormat& format, MemoryPool pool) override;
    std::unique_ptr<IndexBuffer> CreateIndexBuffer(uint32_t sizeBytes, uint32_t usage,
                                                   MemoryPool pool) override;
    std::unique_ptr<DeviceTexture> CreateTexture(int width, int height, int levels, PixelFormat format,
                                                 MemoryPool pool) override;
    bool GetFrontBufferData(FrameImage& out) override;

    // What was recorded.
    const std::vector<RecordedCall>& Calls() const { return m_calls; }
    // The texts of the recorded calls, optionally only those of one kind.
    std::vector<std::string> CallTexts() const;
    std::vector<std::string> CallTexts(CallKind kind) const;
    size_t CallCount() const { return m_callCount; }
    void ClearCalls();
    // Off: calls are only counted (benchmarks). On by default.
    void SetRecording(bool on) { m_recording = on; }
    // Off: draw calls keep no copy of their vertices and indices. On by default.
    void SetCaptureGeometry(bool on) { m_captureGeometry = on; }

    // The current state, as the calls left it (initial values after construction and Reset).
    uint32_t GetRenderState(RenderState state) const { return m_renderStates[static_cast<int>(state)]; }
    float GetRenderStateFloat(RenderState state) const;
    uint32_t GetTextureStageState(int stage, TextureStageState state) const {
        return m_stageStates[stage][static_cast<int>(state)];
    }
    DeviceTexture* GetTexture(int stage) const { return m_textures[stage]; }
    const Matrix& GetTransform(TransformKind kind) const { return m_transforms[static_cast<int>(kind)]; }
    const Material& GetMaterial() const { return m_material; }
    const Light& GetLight() const { return m_light; }
    bool IsLightEnabled() const { return m_lightEnabled; }
    const VertexFormat& GetVertexFormat() const { return m_format; }
    bool InScene() const { return m_inScene; }
    // The draw exclusion as set, within the back buffer (empty: none).
    const Rect& GetDrawExclusion() const { return m_exclusion; }
    int PresentCount() const { return m_presentCount; }
    int LiveTextureCount() const { return *m_liveTextures; }
    // Levels uploaded (locked and unlocked) into any of its textures so far.
    int LevelUploadCount() const { return *m_levelUploads; }

    // Scripted answers. The cooperative level stays until changed; Reset answers resetResult and, when
    // that is Ok, the cooperative level becomes Ok again.
    void SetCooperativeLevel(DeviceResult result) { m_cooperativeLevel = result; }
    void SetResetResult(DeviceResult result) { m_resetResult = result; }
    // The next Present answers this once (Ok afterwards).
    void FailNextPresent(DeviceResult result) { m_nextPresent = result; }
    void FailNextBeginScene(DeviceResult result) { m_nextBeginScene = result; }
    // Extra bytes at the end of each row of the read-back image, as a locked surface may have.
    void SetFrontBufferRowPadding(int bytes) { m_rowPadding = bytes; }
    // The back buffer's pixels (A8R8G8B8, width x height, top row first), for tests that paint a frame.
    std::vector<Argb>& BackBuffer() { return m_backBuffer; }

private:
    void Record(RecordedCall call);
    void InitialState();
    void CaptureGeometry(RecordedCall& call, uint32_t firstVertex, uint32_t vertexCount, uint32_t startIndex,
                         uint32_t indexCount, bool indexed);

    PresentParams m_params;
    DeviceCaps m_caps;
    std::set<PixelFormat> m_textureFormats;
    std::vector<RecordedCall> m_calls;
    size_t m_callCount = 0;
    bool m_recording = true;
    bool m_captureGeometry = true;

    std::array<uint32_t, static_cast<int>(RenderState::Count)> m_renderStates{};
    std::array<std::array<uint32_t, static_cast<int>(TextureStageState::Count)>, kMaxTextureStages>
        m_stageStates{};
    std::array<DeviceTexture*, kMaxTextureStages> m_textures{};
    std::array<Matrix, 4> m_transforms{};
    Material m_material;
    Light m_light;
    bool m_lightEnabled = false;
    VertexFormat m_format;
    VertexBuffer* m_stream = nullptr;
    uint32_t m_streamStride = 0;
    IndexBuffer* m_indices = nullptr;
    uint32_t m_baseVertex = 0;
    Rect m_exclusion;
    bool m_inScene = false;
    int m_presentCount = 0;
    std::shared_ptr<int> m_liveTextures = std::make_shared<int>(0);
    std::shared_ptr<int> m_levelUploads = std::make_shared<int>(0);
    int m_rowPadding = 0;

    DeviceResult m_cooperativeLevel = DeviceResult::Ok;
    DeviceResult m_resetResult = DeviceResult::Ok;
    DeviceResult m_nextPresent = DeviceResult::Ok;
    DeviceResult m_nextBeginScene = DeviceResult::Ok;

    std::vector<Argb> m_backBuffer;
    std::vector<Argb> m_frontBuffer;
    bool m_hasFrontBuffer = false;
};

// A software buffer the recording device makes; tests may read what was written.
class RecordingBuffer : public VertexBuffer {
public:
    explicit RecordingBuffer(uint32_t size) : m_bytes(size) {}
    void* Lock(uint32_t offset, uint32_t size, uint32_t lockFlags) override;
    void Unlock() override { m_locked = false; }
    uint32_t SizeBytes() const override { return static_cast<uint32_t>(m_bytes.size()); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    int LockCount() const { return m_lockCount; }

private:
    std::vector<uint8_t> m_bytes;
    bool m_locked = false;
    int m_lockCount = 0;
};

class RecordingIndexBuffer : public IndexBuffer {
public:
    explicit RecordingIndexBuffer(uint32_t size) : m_bytes(size) {}
    void* Lock(uint32_t offset, uint32_t size, uint32_t lockFlags) override;
    void Unlock() override { m_locked = false; }
    uint32_t SizeBytes() const override { return static_cast<uint32_t>(m_bytes.size()); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    bool m_locked = false;
};

// A texture of the recording device: its levels are plain memory that tests can read.
class RecordingTexture : public MemoryTexture {
public:
    RecordingTexture(std::shared_ptr<int> liveCount, int width, int height, int levels, PixelFormat format,
                     std::shared_ptr<int> uploadCount = nullptr);
    ~RecordingTexture() override;
    // Counts the upload.
    void UnlockLevel(int level) override;
    int UploadCount(int level) const { return m_uploads[level]; }

private:
    std::shared_ptr<int> m_liveCount;
    std::shared_ptr<int> m_uploadCount;
    std::vector<int> m_uploads;
};

} // namespace platform::headless
