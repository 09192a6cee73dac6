// The log line and three file helpers used everywhere. Every line goes to the debug output (stderr when
// KORVANE_DEBUG_OUTPUT is set) and, once SetLogFile named a file, to that file as "time stamp|text".
#pragma once

#include <string>

// Sets the log file; the file is opened (appending, a line of 50 dashes first) by the next Log.
void SetLogFile(const char* name);
// Closes the log file and forgets its name (tests and shutdown).
void CloseLogFile();
// The descriptor of the open log file, or -1 (the crash reporter writes to it with write()).
int GetLogFileDescriptor();

// Formats one line (cut at 510 characters), appends "\n" and writes it out. Returns 0.
int Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Receives every formatted line as the debug output does; tests install one to see the lines.
using LogSink = void (*)(const char* line);
void SetLogSink(LogSink sink);

// "Wed Dec 16 06:06:34 2026": 24 characters, local time, English names, no newline. buffer holds 25.
void TimeStamp(char* buffer);

// True when a file-system search finds the name or wildcard pattern.
bool FileExists(const char* pathOrPattern);
// FileExists, and the file opens for reading.
bool FileReadable(const char* path);
// Creates the folder when nothing of that name exists; true only when a folder of that name is there.
bool EnsureDirectory(const char* path);
