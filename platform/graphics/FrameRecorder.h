// A graphics device that passes every call on to another device and, when asked, records one frame of
// what is drawn into a RecordedFrame: from the call to RecordNextFrame up to the next Present. It keeps its
// own copy of the states, transforms and material the calls set, so a draw is recorded with everything
// it drew with. Texture pictures are read from MemoryTexture levels: the textures it makes are asked to keep
// them (the OpenGL ones would let them go after the upload). FrameRecordingSystem wraps a graphics system so
// that the device it makes is a FrameRecorder.
#pragma once

#include "platform/graphics/GraphicsDevice.h"
#include "platform/graphics/RecordedFrame.h"

#include <functional>
#include <map>
#include <memory>

namespace platform {

class FrameRecorder : public GraphicsDevice {
public:
    explicit FrameRecorder(std::unique_ptr<GraphicsDevice> device);
    ~FrameRecorder() override;

    // Records from now to the next Present; then calls done with the frame and the presented picture
    // (empty when the device cannot read it back).
    using FrameDone = std::function<void(const RecordedFrame&, const FrameImage&)>;
    void RecordNextFrame(FrameDone done);
    bool Recording() const { return m_recording; }
    GraphicsDevice& Inner() { return *m_device; }

    DeviceResult TestCooperativeLevel() override;
    DeviceResult Reset(const PresentParams& params) override;
    const PresentParams& GetPresentParams() const override;
    const DeviceCaps& GetCaps() const override;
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

private:
    void ResetStates();
    // The draw's common part: states, transforms, material and texture.
    RecordedDraw StartDraw(PrimitiveType type, uint32_t primitiveCount);
    int RecordTexture(DeviceTexture* texture);

    std::unique_ptr<GraphicsDevice> m_device;
    bool m_recording = false;
    FrameDone m_done;
    RecordedFrame m_frame;
    std::map<DeviceTexture*, int> m_recordedTextures;

    RenderStateValues m_renderStates{};
    StageStateValues m_stage0{};
    DeviceTexture* m_texture0 = nullptr;
    Matrix m_transforms[4];
    Material m_material;
    Light m_light;
    bool m_lightEnabled = false;
    VertexFormat m_format;
    VertexBuffer* m_stream = nullptr;
    uint32_t m_stride = 0;
    IndexBuffer* m_indices = nullptr;
    uint32_t m_baseVertex = 0;
    Rect m_exclusion;
};

// Passes every query on to the wrapped system; its devices are FrameRecorders around the wrapped system's.
// made (when set) hears of each device it makes.
class FrameRecordingSystem : public GraphicsSystem {
public:
    FrameRecordingSystem(std::unique_ptr<GraphicsSystem> system, std::function<void(FrameRecorder*)> made);

    int GetAdapterCount() override;
    AdapterInfo GetAdapterInfo(int adapter) override;
    bool GetAdapterDisplayMode(int adapter, DisplayMode& out) override;
    std::vector<DisplayMode> GetAdapterModes(int adapter) override;
    bool GetDeviceCaps(int adapter, DeviceType type, DeviceCaps& out) override;
    bool CheckDeviceType(int adapter, DeviceType type, PixelFormat displayFormat,
                         PixelFormat backBufferFormat, bool windowed) override;
    bool CheckDeviceFormat(int adapter, DeviceType type, PixelFormat displayFormat, ResourceUsage usage,
                           PixelFormat format) override;
    bool CheckDepthStencilMatch(int adapter, DeviceType type, PixelFormat displayFormat,
                                PixelFormat renderTargetFormat, PixelFormat depthStencilFormat) override;
    DeviceResult CreateDevice(int adapter, DeviceType type, const PresentParams& params,
                              std::unique_ptr<GraphicsDevice>& out) override;

private:
    std::unique_ptr<GraphicsSystem> m_system;
    std::function<void(FrameRecorder*)> m_made;
};

} // namespace platform
