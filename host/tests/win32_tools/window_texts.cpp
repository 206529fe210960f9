// Prints the texts a dialog shows, for the end-to-end tests: the title's top-level dialog
// (a message box, class #32770), then the text of each of its child windows, one a line, in
// UTF-8. Ends with 1 when no such dialog is open.
//   window-texts TITLE
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

void print(const std::wstring& text) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), bytes, nullptr,
                        nullptr);
    for (char& c : utf8) {
        if (c == '\r' || c == '\n') c = ' ';  // one text, one line
    }
    std::printf("%s\n", utf8.c_str());
}

BOOL CALLBACK print_child(HWND child, LPARAM) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(child)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(child, text.data(), static_cast<int>(text.size()))));
    if (!text.empty()) print(text);
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fwprintf(stderr, L"usage: window-texts TITLE\n");
        return 2;
    }
    HWND dialog = FindWindowW(L"#32770", argv[1]);
    if (!dialog) return 1;
    EnumChildWindows(dialog, print_child, 0);
    return 0;
}
