// A working folder for tests of the data readers: its own settings store and error.ini, fatal errors
// thrown, shell-open requests recorded instead of run.
#pragma once

#include "tests/support/engine/FatalThrow.h"
#include "tests/support/files/Files.h"
#include "tests/support/files/WorkFolder.h"

#include <string>
#include <vector>

class DataTestFolder {
public:
    DataTestFolder();
    ~DataTestFolder();
    DataTestFolder(const DataTestFolder&) = delete;
    DataTestFolder& operator=(const DataTestFolder&) = delete;

    const std::string& Root() const { return m_folder.Root(); }
    // The lines written to this folder's error.ini so far, without their line feeds.
    std::vector<std::string> ErrorLines() const;

private:
    WorkFolder m_folder;
    FatalThrow m_fatal;
};
