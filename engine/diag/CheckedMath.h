// Checked forms of the run-time math functions: each calls the function, tests errno and the floating-
// point exception flags afterwards, reports a domain or range error to MathErrorHandler with the
// function's name, and returns the result unchanged.
#pragma once

float CheckedSqrt(float x);
float CheckedAcos(float x);
float CheckedAsin(float x);
float CheckedAtan2(float y, float x);
float CheckedLog(float x);
float CheckedPow(float x, float y);
float CheckedFmod(float x, float y);
float CheckedExp(float x);

double CheckedSqrt(double x);
double CheckedAcos(double x);
double CheckedAsin(double x);
double CheckedAtan2(double y, double x);
double CheckedLog(double x);
double CheckedPow(double x, double y);
double CheckedFmod(double x, double y);
double CheckedExp(double x);
