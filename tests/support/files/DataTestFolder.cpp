// The working folder of the data-reader tests.
#include "tests/support/files/DataTestFolder.h"

#include "engine/defs/IniErrors.h"
#include "platform/system/ShellOpen.h"

DataTestFolder::DataTestFolder() {
    platform::SetShellOpener(nullptr);
    platform::ClearRecordedShellOpens();
    OpenIniErrorLog();
}

DataTestFolder::~DataTestFolder() {
    // Emptied again, so that the errors of this test are not taken for a later one's.
    OpenIniErrorLog();
    CloseIniErrorLog();
}

std::vector<std::string> DataTestFolder::ErrorLines() const {
    return ReadLines(m_folder / kIniErrorFileName);
}
