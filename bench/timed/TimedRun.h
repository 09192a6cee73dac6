// What the timed programs share: the dialog runner that accepts every dialog at once, the fatal-error end
// of a measuring child, the median of a run's rounds and the machine's load average for the report.
#pragma once

#include "platform/display/ModalDialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace timed {

// Accepts every dialog (the video-mode dialog among them) as soon as it opens.
class AcceptingDialogRunner : public platform::DialogRunner {
public:
    int Run(platform::DialogState& state, platform::DialogHandler& handler) override {
        handler.OnInit(state);
        if (!state.ended)
            handler.OnCommand(state, platform::kDialogOk);
        return state.ended ? state.result : platform::kDialogOk;
    }
};

// A measuring child ends at once on a fatal error: its parent reads the missing figure as a failed round.
inline void EndAtFatalError(const char* message) {
    std::fprintf(stderr, "korvane fatal error: %s", message);
    std::_Exit(1);
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

} // namespace timed
