// HeightGrid: sampling a terrain node once, and the bilinear lookup with its box and index bounds.
#include "battlefield/environment/HeightGrid.h"

#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"

#include <algorithm>

HeightGrid::HeightGrid(int size, ModelInstance* instance, int node) : m_size(size > 0 ? size : 0) {
    const bool bounded = instance && m_size > 0 &&
                         instance->GetNodeBounds(node, m_minX, m_maxX, m_minY, m_maxY, m_minZ, m_maxZ);
    if (!instance || !bounded) {
        // The inverted box GetNodeBounds leaves makes every point fall outside it.
        m_minX = m_minY = m_minZ = -kNoHeight;
        m_maxX = m_maxY = m_maxZ = kNoHeight;
        return;
    }
    const int last = m_size - 1;
    m_stepX = last > 0 ? (m_maxX - m_minX) / static_cast<float>(last) : 1.0f;
    m_stepY = last > 0 ? (m_maxY - m_minY) / static_cast<float>(last) : 1.0f;
    std::vector<float> xs(static_cast<size_t>(m_size)), ys(static_cast<size_t>(m_size));
    for (int k = 0; k < m_size; ++k) {
        xs[static_cast<size_t>(k)] = m_minX + static_cast<float>(k) * m_stepX;
        ys[static_cast<size_t>(k)] = m_minY + static_cast<float>(k) * m_stepY;
    }
    m_samples.resize(static_cast<size_t>(m_size) * static_cast<size_t>(m_size));
    instance->GetHeightsAt(node, xs.data(), m_size, ys.data(), m_size, m_samples.data());
    for (float& sample : m_samples)
        sample = std::max(sample, -1.0f);
}

float HeightGrid::GetSample(int row, int column) const {
    if (m_samples.empty() || row < 0 || row >= m_size || column < 0 || column >= m_size)
        return 0.0f;
    return m_samples[static_cast<size_t>(row) * m_size + column];
}

float HeightGrid::HeightAt(float x, float y) const {
    // Written so that a NaN coordinate fails the test and counts as outside.
    if (m_samples.empty() || !(x > m_minX && x < m_maxX && y > m_minY && y < m_maxY))
        return kNoHeight;
    // The open box leaves both steps above 0. Rounding can put a point just inside the far edge on the last
    // sample: the cell index stays within 0 .. N - 2 and the fractions within [0, 1], so every corner read
    // lies in the grid (a grid of one sample reads it four times).
    const float lastCell = static_cast<float>(std::max(m_size - 2, 0));
    const int ix = static_cast<int>(std::clamp((x - m_minX) / m_stepX, 0.0f, lastCell));
    const int iy = static_cast<int>(std::clamp((y - m_minY) / m_stepY, 0.0f, lastCell));
    const int ix1 = std::min(ix + 1, m_size - 1), iy1 = std::min(iy + 1, m_size - 1);
    const float x0 = m_minX + static_cast<float>(ix) * m_stepX;
    const float y0 = m_minY + static_cast<float>(iy) * m_stepY;
    auto at = [this](int row, int column) {
        return std::max(m_samples[static_cast<size_t>(row) * m_size + column], 0.0f);
    };
    const float h00 = at(iy, ix), h10 = at(iy, ix1), h01 = at(iy1, ix), h11 = at(iy1, ix1);
    const float fx = std::clamp((x - x0) / m_stepX, 0.0f, 1.0f);
    const float fy = std::clamp((y - y0) / m_stepY, 0.0f, 1.0f);
    const float w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
    const float sum = w00 + w10 + w01 + w11;
    const float weighted = w00 * h00 + w10 * h10 + w01 * h01 + w11 * h11;
    return sum != 0 ? weighted / sum : weighted;
}
