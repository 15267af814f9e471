#pragma once

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <span>
#include <vector>

#include "win32/accessible.h"
#include "win32/controls/control.h"
#include "win32/window.h"

namespace win32 {

// One page of a notebook: holds controls and passes their notifications on to
// the top-level window, which owns the handlers.
// It reads as its tab's caption, so that what has the focus is announced
// with the page it is on.
class NotebookPage : public Window {
public:
    void Create(const ControlPlace& place, const char* caption);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    AccessibleDescription accessible_;
};

// A row of captioned tabs with one page of controls per tab.
//
// The pages stand beside the tab row, as children of its parent and before it
// in z-order: the dialog manager never stops on a window that holds controls,
// so the tab row holds none and is a tab stop of its own. The pages paint over
// its pane and take the clicks there, and the Tab walk wraps around the
// parent, from the tab row into the page shown and back, as in a property sheet.
//
// Every switch of the tab row is announced to the parent with TCN_SELCHANGING
// before the row moves, and is not made when the parent refuses. The control
// does not say which tab it is about to select; TabAboutToBeSelected() names
// it during the announcement. A click on a tab is the control's own; the
// arrow keys and TCM_SETCURFOCUS are handled here, because the control moves
// its selection on them even when the parent refuses.
class Notebook {
public:
    // The tab row at place, each page at page (in the tab row's coordinates).
    // captions must outlive the notebook; "&" marks a caption's Alt letter.
    void Create(const ControlPlace& place, int firstPageId, std::span<const char* const> captions, RECT page);
    HWND hwnd() const { return tabs_; }  // the tab row
    HWND Page(int index) const { return pages_[static_cast<std::size_t>(index)]->hwnd(); }
    int PageCount() const { return static_cast<int>(pages_.size()); }

    // The tab about to be selected, while TCN_SELCHANGING is sent; else -1.
    int TabAboutToBeSelected() const { return pending_; }
    int SelectedTab() const { return static_cast<int>(SendMessageW(tabs_, TCM_GETCURSEL, 0, 0)); }
    // Moves the tab row only, with no announcement.
    void SelectTab(int index) { SendMessageW(tabs_, TCM_SETCURSEL, static_cast<WPARAM>(index), 0); }
    // Shows that page and hides the others.
    void ShowPage(int index);
    // The page whose caption has this Alt letter (lower case), or -1.
    int PageOfAltLetter(char letter) const;

    // The tab row at notebook, each page at page (in the notebook's
    // coordinates).
    void Place(RECT notebook, RECT page);
    void SetTabMetrics(SIZE tabPadding, int minTabWidth);

private:
    static LRESULT CALLBACK TabRowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR self);
    LRESULT TabRowMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void SwitchTo(int tab);

    HWND tabs_ = nullptr;
    std::vector<std::unique_ptr<NotebookPage>> pages_;
    std::span<const char* const> captions_;
    int pending_ = -1;
};

}  // namespace win32
