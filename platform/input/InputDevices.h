// Keyboard and mouse devices: buffered key records and the key state by game key code
// (platform/input/KeyCodes.h), mouse movement, wheel and four buttons. Devices are foreground devices: they
// can be acquired only while the game's window has the input focus, and they are lost (unacquired) when it
// loses the focus.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

// Results of device calls: 0 success, positive success with a notice, negative failure.
enum InputResult : int32_t {
    kInputOk = 0,
    kInputNoEffect = 1,       // acquiring an acquired device, unacquiring an unacquired one
    kInputBufferOverflow = 2, // key records were lost since the last read
    kInputNotAcquired = -1,   // the device is not acquired: never acquired, or lost since
    kInputNoFocus = -2,       // a foreground device cannot be acquired while the window has no focus
    kInputNoDevice = -3,      // the system has no such device
    kInputNotBuffered = -4,   // records asked for while the buffer size is 0
    kInputNoSystem = -5,      // no input system was installed
};

inline bool InputFailed(int32_t result) {
    return result < 0;
}

// One buffered key event: the game key code and the data byte (bit 7 set when the key went down).
struct KeyRecord {
    uint8_t key = 0;
    uint8_t data = 0;
    uint32_t timeMs = 0;
    uint32_t sequence = 0;
};

// The mouse state of one read: movement since the previous read (the wheel in 120 units per notch, away
// from the user positive) and the four buttons (left, right, middle, fourth), bit 7 set while down.
struct MouseState {
    int32_t x = 0;
    int32_t y = 0;
    int32_t wheel = 0;
    uint8_t buttons[4] = {};
};

constexpr int kWheelUnitsPerNotch = 120;

class KeyboardDevice {
public:
    virtual ~KeyboardDevice() = default;
    // Exclusive access keeps the keys from other programs where the backend can; foreground always.
    virtual int32_t SetCooperation(bool exclusive) = 0;
    // Records kept between two reads; further records are lost and the next read reports the overflow.
    virtual int32_t SetBufferSize(int records) = 0;
    // kInputNoFocus while the window has no focus; kInputNoEffect when acquired already. Acquiring starts
    // with an empty record buffer.
    virtual int32_t Acquire() = 0;
    virtual int32_t Unacquire() = 0;
    // The 256-byte key state indexed by game key code, bit 7 set while down. kInputNotAcquired (and the state
    // left alone) unless acquired.
    virtual int32_t GetState(uint8_t state[256]) = 0;
    // Takes up to *count records, oldest first; *count receives how many were taken (0 on failure).
    // kInputBufferOverflow when records were lost since the previous read (the kept ones are returned).
    virtual int32_t GetRecords(KeyRecord* records, int* count) = 0;
};

class MouseDevice {
public:
    virtual ~MouseDevice() = default;
    virtual int32_t SetCooperation(bool exclusive) = 0;
    virtual int32_t Acquire() = 0;
    virtual int32_t Unacquire() = 0;
    // Movement since the previous read and the buttons; kInputNotAcquired (state untouched) unless acquired.
    virtual int32_t GetState(MouseState* state) = 0;
};

// The source of devices; one per process, installed by main() or the tests.
class InputSystem {
public:
    virtual ~InputSystem() = default;
    virtual int32_t CreateKeyboard(std::shared_ptr<KeyboardDevice>* device) = 0;
    virtual int32_t CreateMouse(std::shared_ptr<MouseDevice>* device) = 0;
};

// The installed input system, or null. The caller keeps ownership; null uninstalls.
void SetInputSystem(InputSystem* system);
InputSystem* GetInputSystem();

} // namespace platform
