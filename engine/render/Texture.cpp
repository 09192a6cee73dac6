// Texture records: counting, binding and the last release.
#include "engine/render/Texture.h"

#include "engine/render/TextureManager.h"
#include "engine/render/VideoSetup.h"

void Texture::Release() {
    --m_refCount;
    if (m_refCount > 0)
        return;
    if (m_manager)
        m_manager->Unlink(this);
    delete this;
}

void Texture::Bind(platform::GraphicsDevice* device) {
    BindToStage(device, 0);
}

void Texture::BindToStage(platform::GraphicsDevice* device, int stage) {
    if (!device)
        device = g_device;
    if (device)
        device->SetTexture(stage, m_deviceTexture.get());
    m_usedThisFrame = true;
}
