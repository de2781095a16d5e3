#pragma once
// The table that the build generates from the SVG pictures; Picture() is the
// way in for everyone else.

#include "gui/win32/pictures.h"

namespace vantorel {

inline constexpr int PictureIdCount = static_cast<int>(TPictureId::AboutDonateDisabled) + 1;
inline constexpr int PictureScaleCount = 3;
// Percent of the size at 96 dpi, smallest first.
inline constexpr int PictureScales[PictureScaleCount] = {100, 150, 200};

extern const TPicture PictureTable[PictureIdCount][PictureScaleCount];

}  // namespace vantorel
