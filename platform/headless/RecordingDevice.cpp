// The recording device: every call becomes a RecordedCall; state, buffers and colour buffers live in memory.
#include "platform/headless/RecordingDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform::headless {

namespace {

std::string FloatText(float f) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", f);
    return text;
}

uint32_t FloatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

std::string HexText(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

std::string TextureText(const DeviceTexture* texture) {
    if (!texture)
        return "none";
    char text[32];
    std::snprintf(text, sizeof text, "%p", static_cast<const void*>(texture));
    return text;
}

} // namespace

RecordingDevice::RecordingDevice(const PresentParams& params, const std::set<PixelFormat>& textureFormats)
    : m_params(params), m_textureFormats(textureFormats) {
    if (m_textureFormats.empty())
        m_textureFormats = {PixelFormat::A8R8G8B8, PixelFormat::X8R8G8B8, PixelFormat::R5G6B5,
                            PixelFormat::X1R5G5B5, PixelFormat::A1R5G5B5, PixelFormat::A4R4G4B4,
                            PixelFormat::P8};
    InitialState();
}

RecordingDevice::~RecordingDevice() = default;

void RecordingDevice::InitialState() {
    auto rs = [this](RenderState s, uint32_t v) { m_renderStates[static_cast<int>(s)] = v; };
    m_exclusion = Rect{};
    m_renderStates.fill(0);
    rs(RenderState::Lighting, 1);
    rs(RenderState::ShadeMode, static_cast<uint32_t>(ShadeMode::Gouraud));
    rs(RenderState::FillMode, static_cast<uint32_t>(FillMode::Solid));
    rs(RenderState::CullMode, static_cast<uint32_t>(CullMode::CounterClockwise));
    rs(RenderState::ZEnable, m_params.autoDepthStencil ? 1 : 0);
    rs(RenderState::ZWriteEnable, 1);
    rs(RenderState::ZFunc, static_cast<uint32_t>(CompareFunc::LessEqual));
    rs(RenderState::SrcBlend, static_cast<uint32_t>(BlendFactor::One));
    rs(RenderState::DestBlend, static_cast<uint32_t>(BlendFactor::Zero));
    rs(RenderState::AlphaFunc, static_cast<uint32_t>(CompareFunc::Always));
    rs(RenderState::FogStart, FloatBits(0.0f));
    rs(RenderState::FogEnd, FloatBits(1.0f));
    rs(RenderState::ColorVertex, 1);
    rs(RenderState::DiffuseMaterialSource, static_cast<uint32_t>(MaterialSource::Color1));
    rs(RenderState::AmbientMaterialSource, static_cast<uint32_t>(MaterialSource::Material));
    for (int stage = 0; stage < kMaxTextureStages; ++stage) {
        auto& s = m_stageStates[stage];
        auto set = [&s](TextureStageState state, uint32_t v) { s[static_cast<int>(state)] = v; };
        set(TextureStageState::ColorOp,
            static_cast<uint32_t>(stage == 0 ? TextureOp::Modulate : TextureOp::Disable));
        set(TextureStageState::AlphaOp,
            static_cast<uint32_t>(stage == 0 ? TextureOp::SelectArg1 : TextureOp::Disable));
        set(TextureStageState::ColorArg1, static_cast<uint32_t>(TextureArg::Texture));
        set(TextureStageState::ColorArg2, static_cast<uint32_t>(TextureArg::Current));
        set(TextureStageState::AlphaArg1, static_cast<uint32_t>(TextureArg::Texture));
        set(TextureStageState::AlphaArg2, static_cast<uint32_t>(TextureArg::Current));
        set(TextureStageState::TexCoordIndex, static_cast<uint32_t>(stage));
        set(TextureStageState::TextureTransformFlags, static_cast<uint32_t>(TextureTransform::Disable));
        set(TextureStageState::AddressU, static_cast<uint32_t>(TextureAddress::Wrap));
        set(TextureStageState::AddressV, static_cast<uint32_t>(TextureAddress::Wrap));
        set(TextureStageState::MagFilter, static_cast<uint32_t>(TextureFilter::Point));
        set(TextureStageState::MinFilter, static_cast<uint32_t>(TextureFilter::Point));
        set(TextureStageState::MipFilter, static_cast<uint32_t>(TextureFilter::None));
    }
    m_textures.fill(nullptr);
    m_transforms.fill(Matrix::Identity());
    m_material = Material{};
    m_light = Light{};
    m_lightEnabled = false;
    m_format = VertexFormat{};
    m_stream = nullptr;
    m_indices = nullptr;
    m_inScene = false;
    size_t pixels = static_cast<size_t>(std::max(0, m_params.backBufferWidth)) *
                    static_cast<size_t>(std::max(0, m_params.backBufferHeight));
    m_backBuffer.assign(pixels, 0);
}

void RecordingDevice::Record(RecordedCall call) {
    ++m_callCount;
    if (m_recording)
        m_calls.push_back(std::move(call));
}

std::vector<std::string> RecordingDevice::CallTexts() const {
    std::vector<std::string> texts;
    for (const auto& call : m_calls)
        texts.push_back(call.text);
    return texts;
}

std::vector<std::string> RecordingDevice::CallTexts(CallKind kind) const {
    std::vector<std::string> texts;
    for (const auto& call : m_calls)
        if (call.kind == kind)
            texts.push_back(call.text);
    return texts;
}

void RecordingDevice::ClearCalls() {
    m_calls.clear();
    m_callCount = 0;
}

float RecordingDevice::GetRenderStateFloat(RenderState state) const {
    float f;
    uint32_t bits = m_renderStates[static_cast<int>(state)];
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

DeviceResult RecordingDevice::TestCooperativeLevel() {
    return m_cooperativeLevel;
}

DeviceResult RecordingDevice::Reset(const PresentParams& params) {
    RecordedCall call;
    call.kind = CallKind::Reset;
    call.text =
        "Reset " + std::to_string(params.backBufferWidth) + "x" + std::to_string(params.backBufferHeight);
    call.value = static_cast<uint32_t>(m_resetResult);
    Record(std::move(call));
    if (m_resetResult != DeviceResult::Ok)
        return m_resetResult;
    m_params = params;
    InitialState();
    m_cooperativeLevel = DeviceResult::Ok;
    return DeviceResult::Ok;
}

DeviceResult RecordingDevice::BeginScene() {
    RecordedCall call;
    call.kind = CallKind::BeginScene;
    call.text = "BeginScene";
    Record(std::move(call));
    DeviceResult result = m_nextBeginScene;
    m_nextBeginScene = DeviceResult::Ok;
    if (result != DeviceResult::Ok)
        return result;
    if (m_inScene)
        return DeviceResult::InvalidCall;
    m_inScene = true;
    return DeviceResult::Ok;
}

DeviceResult RecordingDevice::EndScene() {
    RecordedCall call;
    call.kind = CallKind::EndScene;
    call.text = "EndScene";
    Record(std::move(call));
    if (!m_inScene)
        return DeviceResult::InvalidCall;
    m_inScene = false;
    return DeviceResult::Ok;
}

DeviceResult RecordingDevice::Present() {
    RecordedCall call;
    call.kind = CallKind::Present;
    call.text = "Present";
    Record(std::move(call));
    DeviceResult result = m_nextPresent;
    m_nextPresent = DeviceResult::Ok;
    if (result == DeviceResult::Ok && m_cooperativeLevel != DeviceResult::Ok)
        result = m_cooperativeLevel;
    m_exclusion = Rect{};
    if (result != DeviceResult::Ok)
        return result;
    m_frontBuffer = m_backBuffer;
    m_hasFrontBuffer = true;
    ++m_presentCount;
    return DeviceResult::Ok;
}

void RecordingDevice::Clear(uint32_t clearFlags, Argb color, float z, uint32_t stencil) {
    RecordedCall call;
    call.kind = CallKind::Clear;
    call.value = color;
    call.args[0] = clearFlags;
    call.args[1] = color;
    call.args[2] = FloatBits(z);
    call.args[3] = stencil;
    call.text = "Clear " + std::to_string(clearFlags) + " " + HexText(color) + " " + FloatText(z) + " " +
                std::to_string(stencil);
    Record(std::move(call));
    if (clearFlags & kClearTarget)
        std::fill(m_backBuffer.begin(), m_backBuffer.end(), color);
}

void RecordingDevice::SetDrawExclusion(const Rect& excluded) {
    RecordedCall call;
    call.kind = CallKind::SetDrawExclusion;
    const int sides[4] = {excluded.left, excluded.top, excluded.right, excluded.bottom};
    call.text = "SetDrawExclusion";
    for (int i = 0; i < 4; ++i) {
        call.args[i] = static_cast<uint32_t>(sides[i]);
        call.text += " " + std::to_string(sides[i]);
    }
    Record(std::move(call));
    m_exclusion = ClipToTarget(excluded, m_params.backBufferWidth, m_params.backBufferHeight);
}

void RecordingDevice::SetRenderState(RenderState state, uint32_t value) {
    RecordedCall call;
    call.kind = CallKind::SetRenderState;
    call.state = static_cast<int>(state);
    call.value = value;
    call.text =
        std::string("SetRenderState ") + RenderStateName(state) + " " + RenderStateValueName(state, value);
    Record(std::move(call));
    if (state < RenderState::Count)
        m_renderStates[static_cast<int>(state)] = value;
}

void RecordingDevice::SetRenderStateFloat(RenderState state, float value) {
    RecordedCall call;
    call.kind = CallKind::SetRenderState;
    call.state = static_cast<int>(state);
    call.value = FloatBits(value);
    call.text = std::string("SetRenderState ") + RenderStateName(state) + " " + FloatText(value);
    Record(std::move(call));
    if (state < RenderState::Count)
        m_renderStates[static_cast<int>(state)] = FloatBits(value);
}

void RecordingDevice::SetTextureStageState(int stage, TextureStageState state, uint32_t value) {
    RecordedCall call;
    call.kind = CallKind::SetTextureStageState;
    call.stage = stage;
    call.state = static_cast<int>(state);
    call.value = value;
    call.text = "SetTextureStageState " + std::to_string(stage) + " " + TextureStageStateName(state) + " " +
                TextureStageValueName(state, value);
    Record(std::move(call));
    if (stage >= 0 && stage < kMaxTextureStages && state < TextureStageState::Count)
        m_stageStates[stage][static_cast<int>(state)] = value;
}

void RecordingDevice::SetTexture(int stage, DeviceTexture* texture) {
    RecordedCall call;
    call.kind = CallKind::SetTexture;
    call.stage = stage;
    call.texture = texture;
    call.text = "SetTexture " + std::to_string(stage) + " " + TextureText(texture);
    Record(std::move(call));
    if (stage >= 0 && stage < kMaxTextureStages)
        m_textures[stage] = texture;
}

void RecordingDevice::SetTransform(TransformKind kind, const Matrix& matrix) {
    RecordedCall call;
    call.kind = CallKind::SetTransform;
    call.state = static_cast<int>(kind);
    call.matrix = matrix;
    call.text = std::string("SetTransform ") + TransformKindName(kind);
    Record(std::move(call));
    m_transforms[static_cast<int>(kind)] = matrix;
}

void RecordingDevice::SetMaterial(const Material& material) {
    RecordedCall call;
    call.kind = CallKind::SetMaterial;
    call.material = material;
    call.text = "SetMaterial diffuse " + FloatText(material.diffuse.r) + " " + FloatText(material.diffuse.g) +
                " " + FloatText(material.diffuse.b) + " " + FloatText(material.diffuse.a);
    Record(std::move(call));
    m_material = material;
}

void RecordingDevice::SetLight(int index, const Light& light) {
    RecordedCall call;
    call.kind = CallKind::SetLight;
    call.stage = index;
    call.light = light;
    call.text = "SetLight " + std::to_string(index);
    Record(std::move(call));
    if (index == 0)
        m_light = light;
}

void RecordingDevice::LightEnable(int index, bool enable) {
    RecordedCall call;
    call.kind = CallKind::LightEnable;
    call.stage = index;
    call.value = enable ? 1 : 0;
    call.text = "LightEnable " + std::to_string(index) + " " + (enable ? "1" : "0");
    Record(std::move(call));
    if (index == 0)
        m_lightEnabled = enable;
}

void RecordingDevice::SetVertexFormat(const VertexFormat& format) {
    RecordedCall call;
    call.kind = CallKind::SetVertexFormat;
    call.format = format;
    call.text = "SetVertexFormat " + format.Describe();
    Record(std::move(call));
    m_format = format;
}

DeviceResult RecordingDevice::SetStreamSource(VertexBuffer* buffer, uint32_t stride) {
    RecordedCall call;
    call.kind = CallKind::SetStreamSource;
    call.value = stride;
    call.text = std::string("SetStreamSource ") + (buffer ? "buffer" : "none") + " " + std::to_string(stride);
    Record(std::move(call));
    m_stream = buffer;
    m_streamStride = stride;
    return DeviceResult::Ok;
}

DeviceResult RecordingDevice::SetIndices(IndexBuffer* buffer, uint32_t baseVertex) {
    RecordedCall call;
    call.kind = CallKind::SetIndices;
    call.value = baseVertex;
    call.text = std::string("SetIndices ") + (buffer ? "buffer" : "none") + " " + std::to_string(baseVertex);
    Record(std::move(call));
    m_indices = buffer;
    m_baseVertex = baseVertex;
    return DeviceResult::Ok;
}

namespace {

// The byte count of a buffer the recording device made; 0 for none.
uint64_t BytesOf(VertexBuffer* buffer) {
    return buffer ? buffer->SizeBytes() : 0;
}

uint64_t BytesOf(IndexBuffer* buffer) {
    return buffer ? buffer->SizeBytes() : 0;
}

} // namespace

void RecordingDevice::CaptureGeometry(RecordedCall& call, uint32_t firstVertex, uint32_t vertexCount,
                                      uint32_t startIndex, uint32_t indexCount, bool indexed) {
    if (!m_captureGeometry || !m_recording)
        return;
    call.vertexStride = m_streamStride;
    call.firstVertex = firstVertex;
    if (auto* buffer = dynamic_cast<RecordingBuffer*>(m_stream)) {
        const auto& bytes = buffer->Bytes();
        size_t begin = static_cast<size_t>(firstVertex) * m_streamStride;
        size_t end = begin + static_cast<size_t>(vertexCount) * m_streamStride;
        if (end <= bytes.size())
            call.vertices.assign(bytes.begin() + static_cast<long>(begin),
                                 bytes.begin() + static_cast<long>(end));
    }
    if (indexed) {
        if (auto* buffer = dynamic_cast<RecordingIndexBuffer*>(m_indices)) {
            const auto& bytes = buffer->Bytes();
            size_t begin = static_cast<size_t>(startIndex) * 2;
            if (begin + static_cast<size_t>(indexCount) * 2 <= bytes.size()) {
                call.indices.resize(indexCount);
                std::memcpy(call.indices.data(), bytes.data() + begin, static_cast<size_t>(indexCount) * 2);
            }
        }
    }
}

DeviceResult RecordingDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex,
                                            uint32_t primitiveCount) {
    RecordedCall call;
    call.kind = CallKind::DrawPrimitive;
    call.primitive = type;
    call.args[0] = startVertex;
    call.args[1] = primitiveCount;
    call.text = std::string("DrawPrimitive ") + PrimitiveTypeName(type) + " " + std::to_string(startVertex) +
                " " + std::to_string(primitiveCount);
    const uint64_t count = PrimitiveVertexCount(type, primitiveCount);
    const bool inside = m_stream && (startVertex + count) * m_streamStride <= BytesOf(m_stream);
    if (inside)
        CaptureGeometry(call, startVertex, static_cast<uint32_t>(count), 0, 0, false);
    Record(std::move(call));
    return count == 0 || inside ? DeviceResult::Ok : DeviceResult::InvalidCall;
}

DeviceResult RecordingDevice::DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex,
                                                   uint32_t vertexCount, uint32_t startIndex,
                                                   uint32_t primitiveCount) {
    RecordedCall call;
    call.kind = CallKind::DrawIndexedPrimitive;
    call.primitive = type;
    call.args[0] = minIndex;
    call.args[1] = vertexCount;
    call.args[2] = startIndex;
    call.args[3] = primitiveCount;
    call.text = std::string("DrawIndexedPrimitive ") + PrimitiveTypeName(type) + " " +
                std::to_string(minIndex) + " " + std::to_string(vertexCount) + " " +
                std::to_string(startIndex) + " " + std::to_string(primitiveCount);
    const uint64_t count = PrimitiveVertexCount(type, primitiveCount);
    const bool inside =
        m_stream && m_indices && (startIndex + count) * 2 <= BytesOf(m_indices) &&
        (static_cast<uint64_t>(m_baseVertex) + minIndex + vertexCount) * m_streamStride <= BytesOf(m_stream);
    if (inside)
        CaptureGeometry(call, m_baseVertex + minIndex, vertexCount, startIndex, static_cast<uint32_t>(count),
                        true);
    Record(std::move(call));
    return count == 0 || inside ? DeviceResult::Ok : DeviceResult::InvalidCall;
}

std::unique_ptr<VertexBuffer> RecordingDevice::CreateVertexBuffer(uint32_t sizeBytes, uint32_t,
                                                                  const VertexFormat&, MemoryPool) {
    RecordedCall call;
    call.kind = CallKind::CreateVertexBuffer;
    call.value = sizeBytes;
    call.text = "CreateVertexBuffer " + std::to_string(sizeBytes);
    Record(std::move(call));
    if (sizeBytes == 0)
        return nullptr;
    return std::make_unique<RecordingBuffer>(sizeBytes);
}

std::unique_ptr<IndexBuffer> RecordingDevice::CreateIndexBuffer(uint32_t sizeBytes, uint32_t, MemoryPool) {
    RecordedCall call;
    call.kind = CallKind::CreateIndexBuffer;
    call.value = sizeBytes;
    call.text = "CreateIndexBuffer " + std::to_string(sizeBytes);
    Record(std::move(call));
    if (sizeBytes == 0)
        return nullptr;
    return std::make_unique<RecordingIndexBuffer>(sizeBytes);
}

std::unique_ptr<DeviceTexture> RecordingDevice::CreateTexture(int width, int height, int levels,
                                                              PixelFormat format, MemoryPool) {
    RecordedCall call;
    call.kind = CallKind::CreateTexture;
    call.args[0] = static_cast<uint32_t>(width);
    call.args[1] = static_cast<uint32_t>(height);
    call.args[2] = static_cast<uint32_t>(levels);
    call.value = static_cast<uint32_t>(format);
    call.text = "CreateTexture " + std::to_string(width) + "x" + std::to_string(height) + " " +
                std::to_string(levels) + " " + PixelFormatName(format);
    Record(std::move(call));
    if (width <= 0 || height <= 0 || width > m_caps.maxTextureWidth || height > m_caps.maxTextureHeight ||
        !m_textureFormats.count(format))
        return nullptr;
    return std::make_unique<RecordingTexture>(m_liveTextures, width, height, levels, format, m_levelUploads);
}

bool RecordingDevice::GetFrontBufferData(FrameImage& out) {
    if (!m_hasFrontBuffer)
        return false;
    out.width = m_params.backBufferWidth;
    out.height = m_params.backBufferHeight;
    out.pitch = out.width * 4 + m_rowPadding;
    out.bytes.assign(static_cast<size_t>(out.pitch) * static_cast<size_t>(out.height), 0xEE);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            Argb c = m_frontBuffer[static_cast<size_t>(y) * static_cast<size_t>(out.width) +
                                   static_cast<size_t>(x)];
            uint8_t* p = out.bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(out.pitch) +
                         static_cast<size_t>(x) * 4;
            p[0] = static_cast<uint8_t>(c);
            p[1] = static_cast<uint8_t>(c >> 8);
            p[2] = static_cast<uint8_t>(c >> 16);
            p[3] = static_cast<uint8_t>(c >> 24);
        }
    return true;
}

void* RecordingBuffer::Lock(uint32_t offset, uint32_t size, uint32_t) {
    if (m_locked || offset > m_bytes.size())
        return nullptr;
    if (size != 0 && static_cast<size_t>(offset) + size > m_bytes.size())
        return nullptr;
    m_locked = true;
    ++m_lockCount;
    return m_bytes.data() + offset;
}

void* RecordingIndexBuffer::Lock(uint32_t offset, uint32_t size, uint32_t) {
    if (m_locked || offset > m_bytes.size())
        return nullptr;
    if (size != 0 && static_cast<size_t>(offset) + size > m_bytes.size())
        return nullptr;
    m_locked = true;
    return m_bytes.data() + offset;
}

RecordingTexture::RecordingTexture(std::shared_ptr<int> liveCount, int width, int height, int levels,
                                   PixelFormat format, std::shared_ptr<int> uploadCount)
    : MemoryTexture(width, height, levels, format), m_liveCount(std::move(liveCount)),
      m_uploadCount(std::move(uploadCount)) {
    m_uploads.assign(static_cast<size_t>(LevelCount()), 0);
    ++*m_liveCount;
}

RecordingTexture::~RecordingTexture() {
    --*m_liveCount;
}

void RecordingTexture::UnlockLevel(int level) {
    if (EndLock(level)) {
        ++m_uploads[static_cast<size_t>(level)];
        if (m_uploadCount)
            ++*m_uploadCount;
        LetLevelGo(level);
    }
}

} // namespace platform::headless
