// The graphics set-up of the program: the graphics system and device, the chosen video mode and the
// switches the rest of the program reads. Made by InitD3D before the game object exists, released by
// ReleaseD3D at the end of the run; tests set g_d3d and g_device to recording backends directly.
#pragma once

#include "platform/graphics/GraphicsDevice.h"

class RenderStateCache;

extern platform::GraphicsSystem* g_d3d;
extern platform::GraphicsDevice* g_device;
// What the device was made with; every reset uses it unchanged.
extern platform::PresentParams g_presentParams;
// Made with the device; forgets its states at the start of each frame.
extern RenderStateCache* g_renderStateCache;
// The adapter chosen in the video-mode dialog, and the formats of the chosen mode.
extern int g_adapter;
extern platform::PixelFormat g_backBufferFormat;
extern platform::PixelFormat g_depthStencilFormat;
extern platform::DeviceCaps g_deviceCaps;
// Back-buffer size in pixels; every screen-space part reads them.
extern int g_screenWidth;
extern int g_screenHeight;
// Full screen only: present on the vertical retrace.
extern bool g_waitForVSync;
// From "ZBufferToggle"; read by the render-state cache.
extern bool g_zBufferToggle;
// The first IPv4 address of this machine as "%d.%d.%d.%d", or "<unknown>".
extern char g_localAddress[32];

// Makes the graphics system, lets the player choose a video mode (accepted at once for "-join", "-host"
// and "-SkipVideoMode"), finds the local address, sizes the window and makes the device with 3, 2 or 1
// back buffers (1 in a window). False when the dialog was cancelled or the enumeration could not go on;
// every other failure is fatal.
bool InitD3D();
// Makes the device with the chosen mode on the selected adapter: the steps of InitD3D after the dialog.
void CreateD3DDevice();
// Release the device (with the render-state cache) and the graphics system; safe when never made.
void ReleaseD3DDevice();
void ReleaseD3DObject();
// Fills g_localAddress from the platform's first non-loopback IPv4 address, "<unknown>" without one.
void FindLocalAddress();
