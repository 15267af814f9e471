#pragma once
// Resource ids shared by the .rc and the code.

#define IDR_BANNER 101        // RCDATA: the banner, baseline JPEG 400 x 200
#define IDR_BANNER_LARGE 102  // RCDATA: the same at 800 x 400, for display scales above 100 %
