#pragma once
// Resource ids shared by the .rc and the code.

#define IDR_BANNER 101  // RCDATA: the banner, baseline JPEG 400 x 200
