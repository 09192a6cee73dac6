// The render-state cache: switches to device states, sent only when they change.
#include "engine/render/RenderStateCache.h"

#include "engine/render/Texture.h"
#include "engine/render/VideoSetup.h"

using platform::RenderState;
using platform::TextureStageState;

namespace {

template <typename E> uint32_t V(E e) {
    return static_cast<uint32_t>(e);
}

} // namespace

RenderStateCache::RenderStateCache(platform::GraphicsDevice* device) : m_device(device ? device : g_device) {
    Reset();
}

void RenderStateCache::Send(RenderState state, uint32_t value) {
    if (m_device)
        m_device->SetRenderState(state, value);
}

void RenderStateCache::SendStage(int stage, TextureStageState state, uint32_t value) {
    if (m_device)
        m_device->SetTextureStageState(stage, state, value);
}

void RenderStateCache::Reset() {
    m_unlit = m_blend = m_depthTest = m_noDepthWrite = m_cull = m_fill = m_colourSource = -1;
    for (int stage = 0; stage < kStages; ++stage) {
        m_textures[stage] = nullptr;
        if (m_device)
            m_device->SetTexture(stage, nullptr);
        SendStage(stage, TextureStageState::ColorOp, V(platform::TextureOp::Disable));
        SendStage(stage, TextureStageState::AlphaOp, V(platform::TextureOp::Disable));
        m_filters[stage] = -1;
        m_addressing[stage] = -1;
    }
}

void RenderStateCache::SetStates(int unlit, int blend, int depthTest, int noDepthWrite, int cull, int fill,
                                 int colourSource) {
    if (unlit != -1 && unlit != m_unlit) {
        m_unlit = unlit;
        Send(RenderState::Lighting, unlit == 0 ? 1 : 0);
    }
    if (blend != -1 && blend != m_blend) {
        m_blend = blend;
        if (blend == kOpaque) {
            Send(RenderState::SrcBlend, V(platform::BlendFactor::One));
            Send(RenderState::DestBlend, V(platform::BlendFactor::Zero));
            Send(RenderState::AlphaBlendEnable, 0);
        } else if (blend == kAlpha || blend == kAdditive) {
            Send(RenderState::SrcBlend, V(platform::BlendFactor::SrcAlpha));
            Send(RenderState::DestBlend,
                 V(blend == kAlpha ? platform::BlendFactor::InvSrcAlpha : platform::BlendFactor::One));
            Send(RenderState::AlphaBlendEnable, 1);
            Send(RenderState::AlphaRef, 1);
            Send(RenderState::AlphaTestEnable, 1);
            Send(RenderState::AlphaFunc, V(platform::CompareFunc::GreaterEqual));
        }
    }
    if (depthTest != -1 && depthTest != m_depthTest) {
        m_depthTest = depthTest;
        if (depthTest == kDepthEqual)
            Send(RenderState::ZFunc, V(platform::CompareFunc::Equal));
        else if (depthTest == kDepthLessEqual)
            Send(RenderState::ZFunc, V(platform::CompareFunc::LessEqual));
    }
    if (noDepthWrite != -1 && noDepthWrite != m_noDepthWrite) {
        m_noDepthWrite = noDepthWrite;
        if (noDepthWrite == 0)
            Send(RenderState::ZWriteEnable, 1);
        else if (noDepthWrite == 1)
            Send(RenderState::ZWriteEnable, g_zBufferToggle ? 0 : 1);
    }
    if (cull != -1 && cull != m_cull) {
        m_cull = cull;
        if (cull == kCullClockwise)
            Send(RenderState::CullMode, V(platform::CullMode::Clockwise));
        else if (cull == kCullCounterClockwise)
            Send(RenderState::CullMode, V(platform::CullMode::CounterClockwise));
        else if (cull == kCullNone)
            Send(RenderState::CullMode, V(platform::CullMode::None));
    }
    if (fill != -1 && fill != m_fill) {
        m_fill = fill;
        if (fill == kFillSolid)
            Send(RenderState::FillMode, V(platform::FillMode::Solid));
        else if (fill == kFillWireframe)
            Send(RenderState::FillMode, V(platform::FillMode::Wireframe));
    }
    if (colourSource != -1 && colourSource != m_colourSource) {
        m_colourSource = colourSource;
        if (colourSource == kVertexColours) {
            Send(RenderState::ColorVertex, 1);
            Send(RenderState::DiffuseMaterialSource, V(platform::MaterialSource::Color1));
            Send(RenderState::AmbientMaterialSource, V(platform::MaterialSource::Color1));
        } else if (colourSource == kMaterialColours) {
            Send(RenderState::ColorVertex, 0);
            Send(RenderState::DiffuseMaterialSource, V(platform::MaterialSource::Material));
            Send(RenderState::AmbientMaterialSource, V(platform::MaterialSource::Material));
        }
    }
}

void RenderStateCache::SetTextureStage(int stage, Texture* texture, int filter, int addressing) {
    if (stage < 0 || stage >= kStages)
        return;
    if (texture != m_textures[stage]) {
        m_textures[stage] = texture;
        if (texture) {
            if (stage == 0)
                texture->Bind(m_device);
            else
                texture->BindToStage(m_device, stage);
            SendStage(stage, TextureStageState::ColorOp, V(platform::TextureOp::Modulate));
            SendStage(stage, TextureStageState::AlphaOp, V(platform::TextureOp::Modulate));
        } else {
            if (m_device)
                m_device->SetTexture(stage, nullptr);
            SendStage(stage, TextureStageState::ColorOp, V(platform::TextureOp::Disable));
            SendStage(stage, TextureStageState::AlphaOp, V(platform::TextureOp::Disable));
        }
    }
    if (filter != -1 && filter != m_filters[stage]) {
        m_filters[stage] = filter;
        // The filters always go to stage 0; remember them there as well, so that a later request for stage 0
        // compares against what the device really has.
        m_filters[0] = filter;
        if (filter == 0 || filter == 1) {
            uint32_t value = V(filter == 0 ? platform::TextureFilter::None : platform::TextureFilter::Linear);
            SendStage(0, TextureStageState::MinFilter, value);
            SendStage(0, TextureStageState::MagFilter, value);
        }
    }
    if (addressing != -1 && addressing != m_addressing[stage]) {
        m_addressing[stage] = addressing;
        if (addressing == 0 || addressing == 1) {
            uint32_t value =
                V(addressing == 0 ? platform::TextureAddress::Wrap : platform::TextureAddress::Clamp);
            SendStage(stage, TextureStageState::AddressU, value);
            SendStage(stage, TextureStageState::AddressV, value);
        }
    }
}
