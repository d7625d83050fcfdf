// The look the window designs were drawn for. Their boxes were sized for a 12-pixel CJK font
// and the compact check marks, arrows and margins of the system they come from; a platform's
// larger defaults cut captions and make neighbours overlap. Qt's own texts (dialog buttons,
// file dialogs, the edit fields' context menus) speak Chinese like the rest of the programs.
#pragma once

namespace platform::ui {

// The pixel size of the designs' standard font.
inline constexpr int kDesignFontPixels = 12;

// Sets the application's font, style and Qt translations; call once after the QApplication
// exists and before any window is built. A missing font or translation falls back quietly.
void use_design_look();

}  // namespace platform::ui
