// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests under Wine ask of Windows itself about a program's windows,
// and the input they send them, as a player's mouse and keyboard would.
// Plain Win32, no Qt: it sees the windows as Windows has them, not as the
// program thinks they are. Prints one key=value line per fact (UTF-8); the
// exit status is 0 when it did what was asked, 1 when the window was not
// there, 2 on a wrong command line.
//
//   winprobe windows                       every visible top-level window
//   winprobe facts TITLE                   rects, styles, system menu, work area
//   winprobe menu                          the popup menu open now and its items
//   winprobe syscommand TITLE move|size|maximize|minimize|close
//   winprobe drag TITLE DX DY              the caption dragged by DX, DY
//   winprobe dblclick TITLE                a double click on the caption
//   winprobe click TITLE X Y               a click at X, Y in the client area
//   winprobe keys TITLE KEY...             a, enter, space, tab, escape, left,
//                                          right, up, down, home, end, m,
//                                          alt+space, shift+end, ctrl+c,
//                                          text:WORDS (typed as characters)
//   winprobe clipboard [clear]             the clipboard's text, or emptied
//   winprobe run STATUSFILE PROGRAM ARGS   runs it, writes its exit status
// TITLE is the exact caption; a window is the first visible one with it.

#include <windows.h>
#include <dwmapi.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <string>
#include <vector>

namespace {

std::string utf8(const std::wstring &w)
{
    if (w.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

void fact(const char *key, const std::string &value)
{
    std::printf("%s=%s\n", key, value.c_str());
}

std::string hex(unsigned long long v)
{
    char b[32];
    std::snprintf(b, sizeof b, "0x%llx", v);
    return b;
}

std::string rect(const RECT &r)
{
    char b[96];
    std::snprintf(b, sizeof b, "%ld,%ld,%ld,%ld", r.left, r.top, r.right, r.bottom);
    return b;
}

std::wstring textOf(HWND w)
{
    const int n = GetWindowTextLengthW(w);
    std::wstring t(n + 1, L'\0');
    t.resize(GetWindowTextW(w, t.data(), n + 1));
    return t;
}

std::wstring classOf(HWND w)
{
    wchar_t b[256];
    const int n = GetClassNameW(w, b, 256);
    return std::wstring(b, n > 0 ? n : 0);
}

struct Search
{
    std::wstring title;
    HWND found = nullptr;
};

BOOL CALLBACK matchTitle(HWND w, LPARAM p)
{
    auto *s = reinterpret_cast<Search *>(p);
    if (IsWindowVisible(w) && textOf(w) == s->title) {
        s->found = w;
        return FALSE;
    }
    return TRUE;
}

HWND findWindow(const std::wstring &title)
{
    Search s{title};
    EnumWindows(matchTitle, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

BOOL CALLBACK listWindow(HWND w, LPARAM)
{
    if (!IsWindowVisible(w))
        return TRUE;
    RECT r;
    GetWindowRect(w, &r);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    std::printf("window=%s pid=%lu class=%s rect=%s title=%s\n", hex(reinterpret_cast<ULONG_PTR>(w)).c_str(), pid,
                utf8(classOf(w)).c_str(), rect(r).c_str(), utf8(textOf(w)).c_str());
    return TRUE;
}

BOOL CALLBACK childText(HWND w, LPARAM)
{
    fact("child", utf8(classOf(w)) + "," + utf8(textOf(w)));
    return TRUE;
}

void styleFacts(HWND w)
{
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE));
    const auto ex = static_cast<DWORD>(GetWindowLongPtrW(w, GWL_EXSTYLE));
    fact("style", hex(style));
    fact("exstyle", hex(ex));
    // WS_CAPTION is WS_BORDER | WS_DLGFRAME: both bits, or it is not a caption.
    fact("style.caption", (style & WS_CAPTION) == WS_CAPTION ? "1" : "0");
    fact("style.sysmenu", style & WS_SYSMENU ? "1" : "0");
    fact("style.minimizebox", style & WS_MINIMIZEBOX ? "1" : "0");
    fact("style.maximizebox", style & WS_MAXIMIZEBOX ? "1" : "0");
    fact("style.thickframe", style & WS_THICKFRAME ? "1" : "0");
    fact("style.popup", style & WS_POPUP ? "1" : "0");
    fact("exstyle.toolwindow", ex & WS_EX_TOOLWINDOW ? "1" : "0");
    fact("exstyle.dlgmodalframe", ex & WS_EX_DLGMODALFRAME ? "1" : "0");
}

void menuFacts(const char *prefix, HMENU menu)
{
    const std::string p = prefix;
    if (!menu) {
        fact((p + ".count").c_str(), "unreadable");
        return;
    }
    const int n = GetMenuItemCount(menu);
    fact((p + ".count").c_str(), n < 0 ? "unreadable" : std::to_string(n));
    for (int i = 0; i < n; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW mi{};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_STRING;
        mi.dwTypeData = text;
        mi.cch = 255;
        if (!GetMenuItemInfoW(menu, UINT(i), TRUE, &mi))
            continue;
        if (mi.fType & MFT_SEPARATOR)
            continue;
        const bool enabled = !(mi.fState & (MFS_DISABLED | MFS_GRAYED));
        fact((p + ".item").c_str(), hex(mi.wID) + "," + (enabled ? "enabled" : "disabled") + "," + utf8(text));
    }
}

// What the window's thread is doing: in a menu, or in a move or size loop.
void guiFacts(HWND w)
{
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &gui)) {
        fact("gui", "unknown");
        return;
    }
    fact("gui.menumode", gui.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE) ? "1" : "0");
    fact("gui.movesize", gui.flags & GUI_INMOVESIZE ? "1" : "0");
}

void facts(HWND w)
{
    fact("window", hex(reinterpret_cast<ULONG_PTR>(w)));
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    fact("pid", std::to_string(pid));
    fact("title", utf8(textOf(w)));
    fact("class", utf8(classOf(w)));
    RECT r;
    GetWindowRect(w, &r);
    fact("rect", rect(r));
    // Where the frame is drawn, without the invisible resize borders that
    // Windows 10 counts into the window's rect.
    RECT frame;
    using Getter = HRESULT(WINAPI *)(HWND, DWORD, PVOID, DWORD);
    HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
    auto get = dwm ? reinterpret_cast<Getter>(reinterpret_cast<void *>(GetProcAddress(dwm, "DwmGetWindowAttribute")))
                   : nullptr;
    if (get && get(w, DWMWA_EXTENDED_FRAME_BOUNDS, &frame, sizeof frame) == S_OK)
        fact("frame", rect(frame));
    else
        fact("frame", "unavailable");
    RECT c;
    GetClientRect(w, &c);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    OffsetRect(&c, origin.x, origin.y);
    fact("client", rect(c));
    styleFacts(w);
    fact("iconic", IsIconic(w) ? "1" : "0");
    fact("zoomed", IsZoomed(w) ? "1" : "0");
    fact("enabled", IsWindowEnabled(w) ? "1" : "0");
    fact("foreground", GetForegroundWindow() == w ? "1" : "0");
    guiFacts(w);
    // The window's own copy, as its caption's menu shows it; Windows lends
    // it to other programs, Wine may not.
    menuFacts("sysmenu", GetSystemMenu(w, FALSE));
    RECT work;
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
        fact("workarea", rect(work));
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), &mi)) {
        fact("monitor", rect(mi.rcMonitor));
        fact("monitor.work", rect(mi.rcWork));
    }
    EnumChildWindows(w, childText, 0);
}

// Input goes to the window that has the keyboard; the program is then let
// handle each one before the next, as a person's hand would.
struct Target
{
    HWND window;
    HANDLE process = nullptr;

    explicit Target(HWND w) : window(w)
    {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
    }
    ~Target()
    {
        if (process)
            CloseHandle(process);
    }
    void settle() const
    {
        // Until it waits for input with none left: bounded, never a time.
        if (process)
            WaitForInputIdle(process, 2000);
    }
    void send(std::vector<INPUT> inputs) const
    {
        for (INPUT &in : inputs) {
            SendInput(1, &in, sizeof in);
            settle();
        }
    }
};

INPUT key(WORD vk, bool up)
{
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = WORD(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return in;
}

INPUT character(wchar_t ch, bool up)
{
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wScan = ch;
    in.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
    return in;
}

// Every button's press and release carries its place: under Wine the
// pointer that X moves behind the desktop may still bring an older place
// in, and a button sent alone would go down there.
INPUT mouse(DWORD flags, POINT at)
{
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    if (flags & MOUSEEVENTF_MOVE) {
        // Absolute coordinates run 0 … 65535 over the primary screen.
        const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
        in.mi.dx = LONG((at.x * 65535LL + w / 2) / (w - 1));
        in.mi.dy = LONG((at.y * 65535LL + h / 2) / (h - 1));
        in.mi.dwFlags |= MOUSEEVENTF_ABSOLUTE;
    }
    return in;
}

void bringForward(HWND w)
{
    if (GetForegroundWindow() != w)
        SetForegroundWindow(w);
}

WORD virtualKey(const std::wstring &k)
{
    static const struct { const wchar_t *name; WORD vk; } names[] = {
        {L"enter", VK_RETURN}, {L"space", VK_SPACE}, {L"tab", VK_TAB}, {L"escape", VK_ESCAPE},
        {L"left", VK_LEFT}, {L"right", VK_RIGHT}, {L"up", VK_UP}, {L"down", VK_DOWN},
        {L"home", VK_HOME}, {L"end", VK_END}, {L"backspace", VK_BACK},
    };
    for (const auto &n : names)
        if (k == n.name)
            return n.vk;
    if (k.size() == 1 && std::iswalnum(k[0]))
        return WORD(std::towupper(k[0]));
    return 0;
}

// KEY is a name, with modifiers before it (ctrl+c, shift+end, alt+space),
// or text:WORDS, typed as characters whatever the keyboard's layout.
bool keys(const Target &t, int argc, wchar_t **argv)
{
    bringForward(t.window);
    for (int i = 0; i < argc; ++i) {
        std::wstring k = argv[i];
        std::vector<INPUT> in;
        if (k.rfind(L"text:", 0) == 0) {
            for (wchar_t ch : k.substr(5)) {
                in.push_back(character(ch, false));
                in.push_back(character(ch, true));
            }
            t.send(in);
            continue;
        }
        std::vector<WORD> modifiers;
        for (size_t plus; (plus = k.find(L'+')) != std::wstring::npos && plus + 1 < k.size(); k = k.substr(plus + 1)) {
            const std::wstring m = k.substr(0, plus);
            modifiers.push_back(m == L"ctrl" ? VK_CONTROL : m == L"shift" ? VK_SHIFT : m == L"alt" ? VK_MENU : 0);
            if (!modifiers.back()) {
                std::fprintf(stderr, "winprobe: no such modifier: %s\n", utf8(m).c_str());
                return false;
            }
        }
        const WORD vk = virtualKey(k);
        if (!vk) {
            std::fprintf(stderr, "winprobe: no such key: %s\n", utf8(k).c_str());
            return false;
        }
        for (WORD m : modifiers)
            in.push_back(key(m, false));
        in.push_back(key(vk, false));
        in.push_back(key(vk, true));
        for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m)
            in.push_back(key(*m, true));
        t.send(in);
    }
    return true;
}

// What a player would paste: the clipboard's text; or the clipboard
// emptied, so that what is copied next is known to be new.
int clipboard(bool clear)
{
    std::wstring text;
    if (clear) {
        if (!OpenClipboard(nullptr))
            return 1;
        EmptyClipboard();
        CloseClipboard();
        return 0;
    }
    if (OpenClipboard(nullptr)) {
        if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
            if (auto *p = static_cast<const wchar_t *>(GlobalLock(h))) {
                text = p;
                GlobalUnlock(h);
            }
        }
        CloseClipboard();
    }
    fact("clipboard", utf8(text));
    return 0;
}

// A point on the caption: its middle, left of where the boxes are. Qt
// draws its menu bar inside the client area, so the caption ends where
// the client area begins.
POINT captionPoint(HWND w)
{
    RECT r;
    GetWindowRect(w, &r);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    return {r.left + (r.right - r.left) / 3, origin.y - GetSystemMetrics(SM_CYCAPTION) / 2};
}

void drag(const Target &t, int dx, int dy)
{
    POINT p = captionPoint(t.window);
    std::vector<INPUT> in{mouse(MOUSEEVENTF_MOVE, p), mouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, p)};
    const int steps = 12;
    for (int i = 1; i <= steps; ++i)
        in.push_back(mouse(MOUSEEVENTF_MOVE, {p.x + dx * i / steps, p.y + dy * i / steps}));
    in.push_back(mouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTUP, {p.x + dx, p.y + dy}));
    fact("caption", std::to_string(p.x) + "," + std::to_string(p.y));
    t.send(in);
}

void doubleClick(const Target &t)
{
    POINT p = captionPoint(t.window);
    fact("caption", std::to_string(p.x) + "," + std::to_string(p.y));
    // Both clicks well within the double-click time: sent as one batch.
    const DWORD at = MOUSEEVENTF_MOVE;
    INPUT in[] = {mouse(at, p), mouse(at | MOUSEEVENTF_LEFTDOWN, p), mouse(at | MOUSEEVENTF_LEFTUP, p),
                  mouse(at | MOUSEEVENTF_LEFTDOWN, p), mouse(at | MOUSEEVENTF_LEFTUP, p)};
    SendInput(UINT(std::size(in)), in, sizeof in[0]);
    t.settle();
}

void click(const Target &t, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(t.window, &p);
    fact("at", std::to_string(p.x) + "," + std::to_string(p.y));
    t.send({mouse(MOUSEEVENTF_MOVE, p), mouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, p),
            mouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTUP, p)});
}

int run(const std::wstring &statusFile, int argc, wchar_t **argv)
{
    std::wstring line;
    for (int i = 0; i < argc; ++i) {
        if (i)
            line += L' ';
        line += L'"' + std::wstring(argv[i]) + L'"';
    }
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    DWORD status = 0xFFFFFFFF;
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        WaitForSingleObject(pi.hProcess, INFINITE);
        GetExitCodeProcess(pi.hProcess, &status);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    // Written whole under a new name, then renamed: a reader never sees half.
    const std::wstring partial = statusFile + L".part";
    FILE *f = _wfopen(partial.c_str(), L"w");
    if (!f)
        return 2;
    std::fprintf(f, "exit=%lu\n", status);
    std::fclose(f);
    MoveFileExW(partial.c_str(), statusFile.c_str(), MOVEFILE_REPLACE_EXISTING);
    return 0;
}

BOOL CALLBACK findPopupMenu(HWND w, LPARAM p)
{
    if (IsWindowVisible(w) && classOf(w) == L"#32768") {
        *reinterpret_cast<HWND *>(p) = w;
        return FALSE;
    }
    return TRUE;
}

// The menu that is open now (the system menu that Alt+Space opens, say).
int openMenu()
{
    HWND popup = nullptr;
    EnumWindows(findPopupMenu, reinterpret_cast<LPARAM>(&popup));
    if (!popup) {
        fact("menu", "none");
        return 1;
    }
    RECT r;
    GetWindowRect(popup, &r);
    fact("menu", hex(reinterpret_cast<ULONG_PTR>(popup)));
    fact("menu.rect", rect(r));
    menuFacts("menu", reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0)));
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: winprobe windows | facts TITLE | menu | syscommand TITLE COMMAND | drag TITLE DX DY |"
                         " dblclick TITLE | click TITLE X Y | clipboard [clear] | keys TITLE KEY... | run STATUSFILE PROGRAM ARGS...\n");
    return 2;
}

} // namespace

int main()
{
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 2)
        return usage();
    const std::wstring command = argv[1];
    if (command == L"windows") {
        EnumWindows(listWindow, 0);
        return 0;
    }
    if (command == L"menu")
        return openMenu();
    if (command == L"clipboard")
        return argc == 2 ? clipboard(false) : argc == 3 && std::wstring(argv[2]) == L"clear" ? clipboard(true) : usage();
    if (command == L"run")
        return argc < 4 ? usage() : run(argv[2], argc - 3, argv + 3);
    if (argc < 3)
        return usage();
    HWND w = findWindow(argv[2]);
    if (!w) {
        fact("window", "none");
        return 1;
    }
    if (command == L"facts") {
        facts(w);
        return 0;
    }
    const Target target(w);
    if (command == L"syscommand" && argc == 4) {
        const std::wstring what = argv[3];
        WPARAM sc = what == L"move" ? SC_MOVE : what == L"size" ? SC_SIZE : what == L"maximize" ? SC_MAXIMIZE
                  : what == L"minimize" ? SC_MINIMIZE : what == L"close" ? SC_CLOSE : 0;
        if (!sc)
            return usage();
        bringForward(w);
        if (sc != SC_MOVE && sc != SC_SIZE) {
            PostMessageW(w, WM_SYSCOMMAND, sc, 0);
            target.settle();
            return 0;
        }
        // A move or size runs a loop of its own inside the message, which a
        // sent message waits for: handled within the time, it was refused
        // (or the window moved without a loop); not, the loop is running, or
        // about to, and gui.movesize tells which.
        DWORD_PTR result = 0;
        const bool handled = SendMessageTimeoutW(w, WM_SYSCOMMAND, sc, 0, SMTO_NORMAL, 1000, &result);
        fact("syscommand", handled ? "handled" : "pending");
        return 0;
    }
    if (command == L"drag" && argc == 5) {
        bringForward(w);
        drag(target, _wtoi(argv[3]), _wtoi(argv[4]));
        return 0;
    }
    if (command == L"dblclick" && argc == 3) {
        bringForward(w);
        doubleClick(target);
        return 0;
    }
    if (command == L"click" && argc == 5) {
        bringForward(w);
        click(target, _wtoi(argv[3]), _wtoi(argv[4]));
        return 0;
    }
    if (command == L"keys" && argc >= 4)
        return keys(target, argc - 3, argv + 3) ? 0 : 2;
    return usage();
}
