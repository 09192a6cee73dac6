// Engine frames on the test clock.
#include "tests/support/engine/EngineFrames.h"

#include "engine/core/Engine.h"
#include "platform/headless/TestClock.h"

void RunFramesFor(Engine& engine, float seconds) {
    int frames = static_cast<int>(seconds * 8 + 0.5f);
    for (int i = 0; i < frames; ++i) {
        platform::headless::AdvanceTestTime(125);
        engine.Frame();
    }
}
