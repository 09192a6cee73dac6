// The checked math wrappers.
#include "engine/diag/CheckedMath.h"

#include "engine/diag/CrashFilter.h"

#include <cerrno>
#include <cfenv>
#include <cmath>

namespace {

template <typename T, typename F> T Checked(const char* name, F function, T a, T b = 0) {
    errno = 0;
    std::feclearexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    T result = function(a, b);
    if (errno == EDOM || errno == ERANGE || std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW)) {
        MathErrorRecord record;
        record.name = name;
        record.arg1 = a;
        record.arg2 = b;
        record.result = result;
        MathErrorHandler(record);
    }
    return result;
}

} // namespace

float CheckedSqrt(float x) {
    return Checked<float>(
        "sqrt", [](float a, float) { return std::sqrt(a); }, x);
}
float CheckedAcos(float x) {
    return Checked<float>(
        "acos", [](float a, float) { return std::acos(a); }, x);
}
float CheckedAsin(float x) {
    return Checked<float>(
        "asin", [](float a, float) { return std::asin(a); }, x);
}
float CheckedAtan2(float y, float x) {
    return Checked<float>(
        "atan2", [](float a, float b) { return std::atan2(a, b); }, y, x);
}
float CheckedLog(float x) {
    return Checked<float>(
        "log", [](float a, float) { return std::log(a); }, x);
}
float CheckedPow(float x, float y) {
    return Checked<float>(
        "pow", [](float a, float b) { return std::pow(a, b); }, x, y);
}
float CheckedFmod(float x, float y) {
    return Checked<float>(
        "fmod", [](float a, float b) { return std::fmod(a, b); }, x, y);
}
float CheckedExp(float x) {
    return Checked<float>(
        "exp", [](float a, float) { return std::exp(a); }, x);
}

double CheckedSqrt(double x) {
    return Checked<double>(
        "sqrt", [](double a, double) { return std::sqrt(a); }, x);
}
double CheckedAcos(double x) {
    return Checked<double>(
        "acos", [](double a, double) { return std::acos(a); }, x);
}
double CheckedAsin(double x) {
    return Checked<double>(
        "asin", [](double a, double) { return std::asin(a); }, x);
}
double CheckedAtan2(double y, double x) {
    return Checked<double>(
        "atan2", [](double a, double b) { return std::atan2(a, b); }, y, x);
}
double CheckedLog(double x) {
    return Checked<double>(
        "log", [](double a, double) { return std::log(a); }, x);
}
double CheckedPow(double x, double y) {
    return Checked<double>(
        "pow", [](double a, double b) { return std::pow(a, b); }, x, y);
}
double CheckedFmod(double x, double y) {
    return Checked<double>(
        "fmod", [](double a, double b) { return std::fmod(a, b); }, x, y);
}
double CheckedExp(double x) {
    return Checked<double>(
        "exp", [](double a, double) { return std::exp(a); }, x);
}
