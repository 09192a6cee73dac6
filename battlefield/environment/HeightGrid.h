// HeightGrid: a node's terrain sampled once into an N x N grid of heights over its world box, so that the
// height under a point costs a bilinear lookup instead of a mesh test.
#pragma once

#include <vector>

class ModelInstance;

class HeightGrid {
public:
    // Samples the node's surface (ModelInstance::GetHeightAt) at N x N points spread evenly over its world
    // box; a point where the node has no surface, or lies lower, is stored as -1. A node without vertices
    // (or no node) leaves the grid empty: it samples nothing and HeightAt answers kNoHeight everywhere.
    HeightGrid(int size, ModelInstance* instance, int node);

    // The bilinear height at (x, y), each negative sample counting as 0 (the sea floor reads as sea level);
    // kNoHeight on or outside the box's edges, for a NaN coordinate and for an empty grid.
    float HeightAt(float x, float y) const;

    bool IsEmpty() const { return m_samples.empty(); }
    int GetSize() const { return m_size; }
    // Sample of row i (y = minY + i x stepY), column j (x = minX + j x stepX); 0 for an empty grid.
    float GetSample(int row, int column) const;
    float GetStepX() const { return m_stepX; }
    float GetStepY() const { return m_stepY; }
    float GetMinX() const { return m_minX; }
    float GetMaxX() const { return m_maxX; }
    float GetMinY() const { return m_minY; }
    float GetMaxY() const { return m_maxY; }
    float GetMinZ() const { return m_minZ; }
    float GetMaxZ() const { return m_maxZ; }

private:
    std::vector<float> m_samples; // row by row
    float m_stepX = 1;
    float m_stepY = 1;
    int m_size = 0;
    float m_minX, m_maxX, m_minY, m_maxY, m_minZ, m_maxZ;
};
