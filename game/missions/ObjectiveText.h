// Objective and timed texts come from the data files and hold "%d" fields (the units still to kill; the
// countdown's minutes and seconds). They are filled here rather than by printf, so a text with any other
// '%' field prints it as it stands instead of reading arguments that were never passed.
#pragma once

#include <string>

// Fills the integer fields of text ("%d", "%i", with flags and a width such as "%02d") with values in order;
// "%%" gives '%'. A field beyond the values, and any other '%' sequence, is copied unchanged.
std::string FormatObjectiveText(const std::string& text, const int* values, int count);
