#include "win32/accessible.h"

#include <commctrl.h>
#include <oleacc.h>

#include <new>
#include <string>
#include <utility>

#include "core/mnemonic.h"
#include "win32/com_ptr.h"
#include "win32/controls/control.h"
#include "win32/proc_address.h"
#include "win32/text.h"

namespace win32 {
namespace {

constexpr UINT_PTR SubclassId = 1;

// oleacc is loaded when a screen reader first asks: most starts never see
// one, and a library loaded by full path never comes from the game's folder.
struct Oleacc {
    decltype(&CreateStdAccessibleObject) createStandard = nullptr;
    decltype(&LresultFromObject) resultFromObject = nullptr;
};

const Oleacc& LoadOleacc()
{
    static const Oleacc oleacc = [] {
        Oleacc loaded;
        char path[MAX_PATH + 16] = {};
        const UINT length = GetSystemDirectoryA(path, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) {
            return loaded;
        }
        lstrcatA(path, "\\oleacc.dll");
        if (const HMODULE module = LoadLibraryA(path)) {
            loaded.createStandard = GetProc<decltype(loaded.createStandard)>(module, "CreateStdAccessibleObject");
            loaded.resultFromObject = GetProc<decltype(loaded.resultFromObject)>(module, "LresultFromObject");
        }
        return loaded;
    }();
    return oleacc;
}

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// A text for the caller, converted from the program's code page; S_FALSE and
// no text when it is empty, as Active Accessibility expects.
HRESULT GiveText(const std::string& text, BSTR* out)
{
    if (out == nullptr) {
        return E_INVALIDARG;
    }
    *out = nullptr;
    if (text.empty()) {
        return S_FALSE;
    }
    const std::wstring wide = Widen(text);
    *out = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT GiveNumber(LONG value, VARIANT* out)
{
    if (out == nullptr) {
        return E_INVALIDARG;
    }
    out->vt = VT_I4;
    out->lVal = value;
    return S_OK;
}

HRESULT GiveNothing(VARIANT* out)
{
    if (out == nullptr) {
        return E_INVALIDARG;
    }
    VariantInit(out);
    return S_FALSE;
}

// COM methods must not throw; what can fail here is a string's allocation.
template <typename Body>
HRESULT Safely(Body&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// Hands every call to the system's standard object of the same window; the
// objects below answer what they know better. Elements that the standard
// object does not know (the tabs) answer the calls that it would get wrong.
class StandardAccessible : public IAccessible, public IOleWindow {
public:
    StandardAccessible(HWND window, ComPtr<IAccessible> standard) : window_(window), standard_(std::move(standard)) {}
    virtual ~StandardAccessible() = default;
    StandardAccessible(const StandardAccessible&) = delete;
    StandardAccessible& operator=(const StandardAccessible&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (out == nullptr) {
            return E_POINTER;
        }
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
        } else if (iid == __uuidof(IOleWindow)) {
            *out = static_cast<IOleWindow*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) {
            delete this;
        }
        return static_cast<ULONG>(left);
    }

    // IOleWindow: how a client finds the window behind the object.
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override
    {
        if (window == nullptr) {
            return E_INVALIDARG;
        }
        *window = window_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IDispatch: clients call IAccessible directly. Handing Invoke to the
    // standard object would answer with its names and roles, not ours.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        if (count == nullptr) {
            return E_INVALIDARG;
        }
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override { return standard_->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override
    {
        return standard_->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        return standard_->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        return IsElement(child) ? GiveText({}, value) : standard_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override
    {
        return IsElement(child) ? GiveText({}, description) : standard_->get_accDescription(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        return standard_->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        return standard_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override
    {
        return IsElement(child) ? GiveText({}, help) : standard_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override
    {
        if (IsElement(child)) {
            return DISP_E_MEMBERNOTFOUND;
        }
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override
    {
        return standard_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override { return standard_->get_accFocus(focus); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override
    {
        return standard_->get_accSelection(selection);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        return standard_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override
    {
        return standard_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override
    {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override
    {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override
    {
        return standard_->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        return standard_->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override
    {
        return IsElement(child) ? DISP_E_MEMBERNOTFOUND : standard_->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override
    {
        return IsElement(child) ? DISP_E_MEMBERNOTFOUND : standard_->put_accValue(child, value);
    }

protected:
    // A child id of an element of our own, which the standard object does not know.
    virtual bool IsElement(const VARIANT&) const { return false; }

    const HWND window_;
    const ComPtr<IAccessible> standard_;

private:
    LONG references_ = 1;
};

// A control described by an AccessibleDescription.
class ControlAccessible final : public StandardAccessible {
public:
    ControlAccessible(HWND window, ComPtr<IAccessible> standard, const AccessibleDescription& description)
        : StandardAccessible(window, std::move(standard)), description_(description)
    {
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        if (!IsSelf(child)) {
            return StandardAccessible::get_accName(child, name);
        }
        return Safely([&] {
            const std::string text = !description_.name.empty() ? description_.name
                                     : description_.label      ? WindowText(description_.label)
                                                               : WindowText(window_);
            return GiveText(WithoutMnemonicMarkers(text), name);
        });
    }

    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        return IsSelf(child) ? GiveNumber(description_.role, role) : StandardAccessible::get_accRole(child, role);
    }

    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        if (!IsSelf(child) || !HasTextValue()) {
            return StandardAccessible::get_accValue(child, value);
        }
        return Safely([&] { return GiveText(WindowText(window_), value); });
    }

    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        const HRESULT result = StandardAccessible::get_accState(child, state);
        if (IsSelf(child) && SUCCEEDED(result) && state->vt == VT_I4 && description_.role == ROLE_SYSTEM_CHECKBUTTON &&
            SendMessageA(window_, BM_GETCHECK, 0, 0) == BST_CHECKED) {
            state->lVal |= STATE_SYSTEM_CHECKED;
        }
        return result;
    }

    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override
    {
        if (!IsSelf(child)) {
            return StandardAccessible::get_accKeyboardShortcut(child, shortcut);
        }
        return Safely([&] { return GiveText(description_.shortcut, shortcut); });
    }

    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        if (!IsSelf(child) || !Presses()) {
            return StandardAccessible::get_accDefaultAction(child, action);
        }
        const bool checked = SendMessageA(window_, BM_GETCHECK, 0, 0) == BST_CHECKED;
        const char* verb = description_.role == ROLE_SYSTEM_PUSHBUTTON ? "Press" : checked ? "Uncheck" : "Check";
        return Safely([&] { return GiveText(verb, action); });
    }

    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        if (!IsSelf(child) || !Presses()) {
            return StandardAccessible::accDoDefaultAction(child);
        }
        // A button on a page that is not shown cannot be pressed, with the
        // mouse or its Alt letter; nor from here. Posted, because a press
        // may open a modal box, which must not run inside this call.
        if (!IsWindowVisible(window_) || !IsWindowEnabled(window_)) {
            return E_FAIL;
        }
        return PostMessageA(window_, BM_CLICK, 0, 0) ? S_OK : E_FAIL;
    }

private:
    bool Presses() const
    {
        return description_.role == ROLE_SYSTEM_PUSHBUTTON || description_.role == ROLE_SYSTEM_CHECKBUTTON;
    }
    bool HasTextValue() const
    {
        return description_.role == ROLE_SYSTEM_COMBOBOX || description_.role == ROLE_SYSTEM_SPINBUTTON ||
               description_.role == ROLE_SYSTEM_TEXT;
    }

    const AccessibleDescription description_;
};

// A tab control whose children 1 to n are its tabs.
class TabsAccessible final : public StandardAccessible {
public:
    using StandardAccessible::StandardAccessible;

    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override
    {
        if (count == nullptr) {
            return E_INVALIDARG;
        }
        *count = Count();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override
    {
        if (object == nullptr) {
            return E_INVALIDARG;
        }
        *object = nullptr;
        // The tabs are elements of this object, not objects of their own.
        return IsElement(child) ? S_FALSE : E_INVALIDARG;
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        if (!IsElement(child)) {
            return StandardAccessible::get_accName(child, name);
        }
        return Safely([&] { return GiveText(WithoutMnemonicMarkers(Caption(child.lVal - 1)), name); });
    }

    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        if (IsSelf(child)) {
            return GiveNumber(ROLE_SYSTEM_PAGETABLIST, role);
        }
        return IsElement(child) ? GiveNumber(ROLE_SYSTEM_PAGETAB, role) : E_INVALIDARG;
    }

    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        if (!IsElement(child)) {
            return StandardAccessible::get_accState(child, state);
        }
        LONG flags = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
        if (child.lVal - 1 == Selected()) {
            flags |= STATE_SYSTEM_SELECTED;
            if (GetFocus() == window_) {
                flags |= STATE_SYSTEM_FOCUSED;
            }
        }
        if (!IsWindowVisible(window_)) {
            flags |= STATE_SYSTEM_INVISIBLE;
        }
        return GiveNumber(flags, state);
    }

    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override
    {
        if (!IsElement(child)) {
            return StandardAccessible::get_accKeyboardShortcut(child, shortcut);
        }
        return Safely([&] { return GiveText(AltShortcutOf(Caption(child.lVal - 1)), shortcut); });
    }

    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        if (!IsElement(child)) {
            return StandardAccessible::get_accDefaultAction(child, action);
        }
        return Safely([&] { return GiveText("Switch", action); });
    }

    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        if (!IsElement(child)) {
            return StandardAccessible::accDoDefaultAction(child);
        }
        return Switch(child.lVal - 1);
    }

    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override
    {
        if (!IsElement(child)) {
            return StandardAccessible::accSelect(flags, child);
        }
        if ((flags & ~(SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION)) != 0) {
            return E_INVALIDARG;
        }
        if (flags & SELFLAG_TAKEFOCUS) {
            SetFocus(window_);
        }
        return Switch(child.lVal - 1);
    }

    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override
    {
        if (GetFocus() == window_ && Selected() >= 0) {
            return GiveNumber(Selected() + 1, focus);
        }
        return StandardAccessible::get_accFocus(focus);
    }

    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override
    {
        return Selected() >= 0 ? GiveNumber(Selected() + 1, selection) : GiveNothing(selection);
    }

    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override
    {
        if (!IsElement(child)) {
            return StandardAccessible::accLocation(left, top, width, height, child);
        }
        if (!left || !top || !width || !height) {
            return E_INVALIDARG;
        }
        RECT rect{};
        if (!SendMessageA(window_, TCM_GETITEMRECT, static_cast<WPARAM>(child.lVal - 1),
                          reinterpret_cast<LPARAM>(&rect))) {
            return E_FAIL;
        }
        MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&rect), 2);
        *left = rect.left;
        *top = rect.top;
        *width = rect.right - rect.left;
        *height = rect.bottom - rect.top;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override
    {
        const LONG count = Count();
        if (IsSelf(start)) {
            if (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD) {
                return count == 0 ? GiveNothing(end) : GiveNumber(direction == NAVDIR_FIRSTCHILD ? 1 : count, end);
            }
            return StandardAccessible::accNavigate(direction, start, end);
        }
        if (!IsElement(start)) {
            return E_INVALIDARG;
        }
        LONG next = 0;
        switch (direction) {
        case NAVDIR_NEXT:
        case NAVDIR_RIGHT:
            next = start.lVal + 1;
            break;
        case NAVDIR_PREVIOUS:
        case NAVDIR_LEFT:
            next = start.lVal - 1;
            break;
        default:
            break;
        }
        return next >= 1 && next <= count ? GiveNumber(next, end) : GiveNothing(end);
    }

    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override
    {
        TCHITTESTINFO hit{};
        hit.pt = {x, y};
        ScreenToClient(window_, &hit.pt);
        const auto index = SendMessageA(window_, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        if (index >= 0) {
            return GiveNumber(static_cast<LONG>(index) + 1, child);
        }
        return StandardAccessible::accHitTest(x, y, child);
    }

protected:
    bool IsElement(const VARIANT& child) const override
    {
        return child.vt == VT_I4 && child.lVal >= 1 && child.lVal <= Count();
    }

private:
    LONG Count() const { return static_cast<LONG>(SendMessageA(window_, TCM_GETITEMCOUNT, 0, 0)); }
    int Selected() const { return static_cast<int>(SendMessageA(window_, TCM_GETCURSEL, 0, 0)); }

    std::string Caption(int index) const
    {
        char text[128] = {};
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(window_, TCM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        return item.pszText ? item.pszText : "";
    }

    // As the arrow keys switch: the tab control asks its parent with the
    // notifications of a change, and a refused change leaves the page.
    HRESULT Switch(int index)
    {
        return PostMessageA(window_, TCM_SETCURFOCUS, static_cast<WPARAM>(index), 0) ? S_OK : E_FAIL;
    }
};

template <typename Object, typename... Extra>
LRESULT Answer(HWND window, WPARAM wParam, const Extra&... extra) noexcept
try {
    const Oleacc& oleacc = LoadOleacc();
    if (oleacc.createStandard == nullptr || oleacc.resultFromObject == nullptr) {
        return 0;
    }
    ComPtr<IAccessible> standard;
    if (FAILED(oleacc.createStandard(window, OBJID_CLIENT, __uuidof(IAccessible), standard.put_void()))) {
        return 0;
    }
    auto* object = new (std::nothrow) Object(window, std::move(standard), extra...);
    if (object == nullptr) {
        return 0;
    }
    const LRESULT result = oleacc.resultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(object));
    object->Release();
    return result > 0 ? result : 0;
} catch (...) {
    // Copying the description may fail for memory: the standard object answers.
    return 0;
}

LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    auto* description = reinterpret_cast<AccessibleDescription*>(data);
    if (message == WM_GETOBJECT) {
        if (const LRESULT result = AnswerScreenReader(window, wParam, lParam, *description)) {
            return result;
        }
    } else if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, &ControlProc, SubclassId);
        delete description;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

LRESULT AnswerScreenReader(HWND control, WPARAM wParam, LPARAM lParam, const AccessibleDescription& description)
{
    if (description.role == 0 || static_cast<LONG>(lParam) != OBJID_CLIENT) {
        return 0;
    }
    return Answer<ControlAccessible>(control, wParam, description);
}

LRESULT AnswerScreenReaderForTabs(HWND tabControl, WPARAM wParam, LPARAM lParam)
{
    return static_cast<LONG>(lParam) == OBJID_CLIENT ? Answer<TabsAccessible>(tabControl, wParam) : 0;
}

bool DescribeForScreenReaders(HWND control, const AccessibleDescription& description)
{
    AccessibleDescription* copy = nullptr;
    try {
        copy = new AccessibleDescription(description);
    } catch (...) {
        return false;
    }
    if (!SetWindowSubclass(control, &ControlProc, SubclassId, reinterpret_cast<DWORD_PTR>(copy))) {
        delete copy;
        return false;
    }
    return true;
}

}  // namespace win32
