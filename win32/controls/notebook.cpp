/*
 * Runs a row of tabs and the page windows that stand beside it. Arrow keys and TCM_SETCURFOCUS go
 * through SwitchTo, which asks the parent, moves the row and then reports TCN_SELCHANGE; on a
 * click the control sends these itself. In both cases pending_ names the target tab while the
 * parent is asked. Moving the row shows no page: ShowPage is a separate call, which nothing here
 * makes on a switch.
 */
#include "win32/controls/notebook.h"

#include <windowsx.h>

#include "core/mnemonic.h"
#include "win32/controls/class_names.h"
#include "win32/error_report.h"
#include "win32/text.h"

namespace win32 {

void NotebookPage::Create(const ControlPlace& place, const char* caption)
{
    // Filled in before the window is created, so that its first WM_GETOBJECT already finds a role
    // and a name.
    accessible_.role = ROLE_SYSTEM_PROPERTYPAGE;
    accessible_.name = caption;
    // WS_EX_CONTROLPARENT lets the Tab key walk into the page's controls. Without WS_VISIBLE each
    // page stays hidden until ShowPage.
    Window::Create(WS_EX_CONTROLPARENT, TARVELO_PAGE_CLASS, "", WS_CHILD | WS_CLIPSIBLINGS, place.bounds,
                   place.parent, place.id);
}

LRESULT NotebookPage::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
        // Goes straight to the top-level window, past any windows between, and hands its answer
        // back to the control that asked.
        return SendMessageW(GetAncestor(hwnd(), GA_ROOT), message, wParam, lParam);
    case WM_GETOBJECT:
        if (const LRESULT answer = AnswerScreenReader(hwnd(), wParam, lParam, accessible_)) {
            return answer;
        }
        return Default(message, wParam, lParam);
    default:
        return Default(message, wParam, lParam);
    }
}

void Notebook::Create(const ControlPlace& place, int firstPageId, std::span<const char* const> captions,
                      RECT page)
{
    captions_ = captions;
    // From the tab row's coordinates to the parent's: a page left of 4 with the row at 10 becomes
    // 14.
    OffsetRect(&page, place.bounds.left, place.bounds.top);
    // The pages first: they come before the tab row in z-order.
    for (std::size_t i = 0; i < captions.size(); ++i) {
        pages_.push_back(std::make_unique<NotebookPage>());
        // Page ids run on from firstPageId: 100 gives 100, 101, 102.
        pages_.back()->Create({place.parent, firstPageId + static_cast<int>(i), page}, captions[i]);
    }
    tabs_ = CreateStandardControl(WC_TABCONTROLW, WS_TABSTOP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, place);
    if (!tabs_) {
        return;
    }
    for (std::size_t i = 0; i < captions.size(); ++i) {
        // A copy of our own, because pszText points to non-const text.
        std::wstring caption = Widen(captions[i]);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = caption.data();
        SendMessageW(tabs_, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    // The subclass holds this object's address, so the notebook must neither move nor go away
    // while the tab row can still get messages.
    SetWindowSubclass(tabs_, &Notebook::TabRowProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

void Notebook::ShowPage(int index)
{
    for (int i = 0; i < PageCount(); ++i) {
        // An index that matches no page, such as -1, hides them all.
        ShowWindow(Page(i), i == index ? SW_SHOW : SW_HIDE);
    }
}

int Notebook::PageOfAltLetter(char letter) const
{
    for (std::size_t i = 0; i < captions_.size(); ++i) {
        // If two captions share a letter, the first one wins.
        if (letter != '\0' && letter == AccelCharOf(captions_[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void Notebook::SetTabMetrics(SIZE tabPadding, int minTabWidth)
{
    SendMessageW(tabs_, TCM_SETPADDING, 0, MAKELPARAM(tabPadding.cx, tabPadding.cy));
    SendMessageW(tabs_, TCM_SETMINTABWIDTH, 0, minTabWidth);
}

void Notebook::Place(RECT notebook, RECT page)
{
    SetWindowPos(tabs_, nullptr, notebook.left, notebook.top, notebook.right - notebook.left,
                 notebook.bottom - notebook.top, SWP_NOZORDER | SWP_NOACTIVATE);
    OffsetRect(&page, notebook.left, notebook.top);
    for (const auto& each : pages_) {
        SetWindowPos(each->hwnd(), nullptr, page.left, page.top, page.right - page.left,
                     page.bottom - page.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void Notebook::SwitchTo(int tab)
{
    // Kept while the parent decides (a box it shows runs a message loop of
    // its own, which may bring more input here).
    const int outer = pending_;
    // If tab 1 is pending and a nested switch asks for tab 2, pending_ goes from -1 to 1, to 2,
    // back to 1 and finally to -1.
    pending_ = tab;
    const bool refused = SendNotifyToParent(tabs_, TCN_SELCHANGING) != 0;
    pending_ = outer;
    if (!refused) {
        // TCM_SETCURSEL sends no notifications, so TCN_SELCHANGE has to be sent by hand
        // afterwards.
        SelectTab(tab);
        SendNotifyToParent(tabs_, TCN_SELCHANGE);
    }
}

LRESULT CALLBACK Notebook::TabRowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                      DWORD_PTR self)
{
    return CallbackBoundary(hwnd, LRESULT{0}, [&] {
        return reinterpret_cast<Notebook*>(self)->TabRowMessage(message, wParam, lParam);
    });
}

LRESULT Notebook::TabRowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // The control announces the switch itself, while it handles the click.
        TCHITTESTINFO hit{};
        hit.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const int outer = pending_;
        // The hit test gives -1 when the click misses every tab, which leaves no tab named.
        pending_ = static_cast<int>(SendMessageW(tabs_, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        const LRESULT result = DefSubclassProc(tabs_, message, wParam, lParam);
        pending_ = outer;
        return result;
    }
    case WM_KEYDOWN: {
        // One tab on per arrow, no wrap at either end.
        const int step = (wParam == VK_LEFT || wParam == VK_UP)     ? -1
                         : (wParam == VK_RIGHT || wParam == VK_DOWN) ? 1
                                                                      : 0;
        if (step == 0) {
            break;
        }
        // With three pages and tab 2 selected, the right arrow gives 3 and is ignored. The key is
        // still consumed, so the control never moves the row itself.
        const int tab = SelectedTab() + step;
        if (tab >= 0 && tab < PageCount()) {
            SwitchTo(tab);
        }
        return 0;
    }
    case WM_GETOBJECT:
        if (const LRESULT answer = AnswerScreenReaderForTabs(tabs_, wParam, lParam)) {
            return answer;
        }
        break;
    case TCM_SETCURFOCUS:
        // A switch asked for by message (a screen reader's "Switch") is
        // announced like any other.
        if (static_cast<int>(wParam) != SelectedTab() && static_cast<int>(wParam) < PageCount()) {
            // Not reached for the tab already selected, so the parent is not asked about a switch
            // that changes nothing.
            SwitchTo(static_cast<int>(wParam));
        }
        return 0;
    case WM_NCDESTROY: {
        const HWND tabs = tabs_;
        // Must name the same procedure and id as in Create. The message is still passed on, so
        // that the control can clean up after itself.
        RemoveWindowSubclass(tabs, &Notebook::TabRowProc, 1);
        return DefSubclassProc(tabs, message, wParam, lParam);
    }
    default:
        break;
    }
    return DefSubclassProc(tabs_, message, wParam, lParam);
}

}  // namespace win32
