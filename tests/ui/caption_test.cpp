// Every caption shown whole. The window's places were drawn for Windows' own
// Tahoma at 96 DPI; the font the window really gets may be wider (this
// prefix's Tahoma is). At the display's scale, each label's caption and the
// check box must lie inside their control, inside the page, and under no
// other control.
//
// The caption is measured in the font the window asks for, recreated here
// (tests/ui/window_font.h), once the label's own pixels on the screen show
// that it is the control's font: they are those of the caption drawn in it.

#include "tests/ui/harness.h"

#include <doctest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "tests/ui/expected.h"
#include "tests/ui/window_facts.h"
#include "tests/ui/window_font.h"

using namespace ui;

namespace {

std::string Describe(const RECT& r)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%ld,%ld)-(%ld,%ld)", r.left, r.top, r.right, r.bottom);
    return text;
}

RECT ScreenRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool Overlap(const RECT& a, const RECT& b)
{
    RECT common{};
    return IntersectRect(&common, &a, &b) != FALSE;
}

// A control's text as the window holds it, in UTF-16: an About text may
// hold letters outside any ANSI code page.
std::wstring WideText(HWND window)
{
    wchar_t text[1024] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                        2000 * TimeScale(), &copied);
    return std::wstring(text, std::min<std::size_t>(copied, std::size(text) - 1));
}

// The lines a label shows: CR, LF, CR LF and LF CR each end one.
std::vector<std::wstring> Lines(const std::wstring& text)
{
    std::vector<std::wstring> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c != L'\r' && c != L'\n') {
            lines.back() += c;
            continue;
        }
        const wchar_t pair = c == L'\r' ? L'\n' : L'\r';
        if (i + 1 < text.size() && text[i + 1] == pair) ++i;
        lines.emplace_back();
    }
    return lines;
}

// A caption drawn in the window's font as a label draws its own: on the
// button face, from the top-left corner, a line of the font's height each,
// "&&" shown as "&".
class DrawnCaption {
public:
    DrawnCaption(const std::vector<std::wstring>& lines, int dpi) : font_(dpi)
    {
        dc_ = CreateCompatibleDC(nullptr);
        old_ = SelectObject(dc_, font_.handle);
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc_, &metrics);
        lineHeight_ = metrics.tmHeight;
        for (const std::wstring& line : lines) {
            RECT r{0, 0, 0, 0};
            DrawTextW(dc_, line.c_str(), static_cast<int>(line.size()), &r,
                      DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS | DT_LEFT);
            size_.cx = std::max(size_.cx, r.right);
        }
        size_.cy = static_cast<LONG>(lines.size()) * lineHeight_;
        lines_ = lines;
    }
    ~DrawnCaption()
    {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    DrawnCaption(const DrawnCaption&) = delete;
    DrawnCaption& operator=(const DrawnCaption&) = delete;

    SIZE Size() const { return size_; }

    // The caption's pixels in an area of the given size.
    Bitmap Pixels(SIZE area) const
    {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), area.cx, -area.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP section = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        REQUIRE(section != nullptr);
        HGDIOBJ old = SelectObject(dc_, section);
        const RECT all{0, 0, area.cx, area.cy};
        FillRect(dc_, &all, GetSysColorBrush(COLOR_BTNFACE));
        SetBkMode(dc_, TRANSPARENT);
        SetTextColor(dc_, GetSysColor(COLOR_WINDOWTEXT));
        int top = 0;
        for (const std::wstring& line : lines_) {
            RECT r{0, top, area.cx, top + lineHeight_};
            DrawTextW(dc_, line.c_str(), static_cast<int>(line.size()), &r,
                      DT_SINGLELINE | DT_EXPANDTABS | DT_LEFT | DT_NOCLIP);
            top += lineHeight_;
        }
        GdiFlush();
        Bitmap bitmap;
        bitmap.width = area.cx;
        bitmap.height = area.cy;
        const auto* source = static_cast<const std::uint32_t*>(bits);
        bitmap.pixels.assign(source, source + static_cast<std::size_t>(area.cx) * area.cy);
        for (std::uint32_t& p : bitmap.pixels) p &= 0x00FFFFFF;
        SelectObject(dc_, old);
        DeleteObject(section);
        return bitmap;
    }

private:
    WindowFont font_;
    HDC dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
    int lineHeight_ = 0;
    SIZE size_{};
    std::vector<std::wstring> lines_;
};

// The other visible children of the control's page.
std::vector<HWND> Neighbours(HWND control)
{
    std::vector<HWND> neighbours;
    for (HWND w = GetWindow(GetParent(control), GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w != control && IsWindowVisible(w)) neighbours.push_back(w);
    }
    return neighbours;
}

// The label's pixels on the screen that no neighbour covers match the
// caption drawn in the window's font: the label shows it in that font.
void CheckDrawnInWindowFont(HWND label, const DrawnCaption& caption)
{
    const RECT r = ScreenRect(label);
    const Bitmap shown = Crop(CaptureScreen(), r);
    const Bitmap drawn = caption.Pixels({r.right - r.left, r.bottom - r.top});
    const std::vector<HWND> neighbours = Neighbours(label);
    RECT page{};
    GetClientRect(GetParent(label), &page);
    MapWindowPoints(GetParent(label), HWND_DESKTOP, reinterpret_cast<POINT*>(&page), 2);
    int compared = 0, different = 0;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            const POINT at{r.left + x, r.top + y};
            const bool covered = std::any_of(neighbours.begin(), neighbours.end(), [&](HWND n) {
                const RECT nr = ScreenRect(n);
                return PtInRect(&nr, at) != FALSE;
            });
            if (covered || !PtInRect(&page, at)) continue;
            ++compared;
            if (shown.At(x, y) != drawn.At(x, y)) ++different;
        }
    }
    INFO(different, " of ", compared, " uncovered pixels differ from the caption drawn in Tahoma at 8 pt");
    CHECK(compared > 0);
    CHECK(different == 0);
}

// Where a control shows its caption (the check box: the whole control, its
// box and its empty caption) lies inside the control and the page and under
// no other control.
void CheckShownWhole(HWND control, const RECT& caption)
{
    INFO("caption at ", Describe(caption), ", control at ", Describe(ScreenRect(control)));
    CHECK(Inside(caption, ScreenRect(control)));
    RECT page{};
    GetClientRect(GetParent(control), &page);
    MapWindowPoints(GetParent(control), HWND_DESKTOP, reinterpret_cast<POINT*>(&page), 2);
    CHECK(Inside(caption, page));
    for (HWND neighbour : Neighbours(control)) {
        CAPTURE(GetDlgCtrlID(neighbour));
        INFO("neighbour at ", Describe(ScreenRect(neighbour)));
        CHECK_FALSE(Overlap(caption, ScreenRect(neighbour)));
    }
}

// Every label and check box, page by page. The About text is there once its
// page has been shown.
std::vector<ControlFact> CaptionedControls()
{
    std::vector<ControlFact> captioned;
    for (const ControlFact& c : Controls) {
        if (IsLabel(c) || IsCheckBox(c)) captioned.push_back(c);
    }
    return captioned;
}

}  // namespace

TEST_SUITE_BEGIN("layout");

TEST_CASE("every label's caption and the check box are shown whole, in the window's font, under no other control")
{
    const int dpi = ScreenDpi();
    CAPTURE(dpi);
    Session s;
    REQUIRE(s.WaitForFadeIn());
    for (const ControlFact& c : CaptionedControls()) {
        CAPTURE(c.control);
        s.SelectPage(c.page);
        HWND control = s.Control(c.id);
        REQUIRE(WaitUntil([&] { return IsWindowVisible(control) && !(c.page == AboutPage && WindowText(control).empty()); }));
        const RECT r = ScreenRect(control);
        if (IsCheckBox(c)) {
            CHECK(WindowText(control).empty());
            CheckShownWhole(control, r);
            continue;
        }
        CAPTURE(WindowText(control));
        const DrawnCaption caption(Lines(WideText(control)), dpi);
        CaptureWindow(s.Main());  // painted and still
        CheckDrawnInWindowFont(control, caption);
        CheckShownWhole(control, RECT{r.left, r.top, r.left + caption.Size().cx, r.top + caption.Size().cy});
    }
}

TEST_SUITE_END();
