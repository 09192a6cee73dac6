// The input layer: reads the keyboard and the mouse once per frame. Key presses and releases go to a chain
// of key callbacks, mouse-button changes to a chain of mouse-button callbacks (the last added is called
// first; a callback returning 0 stops the event there); the key state, the buttons and the frame's mouse
// movement stay readable for polling. Lost devices are re-acquired silently; keys and buttons let go while
// a device was lost get one release when it is back.
#pragma once

#include "engine/core/ErrorResult.h"
#include "platform/input/InputDevices.h"

#include <cstdint>
#include <forward_list>
#include <memory>

// (user data, game key code, down) -> 0 stops the event from reaching the callbacks after this one.
using KeyCallback = int (*)(void* userData, int key, bool down);
// (user data, button 0-3, down) -> 0 stops the event from reaching the callbacks after this one.
using MouseButtonCallback = int (*)(void* userData, int button, bool down);

class InputLayer {
public:
    static constexpr int kKeyBufferSize = 16;

    InputLayer();
    ~InputLayer();
    InputLayer(const InputLayer&) = delete;
    InputLayer& operator=(const InputLayer&) = delete;

    // Creates both devices from the installed input system; the first poll afterwards delivers nothing.
    // A failure is reported in the result only: a missing device simply delivers no input.
    ErrorResult Init(bool exclusive);
    ErrorResult InitKeyboard(bool exclusive);
    ErrorResult InitMouse(bool exclusive);

    // Polls the keyboard, then the mouse. Always succeeds.
    ErrorResult Poll();
    ErrorResult PollKeyboard();
    ErrorResult PollMouse();

    void AddKeyHandler(KeyCallback callback, void* userData);
    void AddMouseButtonHandler(MouseButtonCallback callback, void* userData);

    // The key's state byte (bit 7 set while down).
    uint8_t GetKeyState(int key) const { return m_keys[key & 0xFF]; }
    // Non-zero while the button (0-3) is down.
    uint8_t GetMouseButton(int button) const { return button >= 0 && button < 4 ? m_buttons[button] : 0; }
    // The movement of the last poll: axis 0 x, 1 y, 2 wheel (120 per notch); 0 for other axes.
    int32_t GetMouseMovement(int axis) const { return axis >= 0 && axis < 3 ? m_movement[axis] : 0; }

private:
    template <typename Callback> struct Handler {
        Callback callback;
        void* userData;
    };

    void DispatchKey(int key, bool down);
    void DispatchMouseButton(int button, bool down);
    void LoseKeyboard();
    void LoseMouse();
    void ReleaseKeysLetGoDuringLoss(const uint8_t fresh[256], const platform::KeyRecord* records, int count);
    ErrorResult PollMouseOnce(bool retry);

    std::forward_list<Handler<KeyCallback>> m_keyHandlers;
    std::forward_list<Handler<MouseButtonCallback>> m_mouseHandlers;
    std::shared_ptr<platform::KeyboardDevice> m_keyboard;
    std::shared_ptr<platform::MouseDevice> m_mouse;
    uint8_t m_keys[256] = {};
    int32_t m_movement[3] = {};
    uint8_t m_buttons[4] = {};
    bool m_discardFirstPoll = false;

    // While a device is lost, the state of its last good poll, compared with the state when it is back.
    bool m_keyboardLost = false;
    uint8_t m_keysBeforeLoss[256] = {};
    bool m_mouseLost = false;
    uint8_t m_buttonsBeforeLoss[4] = {};
};

// The one input layer: made by the shell's Init, deleted by its Cleanup; null before and after.
extern InputLayer* g_inputLayer;
