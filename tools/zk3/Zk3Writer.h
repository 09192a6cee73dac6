// Writes zk3 model and animation files of every version (1 to 5) from an in-memory description, and reads
// that description from a small line-based text form. Tests build their fixtures with it; the data set
// builds its models with it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk3 {

constexpr uint32_t kMeshNodeType = 0xF00F0002;
constexpr uint32_t kPlainNodeType = 0xF00F0001;

struct Material {
    uint32_t id = 0;
    float ambient[3] = {1, 1, 1};
    float diffuse[3] = {1, 1, 1};
    float specular[3] = {1, 1, 1};
    bool emissiveFromDiffuse = false;
    bool twoSided = false;
    std::string texture; // empty: no texture
    bool linear = true;
};

// One key as the file stores it: the rotation is the conjugate of the rotation the program uses.
struct Key {
    float time = 0;
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    float scale = 1;
};

struct Vertex {
    float position[3] = {0, 0, 0};
    float normal[3] = {0, 0, 1};
    uint32_t color = 0xFFFFFFFF;
    float u = 0, v = 0;
};

struct Face {
    uint32_t index[3] = {0, 0, 0};
    uint32_t extra = 0;
};

struct NamedValue {
    std::string name;
    uint32_t value = 0;
};

struct Node {
    int slot = -1; // -1: assigned depth-first when written
    uint32_t type = kPlainNodeType;
    std::string name;
    std::vector<Key> keys;
    std::vector<NamedValue> values;
    std::vector<Vertex> vertices;
    std::vector<Face> faces;
    uint32_t material = 0;
    std::vector<Node> children;
};

struct File {
    int version = 5;
    uint32_t magic = 0;     // 0: 0xDAFA0000 | version
    int64_t nodeCount = -1; // -1: the number of nodes in the tree
    float start = 0, end = 0;
    std::vector<Material> materials;
    bool hasRoot = false;
    Node root;
};

// Gives every node whose slot is -1 the next free slot, depth-first.
void AssignSlots(File& file);
int CountNodes(const Node& node);

// Serialises the file as its version says (slots assigned first). Versions above 5 are written as 5.
std::vector<uint8_t> Write(File file);
// Write, then the bytes into a file. False when the file cannot be written.
bool WriteFile(const File& file, const std::string& path);

// Quaternion helpers in the program's convention (x, y, z, w); FileRotation gives the conjugate the file
// stores.
void AxisAngle(float ax, float ay, float az, float radians, float out[4]);
void FileRotation(const float programRotation[4], float out[4]);

// Geometry helpers appending to a mesh node (its type becomes a mesh). Triangles wind counter-clockwise
// seen from outside, the file's convention. Colours are A8R8G8B8.
void AddBox(Node& node, const float centre[3], const float size[3], uint32_t color);
// A closed cylinder (or cone when the radii differ) from a to b.
void AddCylinder(Node& node, const float a[3], const float b[3], float radiusA, float radiusB, int segments,
                 uint32_t color);
// A single triangle with its face normal.
void AddTriangle(Node& node, const float a[3], const float b[3], const float c[3], uint32_t color);

// Parses the text form (see the tool's usage text). False with a message naming the line on error.
bool ParseDescription(std::string_view text, File& out, std::string& error);

} // namespace zk3
