// SDL keyboard, mouse and character events for the input devices.
#include "platform/sdl/SdlInput.h"

#include "platform/input/KeyCodes.h"
#include "platform/sdl/SdlBackends.h"
#include "platform/sdl/SdlEvents.h"

#include <cmath>

// The key table is indexed by USB keyboard usage numbers, which SDL's scancodes are.
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_1 == 30 && SDL_SCANCODE_RETURN == 40 &&
              SDL_SCANCODE_F1 == 58);
static_assert(SDL_SCANCODE_KP_ENTER == 88 && SDL_SCANCODE_LCTRL == 224 && SDL_SCANCODE_RGUI == 231);
static_assert(SDL_SCANCODE_AUDIONEXT == 258 && SDL_SCANCODE_SLEEP == 282);
static_assert(SDL_NUM_SCANCODES == platform::kPhysicalKeyCount);

namespace platform::sdl {
namespace {

// The live input system, set while one exists (the program makes one before the input layer).
SdlInput* g_liveInput = nullptr;

void ListenToPump(const SDL_Event& event, void* userData) {
    static_cast<SdlInput*>(userData)->HandleEvent(event);
}

// SDL numbers the buttons left 1, middle 2, right 3, then the side buttons; the game left 0, right 1,
// middle 2, fourth 3.
int GameButton(int sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_X1:
        return 3;
    default:
        return -1;
    }
}

unsigned GameButtonMask(uint32_t sdlMask) {
    unsigned mask = 0;
    for (int b = SDL_BUTTON_LEFT; b <= SDL_BUTTON_X1; ++b) {
        int game = GameButton(b);
        if (game >= 0 && (sdlMask & SDL_BUTTON(b)))
            mask |= 1u << game;
    }
    return mask;
}

} // namespace

SdlInput::SdlInput()
    : m_keyboard(std::make_shared<BufferedKeyboard>()), m_mouse(std::make_shared<BufferedMouse>()) {
    g_liveInput = this;
    AddSdlEventListener(ListenToPump, this);
}

SdlInput::~SdlInput() {
    RemoveSdlEventListener(ListenToPump, this);
    if (g_liveInput == this)
        g_liveInput = nullptr;
}

int32_t SdlInput::CreateKeyboard(std::shared_ptr<KeyboardDevice>* device) {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return kInputNoDevice;
    SetFocus(SDL_GetKeyboardFocus() != nullptr);
    *device = m_keyboard;
    return kInputOk;
}

int32_t SdlInput::CreateMouse(std::shared_ptr<MouseDevice>* device) {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return kInputNoDevice;
    SetFocus(SDL_GetKeyboardFocus() != nullptr);
    *device = m_mouse;
    return kInputOk;
}

void SdlInput::SetFocus(bool focused) {
    if (focused && !m_keyboard->HasFocus())
        m_mouse->SetButtons(GameButtonMask(SDL_GetMouseState(nullptr, nullptr)));
    m_keyboard->OnFocus(focused);
    m_mouse->OnFocus(focused);
}

void SdlInput::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        GameKey key = GameKeyFromPhysicalKey(event.key.keysym.scancode);
        bool down = event.type == SDL_KEYDOWN;
        // A key press reaching the window shows that it has the keyboard, even where no focus event came.
        if (down && !m_keyboard->HasFocus())
            SetFocus(true);
        if (!event.key.repeat)
            m_keyboard->OnKeyEvent(key, down, event.key.timestamp);
        break;
    }
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID)
            break;
        if (m_warpPending && event.motion.x == m_warpX && event.motion.y == m_warpY) {
            m_warpPending = false;
            m_havePointer = true;
            m_pointerX = event.motion.x;
            m_pointerY = event.motion.y;
            break;
        }
        if (m_havePointer)
            m_mouse->OnMotion(event.motion.x - m_pointerX, event.motion.y - m_pointerY);
        m_havePointer = true;
        m_pointerX = event.motion.x;
        m_pointerY = event.motion.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID)
            break;
        if (event.type == SDL_MOUSEBUTTONDOWN && !m_mouse->HasFocus())
            SetFocus(true);
        m_mouse->OnButton(GameButton(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEWHEEL: {
        if (event.wheel.which == SDL_TOUCH_MOUSEID)
            break;
        float notches = event.wheel.preciseY;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        m_wheelRemainder += notches * kWheelUnitsPerNotch;
        float units = std::trunc(m_wheelRemainder);
        m_wheelRemainder -= units;
        if (units != 0)
            m_mouse->OnWheel(static_cast<int>(units));
        break;
    }
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            SetFocus(true);
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            SetFocus(false);
        break;
    default:
        break;
    }
}

void SdlInput::OnCursorWarped(int x, int y) {
    m_havePointer = true;
    m_pointerX = x;
    m_pointerY = y;
    m_warpPending = true;
    m_warpX = x;
    m_warpY = y;
}

void NoteCursorWarp(int x, int y) {
    if (g_liveInput)
        g_liveInput->OnCursorWarped(x, y);
}

void InstallSdlInput() {
    // Lives until process exit, so the input layer's devices never outlive it.
    static SdlInput input;
    SetInputSystem(&input);
}

} // namespace platform::sdl
