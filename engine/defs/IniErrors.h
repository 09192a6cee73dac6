// The data-error report: every bad, missing or unread value of an ini file becomes one line of "error.ini";
// after start-up the program stops when any line was written, showing the report to the user.
#pragma once

// The report's file name, relative to the working folder.
inline constexpr const char* kIniErrorFileName = "error.ini";

// Opens (creates or empties, mode "w+") the report in the working folder and clears the errors-logged flag.
// korvane calls it first thing in main, before anything can report; a failure to open is fatal with
// "failed to open error log file error.ini". The stream stays open until CloseIniErrorLog or process exit.
// Calling it again closes the open report first (tests call it in their own temporary folders).
void OpenIniErrorLog();
// Closes the report (also registered to run at exit). The errors-logged flag is kept.
void CloseIniErrorLog();

// Does nothing when condition holds. Otherwise sets the errors-logged flag and writes the formatted message
// (cut at 510 characters) and a line feed to the report, flushed at once. When no report is open the line
// goes to stderr instead.
void IniCheck(bool condition, const char* format, ...) __attribute__((format(printf, 2, 3)));

// True when IniCheck wrote a line since the report was opened.
bool IniErrorsLogged();

// Called once at the end of start-up: when a data error was written, opens "error.ini" with the desktop's
// program for it and stops through FatalError with "INI File Errors, see error.ini". Otherwise returns.
void CheckIniErrors();
