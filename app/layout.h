#pragma once
// Where every control of the main window stands, at 96 DPI. Page controls are
// relative to their page; the pages' area starts at (4, 24) in the notebook.

struct LayoutRect {
    int left, top, width, height;
};

namespace layout {
inline constexpr int ClientWidth = 321;
inline constexpr int ClientHeight = 296;
inline constexpr LayoutRect Panel1{0, 0, 321, 161};
inline constexpr LayoutRect Image1{1, 1, 319, 161};  // in Panel1
inline constexpr int PanelBevel = 1;
inline constexpr LayoutRect TabbedNotebook1{0, 161, 321, 135};
inline constexpr LayoutRect Page{4, 24, 313, 107};  // in the notebook
inline constexpr int FontHeight = -11;              // Tahoma, 8 pt
inline constexpr int BannerWidth = 400;
inline constexpr int BannerHeight = 200;

// Page 0, "&Global"
inline constexpr LayoutRect lbLevel{48, 12, 25, 13};
inline constexpr LayoutRect ComboBox1{104, 9, 145, 21};
inline constexpr LayoutRect SpeedButton1{32, 54, 80, 37};
inline constexpr LayoutRect SpeedButton2{118, 54, 80, 37};
inline constexpr LayoutRect SpeedButton3{204, 54, 80, 37};
// Page 1, "&Software Settings"
inline constexpr LayoutRect Label1{48, 12, 21, 13};
inline constexpr LayoutRect Label2{48, 35, 52, 13};
inline constexpr LayoutRect seBots{104, 9, 145, 22};
inline constexpr LayoutRect seTime{104, 32, 145, 22};
// Page 2, "&Hardware Settings"
inline constexpr LayoutRect LbAufloesung{48, 12, 50, 13};
inline constexpr LayoutRect Label3{48, 35, 30, 13};
inline constexpr LayoutRect ComboBox2{104, 9, 145, 21};
inline constexpr LayoutRect cbSound{106, 37, 97, 17};
// Page 3, "&About"
inline constexpr LayoutRect lbAbout{48, 12, 3, 13};
}  // namespace layout

inline constexpr int PageCount = 4;
inline constexpr int AboutPage = 3;  // its text is rebuilt each time it is about to show
inline constexpr const char* PageCaptions[PageCount] = {"&Global", "&Software Settings",
                                                        "&Hardware Settings", "&About"};
