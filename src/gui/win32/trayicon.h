#pragma once
// The tray images as icons for the notification area.

#include <windows.h>

#include "app/trayimages.h"

namespace vantorel {

// A 32-bit icon with its alpha channel, `size` pixels square (the image
// grown by whole pixels and centred); the mask marks the transparent pixels
// for whoever draws without alpha. Throws when the system makes none.
HICON CreateTrayIcon(const TTrayImage& image, int size);

}  // namespace vantorel
