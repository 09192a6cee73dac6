// GridLines: the model viewer's ground grid, a line list on the plane z = 0 in the opaque pass.
#pragma once

#include "engine/core/SceneNode.h"
#include "platform/graphics/GraphicsDevice.h"

#include <memory>

class GridLines : public SceneNode {
public:
    ~GridLines() override;

    // Lines parallel to the Y axis at min x, min x + spacing, ... and parallel to the X axis likewise; a
    // spacing of 0 gives one line of each family. False (and no grid) when a maximum lies below its minimum,
    // the spacing is negative or not finite, the lines would need more vertices than 16-bit indices reach,
    // or a buffer cannot be made or locked.
    bool Build(float minX, float maxX, float minY, float maxY, float spacing, platform::Argb colour);
    // Draws the lines; returns their number.
    int Render(RenderItem* item) override;

    int GetLinesX() const { return m_linesX; }
    int GetLinesY() const { return m_linesY; }
    // The vertex positions and indices as built (for the viewer's tests and tools).
    platform::VertexBuffer* GetVertexBuffer() const { return m_vertices.get(); }
    platform::IndexBuffer* GetIndexBuffer() const { return m_indices.get(); }

private:
    void Release();

    float m_minX = 0, m_maxX = 0, m_minY = 0, m_maxY = 0, m_spacing = 0;
    int m_linesX = 0, m_linesY = 0;
    std::unique_ptr<platform::VertexBuffer> m_vertices;
    std::unique_ptr<platform::IndexBuffer> m_indices;
    int m_vertexCount = 0, m_indexCount = 0;
    platform::Argb m_colour = 0;
    RenderItem* m_item = nullptr;
};
