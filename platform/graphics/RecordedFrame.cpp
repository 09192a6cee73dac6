// The recorded frame's file: a tag, then every field little-endian, vectors as a count and their items.
#include "platform/graphics/RecordedFrame.h"

#include "platform/ByteReader.h"

#include <cstdio>
#include <cstring>

namespace platform {

namespace {

constexpr uint32_t kTag = 0x32465246; // "FRF2"
// Sides above this and chains longer than this are damage, not pictures.
constexpr uint32_t kMaxSide = 16384;
constexpr uint32_t kMaxLevels = 15;

class Writer {
public:
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, sizeof v);
        U32(v);
    }
    void Bytes(const uint8_t* data, size_t size) {
        U32(static_cast<uint32_t>(size));
        bytes.insert(bytes.end(), data, data + size);
    }
    void Colour(const ColorValue& c) {
        F32(c.r);
        F32(c.g);
        F32(c.b);
        F32(c.a);
    }
    void Vector(const Vec3& v) {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
    void MatrixOf(const Matrix& m) {
        for (const auto& row : m.m)
            for (float f : row)
                F32(f);
    }
    std::vector<uint8_t> bytes;
};

class Reader {
public:
    Reader(const std::vector<uint8_t>& data) : m_reader(data.data(), data.size()) {}
    bool ok = true;
    uint32_t U32() {
        uint32_t v = 0;
        ok = ok && m_reader.ReadU32(v);
        return v;
    }
    float F32() {
        float f = 0;
        ok = ok && m_reader.ReadF32(f);
        return f;
    }
    // A count of items of itemBytes each that must fit in what is left of the file.
    uint32_t Count(size_t itemBytes) {
        uint32_t n = U32();
        if (ok && itemBytes > 0 && n > m_reader.Remaining() / itemBytes)
            ok = false;
        return ok ? n : 0;
    }
    void Bytes(std::vector<uint8_t>& out) {
        uint32_t n = Count(1);
        const uint8_t* p = ok ? m_reader.ReadBytes(n) : nullptr;
        if (p)
            out.assign(p, p + n);
        else
            out.clear();
    }
    void Colour(ColorValue& c) {
        c.r = F32();
        c.g = F32();
        c.b = F32();
        c.a = F32();
    }
    void Vector(Vec3& v) {
        v.x = F32();
        v.y = F32();
        v.z = F32();
    }
    void MatrixOf(Matrix& m) {
        for (auto& row : m.m)
            for (float& f : row)
                f = F32();
    }
    bool AtEnd() const { return m_reader.AtEnd(); }

private:
    ByteReader m_reader;
};

void WriteFormat(Writer& w, const VertexFormat& f) {
    w.U32(static_cast<uint32_t>(f.position));
    w.U32(f.normal);
    w.U32(f.diffuse);
    w.U32(f.specular);
    w.U32(f.texCoordSets);
    for (uint8_t size : f.texCoordSize)
        w.U32(size);
}

void ReadFormat(Reader& r, VertexFormat& f) {
    uint32_t position = r.U32();
    f.position = position == 1 ? VertexPosition::XyzRhw : VertexPosition::Xyz;
    f.normal = r.U32() != 0;
    f.diffuse = r.U32() != 0;
    f.specular = r.U32() != 0;
    uint32_t sets = r.U32();
    f.texCoordSets = static_cast<uint8_t>(sets);
    for (uint8_t& size : f.texCoordSize) {
        uint32_t s = r.U32();
        if (s < 1 || s > 4)
            r.ok = false;
        size = static_cast<uint8_t>(s);
    }
    if (position > 1 || sets > 3)
        r.ok = false;
}

} // namespace

bool RecordedFrame::Save(const std::string& path) const {
    Writer w;
    w.U32(kTag);
    w.U32(static_cast<uint32_t>(width));
    w.U32(static_cast<uint32_t>(height));
    w.U32(cleared);
    w.U32(clearColour);
    w.U32(static_cast<uint32_t>(light.type));
    w.Colour(light.diffuse);
    w.Colour(light.specular);
    w.Colour(light.ambient);
    w.Vector(light.position);
    w.Vector(light.direction);
    for (float f : {light.range, light.falloff, light.attenuation0, light.attenuation1, light.attenuation2,
                    light.theta, light.phi})
        w.F32(f);
    w.U32(lightEnabled);
    w.U32(static_cast<uint32_t>(textures.size()));
    for (const RecordedTexture& texture : textures) {
        w.U32(static_cast<uint32_t>(texture.levels.size()));
        for (const RecordedTexture::Level& level : texture.levels) {
            w.U32(static_cast<uint32_t>(level.width));
            w.U32(static_cast<uint32_t>(level.height));
            w.Bytes(level.bgra.data(), level.bgra.size());
        }
    }
    w.U32(static_cast<uint32_t>(draws.size()));
    for (const RecordedDraw& draw : draws) {
        w.U32(static_cast<uint32_t>(draw.type));
        w.U32(draw.primitiveCount);
        WriteFormat(w, draw.format);
        w.Bytes(draw.vertices.data(), draw.vertices.size());
        w.U32(static_cast<uint32_t>(draw.indices.size()));
        for (uint16_t index : draw.indices)
            w.U32(index);
        w.U32(static_cast<uint32_t>(draw.texture));
        for (uint32_t v : draw.renderStates)
            w.U32(v);
        for (uint32_t v : draw.stageStates)
            w.U32(v);
        for (const Matrix* m : {&draw.world, &draw.view, &draw.projection, &draw.texture0})
            w.MatrixOf(*m);
        w.Colour(draw.material.diffuse);
        w.Colour(draw.material.ambient);
        w.Colour(draw.material.specular);
        w.Colour(draw.material.emissive);
        w.F32(draw.material.power);
        for (int v : {draw.exclusion.left, draw.exclusion.top, draw.exclusion.right, draw.exclusion.bottom})
            w.U32(static_cast<uint32_t>(v));
    }
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    bool written = std::fwrite(w.bytes.data(), 1, w.bytes.size(), out) == w.bytes.size();
    return std::fclose(out) == 0 && written;
}

bool RecordedFrame::Load(const std::string& path, std::string* error) {
    auto fail = [error](const char* why) {
        if (error)
            *error = why;
        return false;
    };
    std::vector<uint8_t> data;
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return fail("cannot be opened");
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0)
        data.insert(data.end(), chunk, chunk + got);
    std::fclose(in);

    Reader r(data);
    *this = RecordedFrame{};
    if (r.U32() != kTag || !r.ok)
        return fail("is not a recorded frame");
    width = static_cast<int>(r.U32());
    height = static_cast<int>(r.U32());
    cleared = r.U32() != 0;
    clearColour = r.U32();
    uint32_t type = r.U32();
    if (type < 1 || type > 3)
        return fail("has a damaged light");
    light.type = static_cast<LightType>(type);
    r.Colour(light.diffuse);
    r.Colour(light.specular);
    r.Colour(light.ambient);
    r.Vector(light.position);
    r.Vector(light.direction);
    for (float* f : {&light.range, &light.falloff, &light.attenuation0, &light.attenuation1,
                     &light.attenuation2, &light.theta, &light.phi})
        *f = r.F32();
    lightEnabled = r.U32() != 0;
    if (width <= 0 || height <= 0 || static_cast<uint32_t>(width) > kMaxSide ||
        static_cast<uint32_t>(height) > kMaxSide)
        return fail("has a damaged size");

    uint32_t textureCount = r.Count(4);
    textures.resize(textureCount);
    for (RecordedTexture& texture : textures) {
        uint32_t levels = r.Count(12);
        if (levels > kMaxLevels)
            return fail("has a damaged texture");
        texture.levels.resize(levels);
        for (RecordedTexture::Level& level : texture.levels) {
            uint32_t w = r.U32(), h = r.U32();
            r.Bytes(level.bgra);
            if (!r.ok || w < 1 || h < 1 || w > kMaxSide || h > kMaxSide ||
                level.bgra.size() != static_cast<size_t>(w) * h * 4)
                return fail("has a damaged texture");
            level.width = static_cast<int>(w);
            level.height = static_cast<int>(h);
        }
    }

    uint32_t drawCount = r.Count(4);
    draws.resize(drawCount);
    for (RecordedDraw& draw : draws) {
        uint32_t primitive = r.U32();
        if (primitive < 1 || primitive > 6)
            return fail("has a damaged draw");
        draw.type = static_cast<PrimitiveType>(primitive);
        draw.primitiveCount = r.U32();
        ReadFormat(r, draw.format);
        r.Bytes(draw.vertices);
        uint32_t indexCount = r.Count(4);
        draw.indices.resize(indexCount);
        for (uint16_t& index : draw.indices)
            index = static_cast<uint16_t>(r.U32());
        int32_t texture = static_cast<int32_t>(r.U32());
        if (texture < -1 || texture >= static_cast<int32_t>(textures.size()))
            return fail("has a draw with a damaged texture number");
        draw.texture = texture;
        for (uint32_t& v : draw.renderStates)
            v = r.U32();
        for (uint32_t& v : draw.stageStates)
            v = r.U32();
        for (Matrix* m : {&draw.world, &draw.view, &draw.projection, &draw.texture0})
            r.MatrixOf(*m);
        r.Colour(draw.material.diffuse);
        r.Colour(draw.material.ambient);
        r.Colour(draw.material.specular);
        r.Colour(draw.material.emissive);
        draw.material.power = r.F32();
        for (int* v :
             {&draw.exclusion.left, &draw.exclusion.top, &draw.exclusion.right, &draw.exclusion.bottom})
            *v = static_cast<int32_t>(r.U32());
        if (!r.ok)
            return fail("is cut short");
        if (!(ClipToTarget(draw.exclusion, width, height) == draw.exclusion))
            return fail("has a draw with a damaged exclusion");
        // Every index and the vertices it names must lie in the draw's vertices.
        uint32_t stride = static_cast<uint32_t>(draw.format.Stride());
        size_t vertexCount = draw.vertices.size() / stride;
        if (draw.vertices.size() % stride != 0)
            return fail("has a draw with damaged vertices");
        for (uint16_t index : draw.indices)
            if (index >= vertexCount)
                return fail("has a draw with an index beyond its vertices");
        size_t needed = PrimitiveVertexCount(draw.type, draw.primitiveCount);
        if ((draw.indices.empty() ? vertexCount : draw.indices.size()) < needed)
            return fail("has a draw with fewer vertices than its primitives take");
    }
    if (!r.ok)
        return fail("is cut short");
    if (!r.AtEnd())
        return fail("has bytes after its end");
    return true;
}

} // namespace platform
