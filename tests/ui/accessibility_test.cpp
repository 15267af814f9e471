// What a screen reader reads of the window through Active Accessibility, from
// another process: each control's name, role, value and shortcut, the tabs as
// children of the tab row, the About text, and the default actions that work
// without a keyboard.

#include "tests/ui/harness.h"

#include <oleacc.h>
#include <doctest.h>

#include <optional>
#include <string>

#include "app/control_ids.h"
#include "tests/ui/expected.h"
#include "tests/ui/window_facts.h"

using namespace ui;

namespace {

// COM for this thread while a test runs.
class ComApartment {
public:
    ComApartment() { REQUIRE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))); }
    ~ComApartment() { CoUninitialize(); }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
};

VARIANT Child(LONG id)
{
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

// Takes a returned text; "" when there is none.
std::string Take(BSTR text)
{
    if (text == nullptr) return {};
    std::string result = ToCp1252(std::wstring_view(text, SysStringLen(text)));
    SysFreeString(text);
    return result;
}

// The object a screen reader gets for a window's client area.
class Accessible {
public:
    explicit Accessible(HWND window)
    {
        const HRESULT result = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                          reinterpret_cast<void**>(&object_));
        REQUIRE_MESSAGE(SUCCEEDED(result), "no accessible object for control ", GetDlgCtrlID(window), ": ", result);
        REQUIRE(object_ != nullptr);
    }
    ~Accessible() { object_->Release(); }
    Accessible(const Accessible&) = delete;
    Accessible& operator=(const Accessible&) = delete;

    std::string Name(LONG child = CHILDID_SELF) const
    {
        BSTR text = nullptr;
        CHECK(SUCCEEDED(object_->get_accName(Child(child), &text)));
        return Take(text);
    }
    std::string Value(LONG child = CHILDID_SELF) const
    {
        BSTR text = nullptr;
        object_->get_accValue(Child(child), &text);
        return Take(text);
    }
    std::string Shortcut(LONG child = CHILDID_SELF) const
    {
        BSTR text = nullptr;
        object_->get_accKeyboardShortcut(Child(child), &text);
        return Take(text);
    }
    std::string DefaultAction(LONG child = CHILDID_SELF) const
    {
        BSTR text = nullptr;
        object_->get_accDefaultAction(Child(child), &text);
        return Take(text);
    }
    LONG Role(LONG child = CHILDID_SELF) const { return Number(&IAccessible::get_accRole, child); }
    LONG State(LONG child = CHILDID_SELF) const { return Number(&IAccessible::get_accState, child); }
    LONG ChildCount() const
    {
        LONG count = -1;
        CHECK(SUCCEEDED(object_->get_accChildCount(&count)));
        return count;
    }
    HRESULT ChildObject(LONG child) const
    {
        IDispatch* object = nullptr;
        const HRESULT result = object_->get_accChild(Child(child), &object);
        if (object != nullptr) object->Release();
        return result;
    }
    // The child id reached, or nothing.
    std::optional<LONG> Navigate(LONG direction, LONG start) const
    {
        VARIANT end;
        VariantInit(&end);
        object_->accNavigate(direction, Child(start), &end);
        if (end.vt != VT_I4) {
            VariantClear(&end);
            return std::nullopt;
        }
        return end.lVal;
    }
    RECT Location(LONG child) const
    {
        LONG left = 0, top = 0, width = 0, height = 0;
        CHECK(SUCCEEDED(object_->accLocation(&left, &top, &width, &height, Child(child))));
        return RECT{left, top, left + width, top + height};
    }
    std::optional<LONG> HitTest(POINT screen) const
    {
        VARIANT hit;
        VariantInit(&hit);
        object_->accHitTest(screen.x, screen.y, &hit);
        if (hit.vt != VT_I4) {
            VariantClear(&hit);
            return std::nullopt;
        }
        return hit.lVal;
    }
    HRESULT DoDefaultAction(LONG child = CHILDID_SELF) const { return object_->accDoDefaultAction(Child(child)); }

private:
    LONG Number(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*), LONG child) const
    {
        VARIANT number;
        VariantInit(&number);
        CHECK(SUCCEEDED((object_->*get)(Child(child), &number)));
        REQUIRE(number.vt == VT_I4);
        return number.lVal;
    }

    IAccessible* object_ = nullptr;
};

bool Checked(HWND checkBox) { return SendMessageA(checkBox, BM_GETCHECK, 0, 0) == BST_CHECKED; }

}  // namespace

TEST_CASE("screen readers read each control's name, role, value and shortcut")
{
    ComApartment com;
    Session s;
    // Every control a screen reader reads by a name of ours but the labels
    // and the About text: a label reads as the field it names, as static text.
    for (const ControlFact& row : Controls) {
        const char* name = ReaderName(row);
        if (name == nullptr || row.role == StaticText) continue;
        CAPTURE(row.control);
        const Accessible object(s.Control(row.id));
        CHECK(object.Name() == name);
        CHECK(object.Role() == row.role);
        // A field reads its text, null in the table where the screen decides it.
        const std::string value = row.tabOrder == NoTab ? "" : row.text ? row.text : WindowText(s.Control(row.id));
        CHECK(object.Value() == value);
        CHECK(object.Shortcut() == row.shortcut);
        if (row.namedBy != 0) {
            const Accessible label(s.Control(row.namedBy));
            CHECK(label.Name() == name);
            CHECK(label.Role() == StaticText);
        }
    }

    // Each tab, a child of the tab row, and the page it shows read as the
    // tab's caption.
    const Accessible tabRow(s.Control(IdTabbedNotebook1));
    for (LONG i = 0; i < PageCount; ++i) {
        CAPTURE(i);
        CHECK(tabRow.Name(i + 1) == Pages[i].name);
        CHECK(tabRow.Role(i + 1) == ROLE_SYSTEM_PAGETAB);
        CHECK(tabRow.Shortcut(i + 1) == Pages[i].shortcut);
        const Accessible page(s.Control(Pages[i].id));
        CHECK(page.Name() == Pages[i].name);
        CHECK(page.Role() == ROLE_SYSTEM_PROPERTYPAGE);
    }
}

TEST_CASE("the About text reads as static text, as it is shown")
{
    ComApartment com;
    Session s;
    const Accessible about(s.Control(IdLbAbout));
    CHECK(about.Role() == ROLE_SYSTEM_STATICTEXT);
    CHECK(about.Name().empty());  // until the page is first shown
    s.SelectPage(AboutPage);
    const std::string name = about.Name();
    INFO(name);
    CHECK(name.rfind("Version 0.2.0.35 - October 2007", 0) == 0);
    CHECK(name.find("Author: Brannoc & Kessaly") != std::string::npos);
    CHECK(name.find("&&") == std::string::npos);
    CHECK(name.find("Memory: ") != std::string::npos);
}

TEST_CASE("the tabs are the tab row's children: selected, placed and switched as the keys switch them")
{
    ComApartment com;
    Session s;
    const HWND tabRow = s.Control(IdTabbedNotebook1);
    const Accessible tabs(tabRow);
    REQUIRE(tabs.ChildCount() == PageCount);
    for (LONG tab = 1; tab <= PageCount; ++tab) {
        CAPTURE(tab);
        CHECK(tabs.ChildObject(tab) == S_FALSE);  // elements, not objects of their own
        CHECK(tabs.Navigate(NAVDIR_NEXT, tab) == (tab < PageCount ? std::optional<LONG>(tab + 1) : std::nullopt));
        CHECK(tabs.Navigate(NAVDIR_PREVIOUS, tab) == (tab > 1 ? std::optional<LONG>(tab - 1) : std::nullopt));
        CHECK(tabs.DefaultAction(tab) == "Switch");
        // Where the tab row draws the tab, on the screen.
        RECT drawn = TabRect(s.Process(), tabRow, tab - 1);
        MapWindowPoints(tabRow, HWND_DESKTOP, reinterpret_cast<POINT*>(&drawn), 2);
        const RECT location = tabs.Location(tab);
        CHECK(EqualRect(&location, &drawn));
        const POINT middle{(drawn.left + drawn.right) / 2, (drawn.top + drawn.bottom) / 2};
        CHECK(tabs.HitTest(middle) == tab);
    }
    CHECK(tabs.Navigate(NAVDIR_FIRSTCHILD, CHILDID_SELF) == 1);
    CHECK(tabs.Navigate(NAVDIR_LASTCHILD, CHILDID_SELF) == PageCount);
    CHECK(tabs.ChildObject(PageCount + 1) == E_INVALIDARG);

    // The focus starts on the tab row, on the first tab.
    REQUIRE(WaitUntil([&] { return FocusedWindow(s.Main()) == tabRow; }));
    CHECK((tabs.State(1) & (STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED)) == (STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED));
    CHECK((tabs.State(3) & STATE_SYSTEM_SELECTED) == 0);

    CHECK(tabs.DoDefaultAction(3) == S_OK);
    REQUIRE(WaitUntil([&] { return s.CurrentPage() == 2; }));
    CHECK((tabs.State(3) & STATE_SYSTEM_SELECTED) != 0);
    CHECK((tabs.State(1) & STATE_SYSTEM_SELECTED) == 0);
    // The page change goes through the window's handler: the About text is built.
    CHECK(tabs.DoDefaultAction(AboutPage + 1) == S_OK);
    CHECK(WaitUntil([&] { return s.CurrentPage() == AboutPage && !WindowText(s.Control(IdLbAbout)).empty(); }));
}

TEST_CASE("without a keyboard: the buttons press and the check box checks, only on the page shown")
{
    ComApartment com;
    Session s;
    const Accessible result(s.Control(IdSpeedButton2));
    CHECK(result.DefaultAction() == "Press");
    CHECK(result.DoDefaultAction() == S_OK);
    CHECK(WaitUntil([&] { return s.ExplorerLaunches().size() == 1; }));

    const HWND soundBox = s.Control(IdCbSound);
    const Accessible sound(soundBox);
    const Accessible run(s.Control(IdSpeedButton1));
    CHECK(FAILED(sound.DoDefaultAction()));  // its page is not shown
    s.SelectPage(1);
    CHECK(FAILED(run.DoDefaultAction()));
    CHECK(HoldsFor([&] { return s.GameLaunches().empty() && !Checked(soundBox); }));

    s.SelectPage(2);
    CHECK(sound.DefaultAction() == "Check");
    CHECK((sound.State() & STATE_SYSTEM_CHECKED) == 0);
    CHECK(sound.DoDefaultAction() == S_OK);
    REQUIRE(WaitUntil([&] { return Checked(soundBox); }));
    CHECK((sound.State() & STATE_SYSTEM_CHECKED) != 0);
    CHECK(sound.DefaultAction() == "Uncheck");
}

TEST_CASE("what has the focus is announced by the name of its field")
{
    ComApartment com;
    Session s;
    // Every control that takes the focus, clicked to take it. A combo box's
    // focus is on its edit field, which carries the box's name.
    for (int page = 0; page < PageCount; ++page) {
        for (const ControlFact& row : TabStopsOnPage(page)) {
            CAPTURE(row.control);
            s.SelectPage(row.page);
            FocusByClick(s.Control(row.id));
            const HWND focused = FocusedWindow(s.Main());
            const Accessible object(focused);
            CHECK(object.Name() == ReaderName(row));
            CHECK(object.Role() == (row.role == ROLE_SYSTEM_COMBOBOX ? ROLE_SYSTEM_TEXT : row.role));
            CHECK(object.Value() == WindowText(focused));
        }
    }
}
