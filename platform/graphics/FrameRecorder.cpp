// The recording device wrapper: calls passed on, states mirrored, one frame's draws and textures copied.
#include "platform/graphics/FrameRecorder.h"

#include "platform/graphics/MemoryTexture.h"

#include <cstring>

namespace platform {

namespace {

uint8_t Expand(unsigned value, unsigned max) {
    return static_cast<uint8_t>((value * 255 + max / 2) / max);
}

// One pixel of a texture level as 0xAARRGGBB, as the devices sample it (formats without alpha opaque).
Argb ReadPixel(const uint8_t* p, PixelFormat format, const std::array<Argb, 256>& palette) {
    auto argb = [](unsigned a, unsigned r, unsigned g, unsigned b) {
        return static_cast<Argb>(a << 24 | r << 16 | g << 8 | b);
    };
    uint16_t v16 = 0;
    std::memcpy(&v16, p, PixelFormatBytes(format) == 2 ? 2 : 0);
    switch (format) {
    case PixelFormat::A8R8G8B8: {
        Argb v;
        std::memcpy(&v, p, 4);
        return v;
    }
    case PixelFormat::X8R8G8B8: {
        Argb v;
        std::memcpy(&v, p, 4);
        return v | 0xFF000000u;
    }
    case PixelFormat::R8G8B8:
        return argb(255, p[2], p[1], p[0]);
    case PixelFormat::R5G6B5:
        return argb(255, Expand(v16 >> 11, 31), Expand((v16 >> 5) & 63, 63), Expand(v16 & 31, 31));
    case PixelFormat::X1R5G5B5:
    case PixelFormat::A1R5G5B5: {
        unsigned a = format == PixelFormat::X1R5G5B5 || (v16 >> 15) ? 255 : 0;
        return argb(a, Expand((v16 >> 10) & 31, 31), Expand((v16 >> 5) & 31, 31), Expand(v16 & 31, 31));
    }
    case PixelFormat::A4R4G4B4:
        return argb(Expand(v16 >> 12, 15), Expand((v16 >> 8) & 15, 15), Expand((v16 >> 4) & 15, 15),
                    Expand(v16 & 15, 15));
    case PixelFormat::P8:
        return palette[p[0]];
    case PixelFormat::L8:
        return argb(255, p[0], p[0], p[0]);
    default:
        return 0xFFFFFFFFu;
    }
}

// Copies size bytes from a buffer's start; false when it cannot be locked or is shorter.
template <typename Buffer> bool CopyBuffer(Buffer* buffer, size_t offset, size_t size, uint8_t* out) {
    if (!buffer || offset + size > buffer->SizeBytes())
        return false;
    auto* bytes = static_cast<const uint8_t*>(buffer->Lock(0, 0, kLockReadOnly));
    if (!bytes)
        return false;
    std::memcpy(out, bytes + offset, size);
    buffer->Unlock();
    return true;
}

} // namespace

FrameRecorder::FrameRecorder(std::unique_ptr<GraphicsDevice> device) : m_device(std::move(device)) {
    ResetStates();
}

FrameRecorder::~FrameRecorder() = default;

void FrameRecorder::ResetStates() {
    m_renderStates = InitialRenderStates(m_device->GetPresentParams().autoDepthStencil);
    m_stage0 = InitialStageStates(0);
    m_texture0 = nullptr;
    for (Matrix& m : m_transforms)
        m = Matrix::Identity();
    m_material = Material{};
    m_light = Light{};
    m_lightEnabled = false;
    m_format = VertexFormat{};
    m_stream = nullptr;
    m_stride = 0;
    m_indices = nullptr;
    m_baseVertex = 0;
    m_exclusion = Rect{};
}

void FrameRecorder::RecordNextFrame(FrameDone done) {
    m_done = std::move(done);
    m_recording = true;
    m_frame = RecordedFrame{};
    m_recordedTextures.clear();
    m_frame.width = GetPresentParams().backBufferWidth;
    m_frame.height = GetPresentParams().backBufferHeight;
}

DeviceResult FrameRecorder::TestCooperativeLevel() {
    return m_device->TestCooperativeLevel();
}

DeviceResult FrameRecorder::Reset(const PresentParams& params) {
    DeviceResult result = m_device->Reset(params);
    if (result == DeviceResult::Ok)
        ResetStates();
    return result;
}

const PresentParams& FrameRecorder::GetPresentParams() const {
    return m_device->GetPresentParams();
}

const DeviceCaps& FrameRecorder::GetCaps() const {
    return m_device->GetCaps();
}

DeviceResult FrameRecorder::BeginScene() {
    return m_device->BeginScene();
}

DeviceResult FrameRecorder::EndScene() {
    return m_device->EndScene();
}

DeviceResult FrameRecorder::Present() {
    DeviceResult result = m_device->Present();
    m_exclusion = Rect{};
    if (m_recording && result == DeviceResult::Ok) {
        m_recording = false;
        m_frame.light = m_light;
        m_frame.lightEnabled = m_lightEnabled;
        FrameImage picture;
        if (!m_device->GetFrontBufferData(picture))
            picture = FrameImage{};
        FrameDone done = std::move(m_done);
        m_done = nullptr;
        if (done)
            done(m_frame, picture);
    }
    return result;
}

void FrameRecorder::Clear(uint32_t clearFlags, Argb color, float z, uint32_t stencil) {
    if (m_recording && (clearFlags & kClearTarget)) {
        m_frame.cleared = true;
        m_frame.clearColour = color;
    }
    m_device->Clear(clearFlags, color, z, stencil);
}

void FrameRecorder::SetDrawExclusion(const Rect& excluded) {
    m_exclusion =
        ClipToTarget(excluded, GetPresentParams().backBufferWidth, GetPresentParams().backBufferHeight);
    m_device->SetDrawExclusion(excluded);
}

void FrameRecorder::SetRenderState(RenderState state, uint32_t value) {
    if (state < RenderState::Count)
        m_renderStates[static_cast<int>(state)] = value;
    m_device->SetRenderState(state, value);
}

void FrameRecorder::SetRenderStateFloat(RenderState state, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (state < RenderState::Count)
        m_renderStates[static_cast<int>(state)] = bits;
    m_device->SetRenderStateFloat(state, value);
}

void FrameRecorder::SetTextureStageState(int stage, TextureStageState state, uint32_t value) {
    if (stage == 0 && state < TextureStageState::Count)
        m_stage0[static_cast<int>(state)] = value;
    m_device->SetTextureStageState(stage, state, value);
}

void FrameRecorder::SetTexture(int stage, DeviceTexture* texture) {
    if (stage == 0)
        m_texture0 = texture;
    m_device->SetTexture(stage, texture);
}

void FrameRecorder::SetTransform(TransformKind kind, const Matrix& matrix) {
    m_transforms[static_cast<int>(kind)] = matrix;
    m_device->SetTransform(kind, matrix);
}

void FrameRecorder::SetMaterial(const Material& material) {
    m_material = material;
    m_device->SetMaterial(material);
}

void FrameRecorder::SetLight(int index, const Light& light) {
    if (index == 0)
        m_light = light;
    m_device->SetLight(index, light);
}

void FrameRecorder::LightEnable(int index, bool enable) {
    if (index == 0)
        m_lightEnabled = enable;
    m_device->LightEnable(index, enable);
}

void FrameRecorder::SetVertexFormat(const VertexFormat& format) {
    m_format = format;
    m_device->SetVertexFormat(format);
}

DeviceResult FrameRecorder::SetStreamSource(VertexBuffer* buffer, uint32_t stride) {
    m_stream = buffer;
    m_stride = stride;
    return m_device->SetStreamSource(buffer, stride);
}

DeviceResult FrameRecorder::SetIndices(IndexBuffer* buffer, uint32_t baseVertex) {
    m_indices = buffer;
    m_baseVertex = baseVertex;
    return m_device->SetIndices(buffer, baseVertex);
}

int FrameRecorder::RecordTexture(DeviceTexture* texture) {
    auto* memory = dynamic_cast<MemoryTexture*>(texture);
    if (!memory)
        return -1;
    auto found = m_recordedTextures.find(texture);
    if (found != m_recordedTextures.end())
        return found->second;
    RecordedTexture recorded;
    int bytesPerPixel = PixelFormatBytes(memory->Format());
    for (int level = 0; level < memory->LevelCount(); ++level) {
        RecordedTexture::Level out;
        out.width = memory->Width(level);
        out.height = memory->Height(level);
        const std::vector<uint8_t>& bytes = memory->LevelBytes(level);
        size_t pixels = static_cast<size_t>(out.width) * static_cast<size_t>(out.height);
        if (bytesPerPixel <= 0 || bytes.size() < pixels * static_cast<size_t>(bytesPerPixel))
            return -1;
        out.bgra.resize(pixels * 4);
        for (size_t i = 0; i < pixels; ++i) {
            Argb c = ReadPixel(bytes.data() + i * static_cast<size_t>(bytesPerPixel), memory->Format(),
                               memory->Palette());
            std::memcpy(out.bgra.data() + i * 4, &c, 4);
        }
        recorded.levels.push_back(std::move(out));
    }
    int index = static_cast<int>(m_frame.textures.size());
    m_frame.textures.push_back(std::move(recorded));
    m_recordedTextures[texture] = index;
    return index;
}

RecordedDraw FrameRecorder::StartDraw(PrimitiveType type, uint32_t primitiveCount) {
    RecordedDraw draw;
    draw.type = type;
    draw.primitiveCount = primitiveCount;
    draw.format = m_format;
    draw.renderStates = m_renderStates;
    draw.stageStates = m_stage0;
    draw.world = m_transforms[static_cast<int>(TransformKind::World)];
    draw.view = m_transforms[static_cast<int>(TransformKind::View)];
    draw.projection = m_transforms[static_cast<int>(TransformKind::Projection)];
    draw.texture0 = m_transforms[static_cast<int>(TransformKind::Texture0)];
    draw.material = m_material;
    draw.exclusion = m_exclusion;
    bool textured =
        m_stage0[static_cast<int>(TextureStageState::ColorOp)] != static_cast<uint32_t>(TextureOp::Disable);
    draw.texture = textured && m_texture0 ? RecordTexture(m_texture0) : -1;
    return draw;
}

DeviceResult FrameRecorder::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
    DeviceResult result = m_device->DrawPrimitive(type, startVertex, primitiveCount);
    uint64_t count = PrimitiveVertexCount(type, primitiveCount);
    if (!m_recording || result != DeviceResult::Ok || count == 0 ||
        m_stride != static_cast<uint32_t>(m_format.Stride()))
        return result;
    RecordedDraw draw = StartDraw(type, primitiveCount);
    draw.vertices.resize(static_cast<size_t>(count) * m_stride);
    if (CopyBuffer(m_stream, static_cast<size_t>(startVertex) * m_stride, draw.vertices.size(),
                   draw.vertices.data()))
        m_frame.draws.push_back(std::move(draw));
    return result;
}

DeviceResult FrameRecorder::DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                                 uint32_t startIndex, uint32_t primitiveCount) {
    DeviceResult result =
        m_device->DrawIndexedPrimitive(type, minIndex, vertexCount, startIndex, primitiveCount);
    uint64_t count = PrimitiveVertexCount(type, primitiveCount);
    if (!m_recording || result != DeviceResult::Ok || count == 0 ||
        m_stride != static_cast<uint32_t>(m_format.Stride()))
        return result;
    RecordedDraw draw = StartDraw(type, primitiveCount);
    std::vector<uint8_t> indexBytes(static_cast<size_t>(count) * 2);
    if (!CopyBuffer(m_indices, static_cast<size_t>(startIndex) * 2, indexBytes.size(), indexBytes.data()))
        return result;
    draw.indices.resize(count);
    std::memcpy(draw.indices.data(), indexBytes.data(), indexBytes.size());
    // The vertices the device checked the draw against, from the lowest index the draw names.
    for (uint16_t& index : draw.indices) {
        if (index < minIndex || index >= minIndex + vertexCount)
            return result;
        index = static_cast<uint16_t>(index - minIndex);
    }
    draw.vertices.resize(static_cast<size_t>(vertexCount) * m_stride);
    if (CopyBuffer(m_stream, static_cast<size_t>(m_baseVertex + minIndex) * m_stride, draw.vertices.size(),
                   draw.vertices.data()))
        m_frame.draws.push_back(std::move(draw));
    return result;
}

std::unique_ptr<VertexBuffer> FrameRecorder::CreateVertexBuffer(uint32_t sizeBytes, uint32_t usage,
                                                                const VertexFormat& format, MemoryPool pool) {
    return m_device->CreateVertexBuffer(sizeBytes, usage, format, pool);
}

std::unique_ptr<IndexBuffer> FrameRecorder::CreateIndexBuffer(uint32_t sizeBytes, uint32_t usage,
                                                              MemoryPool pool) {
    return m_device->CreateIndexBuffer(sizeBytes, usage, pool);
}

std::unique_ptr<DeviceTexture> FrameRecorder::CreateTexture(int width, int height, int levels,
                                                            PixelFormat format, MemoryPool pool) {
    std::unique_ptr<DeviceTexture> texture = m_device->CreateTexture(width, height, levels, format, pool);
    // The recorded frames take their pictures from the levels.
    if (auto* memory = dynamic_cast<MemoryTexture*>(texture.get()))
        memory->SetKeepLevels(true);
    return texture;
}

bool FrameRecorder::GetFrontBufferData(FrameImage& out) {
    return m_device->GetFrontBufferData(out);
}

FrameRecordingSystem::FrameRecordingSystem(std::unique_ptr<GraphicsSystem> system,
                                           std::function<void(FrameRecorder*)> made)
    : m_system(std::move(system)), m_made(std::move(made)) {}

int FrameRecordingSystem::GetAdapterCount() {
    return m_system->GetAdapterCount();
}

AdapterInfo FrameRecordingSystem::GetAdapterInfo(int adapter) {
    return m_system->GetAdapterInfo(adapter);
}

bool FrameRecordingSystem::GetAdapterDisplayMode(int adapter, DisplayMode& out) {
    return m_system->GetAdapterDisplayMode(adapter, out);
}

std::vector<DisplayMode> FrameRecordingSystem::GetAdapterModes(int adapter) {
    return m_system->GetAdapterModes(adapter);
}

bool FrameRecordingSystem::GetDeviceCaps(int adapter, DeviceType type, DeviceCaps& out) {
    return m_system->GetDeviceCaps(adapter, type, out);
}

bool FrameRecordingSystem::CheckDeviceType(int adapter, DeviceType type, PixelFormat displayFormat,
                                           PixelFormat backBufferFormat, bool windowed) {
    return m_system->CheckDeviceType(adapter, type, displayFormat, backBufferFormat, windowed);
}

bool FrameRecordingSystem::CheckDeviceFormat(int adapter, DeviceType type, PixelFormat displayFormat,
                                             ResourceUsage usage, PixelFormat format) {
    return m_system->CheckDeviceFormat(adapter, type, displayFormat, usage, format);
}

bool FrameRecordingSystem::CheckDepthStencilMatch(int adapter, DeviceType type, PixelFormat displayFormat,
                                                  PixelFormat renderTargetFormat,
                                                  PixelFormat depthStencilFormat) {
    return m_system->CheckDepthStencilMatch(adapter, type, displayFormat, renderTargetFormat,
                                            depthStencilFormat);
}

DeviceResult FrameRecordingSystem::CreateDevice(int adapter, DeviceType type, const PresentParams& params,
                                                std::unique_ptr<GraphicsDevice>& out) {
    std::unique_ptr<GraphicsDevice> device;
    DeviceResult result = m_system->CreateDevice(adapter, type, params, device);
    out.reset();
    if (result != DeviceResult::Ok || !device)
        return result;
    auto recorder = std::make_unique<FrameRecorder>(std::move(device));
    if (m_made)
        m_made(recorder.get());
    out = std::move(recorder);
    return result;
}

} // namespace platform
