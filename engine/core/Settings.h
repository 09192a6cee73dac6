// The settings store: typed values under one key path (set once at start-up), each read with a default.
// The section argument is always empty: the store is flat.
#pragma once

// Sets the key path, "Software\Orvanta\Korvane" in the game.
void SetSettingsStore(bool currentUser, const char* keyPath);
const char* GetSettingsStore();

// The stored integer when the value exists and is an integer, else the default. Never creates the key.
int GetSettingInt(const char* section, const char* name, int defaultValue);
// Copies the default into buffer first; then, when the value exists, is text and fits in size bytes with
// its terminator, copies it. Returns 1 when the stored text was taken, -1 otherwise. Always terminated.
int GetSettingString(const char* section, const char* name, int size, char* buffer, const char* defaultValue);
// Write a value, creating the key when needed: 1 on success, -1 on failure.
int SetSettingInt(const char* section, const char* name, int value);
int SetSettingString(const char* section, const char* name, const char* text);
