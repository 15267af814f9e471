#pragma once
// Decoding the JPEG banner stored in the executable.

#include <windows.h>

#include "win32/unique.h"

namespace win32 {

// The RCDATA resource id of the executable as a width x height bitmap (Fant
// scaling). Null when it cannot be decoded.
UniqueBitmap LoadPictureResource(int id, int width, int height);

// The size a picture takes when drawn proportionally into a box, shrunk to fit
// only when it is larger than the box.
SIZE ProportionalSize(SIZE picture, SIZE box);

}  // namespace win32
