// The installed dialog runner.
#include "platform/display/ModalDialog.h"

namespace platform {

namespace {
std::unique_ptr<DialogRunner>& Runner() {
    static std::unique_ptr<DialogRunner> runner;
    return runner;
}
} // namespace

void SetDialogRunner(std::unique_ptr<DialogRunner> runner) {
    Runner() = std::move(runner);
}
DialogRunner* GetDialogRunner() {
    return Runner().get();
}

} // namespace platform
