#pragma once
// Window classes of our own controls, and the id of the arrows inside each
// spin edit. The UI tests find the controls by these, so they are part of
// what the window promises.

#define TARVELO_PANEL_CLASS "TPanel"
#define TARVELO_IMAGE_CLASS "TImage"
#define TARVELO_PAGE_CLASS "TTabPage"
#define TARVELO_LABEL_CLASS "TLabel"
#define TARVELO_SPEEDBUTTON_CLASS "TSpeedButton"
#define TARVELO_SPINBUTTON_CLASS "TSpinButton"

namespace win32 {
inline constexpr int SpinButtonId = 300;
}  // namespace win32
