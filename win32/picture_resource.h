#pragma once
// Decoding the JPEG banner stored in the executable.

#include <windows.h>

#include <initializer_list>

#include "win32/unique.h"

namespace win32 {

// A JPEG stored as an RCDATA resource of the executable, as a width x height
// bitmap. Of several copies of one picture at growing sizes, the first that is
// at least that large is shrunk (the last when none is), so that the bitmap is
// as sharp as the copies allow. Null when it cannot be decoded.
UniqueBitmap LoadPictureResource(std::initializer_list<int> copies, int width, int height);

// The size a picture takes when drawn proportionally into a box, shrunk to fit
// only when it is larger than the box.
SIZE ProportionalSize(SIZE picture, SIZE box);

}  // namespace win32
