// A textured ribbon that follows a moving point and fades along its length: boat wakes and projectile
// smoke. The owner moves the head every frame; the strip keeps a short history of where the head has been,
// samples it at regular ages and builds one quad per step, each its own draw item so that the translucent
// pass can sort it.
#pragma once

#include "engine/core/SceneNode.h"
#include "platform/graphics/GraphicsDevice.h"
#include "platform/math/MathTypes.h"

#include <memory>
#include <vector>

class Texture;
struct RenderItem;

class TrailStrip : public SceneNode {
public:
    // Takes a reference on the texture (may be null). A length or segment of 0 or less counts as 0: such a
    // strip samples only its head and its oldest age.
    TrailStrip(Texture* texture, int red, int green, int blue, float length, float segment, float headWidth,
               float tailWidth, bool cameraFacing, bool fade, float scrollSpeed);
    ~TrailStrip() override;

    // Moves the history on by dt and rebuilds the quads; nothing happens for |dt| < 0.00001 or without a
    // current camera.
    void Update(float dt) override;
    // Draws the item's quad; 0 when it is not among the quads built by the last update.
    int Render(RenderItem* item) override;
    // The position along the history at an age (extrapolated beyond the oldest point).
    void Sample(float age, platform::Vec3& out) const;

    void SetHead(const platform::Vec3& head) { m_head = head; }
    const platform::Vec3& GetHead() const { return m_head; }
    // Owners set it back to 0 to restart the trail.
    void SetElapsed(float elapsed) { m_elapsed = elapsed; }
    // For an owner that keeps strips for reuse: Park gives the draw items back to the engine (nothing is
    // drawn); Restart takes them again and starts the strip anew at the head, as a strip just made with the
    // same arguments would start, its buffers kept.
    void Park();
    void Restart(const platform::Vec3& head);
    float GetElapsed() const { return m_elapsed; }
    int GetDrawnQuads() const { return m_drawnQuads; }
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    int GetHistoryCapacity() const { return m_capacity; }
    int GetHistoryCount() const { return m_count; }
    RenderItem* GetItem(int index) const { return m_items[index]; }
    platform::VertexBuffer* GetVertexBuffer() const { return m_vertices.get(); }
    Texture* GetTexture() const { return m_texture; }

    static constexpr int kVertexBytes = 24;

private:
    void TakeItems();

public:
private:
    struct Point {
        platform::Vec3 position;
        float age = 0;
    };

    Texture* m_texture;
    uint32_t m_red, m_green, m_blue;
    float m_length;
    float m_segment;
    float m_step; // the sampling step: the segment, widened when the items had to be capped
    float m_headWidth, m_tailWidth;
    bool m_cameraFacing;
    bool m_fade;
    float m_scrollSpeed;
    platform::Vec3 m_head;
    float m_elapsed = 0;
    std::vector<Point> m_history;
    int m_capacity = 0;
    int m_count = 0;
    float m_sampleTimer = 0;
    float m_sampleInterval = 0;
    std::vector<RenderItem*> m_items;
    std::unique_ptr<platform::IndexBuffer> m_indices;
    std::unique_ptr<platform::VertexBuffer> m_vertices;
    int m_drawnQuads = 0;
};
