// Modal dialogs drawn with Dear ImGui in a window of their own, with a DejaVu font that has Cyrillic.
#include "platform/sdl/ImGuiDialogRunner.h"

#include "platform/sdl/DisplayWatch.h"
#include "platform/sdl/FramePacer.h"
#include "platform/sdl/GlContext.h"
#include "platform/system/Termination.h"

#include <GL/gl.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace platform::sdl {

namespace {

const char* const kFontPaths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
};

constexpr int kDialogWidth = 460;
constexpr int kDialogHeight = 440;

void DrawControl(DialogState& state, DialogControl& control, DialogHandler& handler) {
    if (!control.visible)
        return;
    ImGui::PushID(control.id);
    ImGui::BeginDisabled(!control.enabled);
    switch (control.kind) {
    case DialogControlKind::GroupBox:
        ImGui::Spacing();
        ImGui::TextDisabled("%s", control.text.c_str());
        ImGui::Separator();
        break;
    case DialogControlKind::Label:
        ImGui::TextWrapped("%s", control.text.c_str());
        break;
    case DialogControlKind::DropDown: {
        ImGui::TextUnformatted(control.text.c_str());
        ImGui::SameLine(170);
        ImGui::SetNextItemWidth(-1);
        const char* preview =
            control.selection >= 0 && control.selection < static_cast<int>(control.entries.size())
                ? control.entries[static_cast<size_t>(control.selection)].c_str()
                : "";
        if (ImGui::BeginCombo("##list", preview)) {
            for (int i = 0; i < static_cast<int>(control.entries.size()); ++i) {
                bool selected = i == control.selection;
                if (ImGui::Selectable(control.entries[static_cast<size_t>(i)].c_str(), selected) &&
                    !selected) {
                    control.selection = i;
                    handler.OnCommand(state, control.id);
                }
                if (selected)
                    ImGui::SetItemDefaultFocus();
            }
            ImGui::EndCombo();
        }
        break;
    }
    case DialogControlKind::CheckBox: {
        bool checked = control.checked;
        if (ImGui::Checkbox(control.text.c_str(), &checked)) {
            control.checked = checked;
            handler.OnCommand(state, control.id);
        }
        break;
    }
    case DialogControlKind::Button:
        break;
    }
    ImGui::EndDisabled();
    ImGui::PopID();
}

} // namespace

int ImGuiDialogRunner::Run(DialogState& state, DialogHandler& handler) {
    handler.OnInit(state);
    if (state.ended)
        return state.result;
    if (!StartVideoOnDisplay())
        return -1;
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    PrepareGlAttributes();
    int width = state.width > 0 ? state.width : kDialogWidth;
    int height = state.height > 0 ? state.height : kDialogHeight;
    SDL_Window* window =
        SDL_CreateWindow(state.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return -1;
    }
    SDL_GLContext context = CreateGlContext(window);
    if (!context) {
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return -1;
    }
    SDL_GL_SetSwapInterval(1);
    // The dialog is modal: it takes the keyboard from the program's other window.
    SDL_RaiseWindow(window);
    SDL_SetWindowInputFocus(window);

    IMGUI_CHECKVERSION();
    ImGuiContext* imgui = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    for (const char* path : kFontPaths)
        if (FILE* f = std::fopen(path, "rb")) {
            std::fclose(f);
            io.Fonts->AddFontFromFileTTF(path, 15.0f, nullptr, io.Fonts->GetGlyphRangesCyrillic());
            break;
        }
    ImGui::StyleColorsLight();
    ImGui_ImplSDL2_InitForOpenGL(window, context);
    ImGui_ImplOpenGL2_Init();

    auto pressDefault = [&]() {
        for (auto& c : state.controls)
            if (c.isDefault && c.visible && c.enabled) {
                handler.OnCommand(state, c.id);
                return;
            }
    };
    Uint32 windowId = SDL_GetWindowID(window);
    FramePacer pacer;
    bool focused = false;
    while (!state.ended) {
        if (TerminationRequested()) {
            handler.OnCommand(state, kDialogCancel);
            if (!state.ended)
                state.End(kDialogCancel);
            break;
        }
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            ImGui_ImplSDL2_ProcessEvent(&event);
            if (event.type == SDL_QUIT ||
                (event.type == SDL_WINDOWEVENT && event.window.windowID == windowId &&
                 event.window.event == SDL_WINDOWEVENT_CLOSE))
                handler.OnCommand(state, kDialogCancel);
            else if (event.type == SDL_WINDOWEVENT && event.window.windowID == windowId &&
                     (event.window.event == SDL_WINDOWEVENT_SHOWN ||
                      event.window.event == SDL_WINDOWEVENT_EXPOSED) &&
                     !focused) {
                // Asking for the focus before the server has mapped the window is refused, so it is asked
                // for again once the window shows.
                SDL_RaiseWindow(window);
                SDL_SetWindowInputFocus(window);
                focused = true;
            }
            // The dialog is modal: Enter and Escape count whichever of the program's windows has the
            // keyboard (the main window may hold it when the dialog's own focus request came too early).
            else if (event.type == SDL_KEYDOWN && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) {
                SDL_Keycode key = event.key.keysym.sym;
                if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
                    pressDefault();
                else if (key == SDLK_ESCAPE)
                    handler.OnCommand(state, kDialogCancel);
            }
            if (state.ended)
                break;
        }
        if (state.ended)
            break;
        ImGui_ImplOpenGL2_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("##dialog", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings);
        for (auto& control : state.controls) {
            if (control.kind != DialogControlKind::Button)
                DrawControl(state, control, handler);
            if (state.ended)
                break;
        }
        ImGui::Spacing();
        ImGui::Separator();
        for (auto& control : state.controls) {
            if (state.ended || control.kind != DialogControlKind::Button || !control.visible)
                continue;
            ImGui::BeginDisabled(!control.enabled);
            if (ImGui::Button(control.text.c_str(), ImVec2(100, 0)))
                handler.OnCommand(state, control.id);
            ImGui::EndDisabled();
            ImGui::SameLine();
        }
        ImGui::End();
        ImGui::Render();
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        glViewport(0, 0, w, h);
        glClearColor(0.94f, 0.94f, 0.94f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
        SDL_GL_SwapWindow(window);
        pacer.FramePresented(window);
    }

    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(imgui);
    DestroyGlContext(context);
    SDL_DestroyWindow(window);
    if (previousWindow && previousContext)
        SDL_GL_MakeCurrent(previousWindow, previousContext);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return state.result;
}

namespace {

// The message box: its text and an OK button; any command ends it.
class MessageBoxHandler : public DialogHandler {
public:
    explicit MessageBoxHandler(const char* text) : m_text(text) {}
    void OnInit(DialogState& state) override {
        DialogControl label;
        label.id = 100;
        label.kind = DialogControlKind::Label;
        label.text = m_text;
        while (!label.text.empty() && label.text.back() == '\n')
            label.text.pop_back();
        state.controls.push_back(label);
        DialogControl ok;
        ok.id = kDialogOk;
        ok.kind = DialogControlKind::Button;
        ok.text = "OK";
        ok.isDefault = true;
        state.controls.push_back(ok);
    }
    void OnCommand(DialogState& state, int controlId) override { state.End(controlId); }

private:
    const char* m_text;
};

} // namespace

bool ShowImGuiMessageBox(const char* caption, const char* text) {
    DialogState state;
    state.caption = caption;
    int lines = 1;
    for (const char* c = text; *c; ++c)
        lines += *c == '\n' && c[1] ? 1 : 0;
    state.width = 420;
    state.height = std::min(400, 80 + 20 * lines);
    MessageBoxHandler handler(text);
    return ImGuiDialogRunner().Run(state, handler) >= 0;
}

void InstallImGuiDialogs() {
    SetDialogRunner(std::make_unique<ImGuiDialogRunner>());
}

} // namespace platform::sdl
