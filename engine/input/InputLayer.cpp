// Keyboard and mouse polling, handler chains and lost-device recovery.
#include "engine/input/InputLayer.h"

#include "engine/core/Log.h"

#include <cstring>

using platform::InputFailed;
using platform::KeyRecord;

InputLayer* g_inputLayer = nullptr;

InputLayer::InputLayer() = default;

InputLayer::~InputLayer() {
    if (m_keyboard)
        m_keyboard->Unacquire();
    m_keyboard.reset();
    if (m_mouse)
        m_mouse->Unacquire();
    m_mouse.reset();
}

ErrorResult InputLayer::Init(bool exclusive) {
    if (!platform::GetInputSystem())
        return MakeErrorResult(platform::kInputNoSystem, "Can't register with DirectInput");
    ErrorResult result = InitKeyboard(exclusive);
    if (result.Failed())
        return result;
    Log("Initialized keyboard successfully");
    result = InitMouse(exclusive);
    if (result.Failed())
        return result;
    Log("Initialized mouse successfully");
    m_discardFirstPoll = true;
    return {};
}

ErrorResult InputLayer::InitKeyboard(bool exclusive) {
    platform::InputSystem* system = platform::GetInputSystem();
    if (!system)
        return MakeErrorResult(platform::kInputNoSystem, "Can't obtain keyboard interface");
    std::shared_ptr<platform::KeyboardDevice> keyboard;
    int32_t code = system->CreateKeyboard(&keyboard);
    if (InputFailed(code) || !keyboard)
        return MakeErrorResult(InputFailed(code) ? code : platform::kInputNoDevice,
                               "Can't obtain keyboard interface");
    code = keyboard->SetCooperation(exclusive);
    if (InputFailed(code))
        return MakeErrorResult(code, "Can't set keyboard cooperative level");
    keyboard->SetBufferSize(kKeyBufferSize);
    m_keyboard = keyboard;
    return {};
}

ErrorResult InputLayer::InitMouse(bool exclusive) {
    platform::InputSystem* system = platform::GetInputSystem();
    if (!system)
        return MakeErrorResult(platform::kInputNoSystem, "Couldn't obtain mouse interface");
    std::shared_ptr<platform::MouseDevice> mouse;
    int32_t code = system->CreateMouse(&mouse);
    if (InputFailed(code) || !mouse)
        return MakeErrorResult(InputFailed(code) ? code : platform::kInputNoDevice,
                               "Couldn't obtain mouse interface");
    code = mouse->SetCooperation(exclusive);
    if (InputFailed(code))
        return MakeErrorResult(code, "Couldn't set coop level");
    m_mouse = mouse;
    PollMouse();
    return {};
}

ErrorResult InputLayer::Poll() {
    PollKeyboard();
    PollMouse();
    m_discardFirstPoll = false;
    return {};
}

void InputLayer::LoseKeyboard() {
    if (!m_keyboardLost) {
        std::memcpy(m_keysBeforeLoss, m_keys, sizeof m_keys);
        m_keyboardLost = true;
    }
    std::memset(m_keys, 0, sizeof m_keys);
}

void InputLayer::LoseMouse() {
    if (!m_mouseLost) {
        std::memcpy(m_buttonsBeforeLoss, m_buttons, sizeof m_buttons);
        m_mouseLost = true;
    }
    std::memset(m_buttons, 0, sizeof m_buttons);
    std::memset(m_movement, 0, sizeof m_movement);
}

ErrorResult InputLayer::PollKeyboard() {
    if (!m_keyboard)
        return {};

    uint8_t fresh[256];
    int32_t code = m_keyboard->GetState(fresh);
    if (InputFailed(code)) {
        LoseKeyboard();
        code = m_keyboard->Acquire();
        if (InputFailed(code))
            return MakeErrorResult(code, "Couldn't acquire keyboard");
        Log("Reacquired keyboard");
        return {};
    }
    if (code > 0 && InputFailed(m_keyboard->GetState(fresh))) {
        LoseKeyboard();
        return {};
    }

    KeyRecord records[kKeyBufferSize];
    int count = kKeyBufferSize;
    code = m_keyboard->GetRecords(records, &count);
    if (code != 0) {
        Log("Keyboard lost");
        LoseKeyboard();
        code = m_keyboard->Acquire();
        if (InputFailed(code)) {
            Log("Couldn't acquire keyboard");
            return MakeErrorResult(code, "Couldn't acquire keyboard");
        }
        Log("Recquired keyboard");
        return {};
    }

    std::memcpy(m_keys, fresh, sizeof m_keys);
    if (m_discardFirstPoll) {
        std::memset(m_keys, 0, sizeof m_keys);
        m_keyboardLost = false;
        return {};
    }
    if (m_keyboardLost) {
        m_keyboardLost = false;
        ReleaseKeysLetGoDuringLoss(fresh, records, count);
    }
    for (int i = 0; i < count; ++i)
        DispatchKey(records[i].key, (records[i].data & 0x80) != 0);
    return {};
}

// The records of this poll tell what happened since the device came back; the keys' state just before
// them is the fresh state with each recorded key's first transition undone.
void InputLayer::ReleaseKeysLetGoDuringLoss(const uint8_t fresh[256], const KeyRecord* records, int count) {
    bool downBeforeRecords[256];
    bool recorded[256] = {};
    for (int key = 0; key < 256; ++key)
        downBeforeRecords[key] = (fresh[key] & 0x80) != 0;
    for (int i = 0; i < count; ++i) {
        int key = records[i].key;
        if (recorded[key])
            continue;
        recorded[key] = true;
        downBeforeRecords[key] = (records[i].data & 0x80) == 0;
    }
    for (int key = 0; key < 256; ++key) {
        if ((m_keysBeforeLoss[key] & 0x80) && !downBeforeRecords[key])
            DispatchKey(key, false);
    }
}

ErrorResult InputLayer::PollMouse() {
    return PollMouseOnce(true);
}

ErrorResult InputLayer::PollMouseOnce(bool retry) {
    std::memset(m_movement, 0, sizeof m_movement);
    if (!m_mouse)
        return {};

    platform::MouseState state;
    int32_t code = m_mouse->GetState(&state);
    if (InputFailed(code)) {
        LoseMouse();
        code = m_mouse->Acquire();
        if (InputFailed(code))
            return MakeErrorResult(code, "Can't acquire mouse");
        Log("Reacquired mouse");
        if (retry)
            PollMouseOnce(false);
        return {};
    }

    const uint8_t* previous = m_mouseLost ? m_buttonsBeforeLoss : m_buttons;
    uint8_t before[4];
    std::memcpy(before, previous, sizeof before);
    m_mouseLost = false;
    for (int button = 0; button < 4; ++button) {
        uint8_t now = state.buttons[button] >> 7;
        m_buttons[button] = now;
        if (now != before[button])
            DispatchMouseButton(button, now != 0);
    }
    m_movement[0] = state.x;
    m_movement[1] = state.y;
    m_movement[2] = state.wheel;
    return {};
}

void InputLayer::AddKeyHandler(KeyCallback callback, void* userData) {
    m_keyHandlers.push_front({callback, userData});
}

void InputLayer::AddMouseButtonHandler(MouseButtonCallback callback, void* userData) {
    m_mouseHandlers.push_front({callback, userData});
}

void InputLayer::DispatchKey(int key, bool down) {
    for (const Handler<KeyCallback>& handler : m_keyHandlers) {
        if (handler.callback(handler.userData, key, down) == 0)
            break;
    }
}

void InputLayer::DispatchMouseButton(int button, bool down) {
    for (const Handler<MouseButtonCallback>& handler : m_mouseHandlers) {
        if (handler.callback(handler.userData, button, down) == 0)
            break;
    }
}
