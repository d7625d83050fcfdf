// The look the window designs were drawn for. Their boxes were sized for a 12-pixel CJK font
// and the compact check marks, arrows and margins of the system they come from; a platform's
// larger defaults cut captions and make neighbours overlap. Qt's own texts (dialog buttons,
// file dialogs, the edit fields' context menus) speak Chinese like the rest of the programs,
// and write dates, sizes and numbers as a Chinese desktop does.
#pragma once

#include <QApplication>

namespace platform::ui {

// The pixel size of the designs' standard font.
inline constexpr int kDesignFontPixels = 12;

namespace detail {
// Makes zh_CN the locale Qt takes for the system's. It must run before the QApplication exists,
// which reads it.
struct ChineseSystemLocale {
  ChineseSystemLocale();
};
}  // namespace detail

// The programs' application: the zh_CN locale, then the designs' font, style and Qt's own
// translations. Built in place of a QApplication, before any window. A missing font or
// translation falls back quietly. A write past the file-size limit fails instead of ending the
// program.
class Application : private detail::ChineseSystemLocale, public QApplication {
 public:
  Application(int& argc, char** argv);
};

}  // namespace platform::ui
