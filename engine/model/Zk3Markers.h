// The 32-bit markers that open and close the sections of a zk3 model file, shared by its reader and the
// tool that writes it.
#pragma once

#include <cstdint>

namespace zk3markers {

constexpr uint32_t kMaterialsBegin = 0xF00D8345;
constexpr uint32_t kMaterialsEnd = 0xF00D8346;
constexpr uint32_t kNodesBegin = 0xDEFF2843;
constexpr uint32_t kNodesEnd = 0xDEFF2844;
constexpr uint32_t kNodeBegin = 0xFF0D8455;
constexpr uint32_t kKeysEnd = 0xDFFE9393;
constexpr uint32_t kValuesEnd = 0x2BC95478;
constexpr uint32_t kGeometryBegin = 0xBEEDDEEB;
constexpr uint32_t kGeometryEnd = 0xBEEDDEED;
constexpr uint32_t kMeshEnd = 0xBEED9393;

} // namespace zk3markers
