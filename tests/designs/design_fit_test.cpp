// Every caption and every item a window design ships must fit its unit at the design's size,
// with the font and style metrics the programs run with.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <string>
#include <vector>

#include "dbmanager/insert_record_design.h"
#include "dbmanager/manager_window_design.h"
#include "dbmanager/sql_window_design.h"
#include "dbmanager/table_designer_design.h"
#include "monitor/main_window_design.h"
#include "monitor/new_articles_popup_design.h"
#include "monitor/options_window_design.h"
#include "platform/ui/design_look.h"
#include "platform/ui/window.h"

namespace {

using platform::ui::UnitDesign;
using platform::ui::UnitKind;
using platform::ui::Window;
using platform::ui::WindowDesign;

// Text drawn on one line, vertically centred in `room` (as labels, buttons and fields draw
// it), stays inside: its advance fits the width and its inked pixels the height.
bool fits_line(const QFontMetrics& fm, const QString& text, const QRect& room) {
  if (fm.horizontalAdvance(text) > room.width()) return false;
  // An empty text has no ink of its own, so its height is checked with the glyphs of "中Ag": a CJK
  // glyph, a capital and a descender.
  const QRect ink = fm.tightBoundingRect(text.isEmpty() ? QStringLiteral("中Ag") : text);
  // The baseline of a line centred in the room. For example, a room with top 0 and height 20, with
  // fm.height() 14 and ascent 11, puts the baseline at 0 + 3 + 11 = 14.
  const int baseline = room.top() + (room.height() - fm.height()) / 2 + fm.ascent();
  // The ink rect is relative to the baseline: its top is negative above it and its bottom positive
  // below. Both edges must land within the room's rows, whose bottom() is inclusive.
  return baseline + ink.top() >= room.top() && baseline + ink.bottom() <= room.bottom();
}

// The room a unit's caption is drawn in, or an empty rect where the caption needs no check.
struct Room {
  QRect rect;
  bool wraps = false;
};

// Builds one misfit line, such as `save "Save" in 40x20`, so a failure names the unit, its text
// and the room it was given.
std::string describe(const UnitDesign& unit, const QString& text, const QRect& room) {
  return std::string(unit.name) + " \"" + text.toStdString() + "\" in " +
         std::to_string(room.width()) + "x" + std::to_string(room.height());
}

// Takes the unit's widget, its own style and font metrics, and checks it by the design's kind. A
// misfit is appended to `misfits` rather than failing at once, so one run lists every misfit in
// the design. Kinds without a case are not checked.
void check_unit(const Window& window, const UnitDesign& unit, std::vector<std::string>& misfits) {
  QWidget& widget = window.unit<QWidget>(unit.name);
  const QStyle& style = *widget.style();
  const QFontMetrics fm = widget.fontMetrics();
  auto expect_line = [&](const QString& text, const QRect& room) {
    if (!fits_line(fm, text, room)) misfits.push_back(describe(unit, text, room));
  };
  switch (unit.kind) {
    case UnitKind::Label:
    case UnitKind::TransLabel: {
      auto& label = static_cast<QLabel&>(widget);
      // An empty label has nothing to measure.
      if (label.text().isEmpty()) return;
      // contentsRect leaves out the frame and margins. A text that fits on one line, or a label
      // that doesn't wrap, is checked as one line. A wrapping label that needs more height at its
      // current width than it has is reported with "(wrapped)".
      const QRect room = label.contentsRect();
      // A text longer than the label wraps, as the designs' static texts do.
      if (fm.horizontalAdvance(label.text()) <= room.width() || !label.wordWrap())
        expect_line(label.text(), room);
      else if (label.heightForWidth(label.width()) > label.height())
        misfits.push_back(describe(unit, label.text(), room) + " (wrapped)");
      return;
    }
    case UnitKind::Button:
    case UnitKind::SuperBtn:
    case UnitKind::PicBtn:
    case UnitKind::CheckBox:
    case UnitKind::RadioBox: {
      auto& button = static_cast<QAbstractButton&>(widget);
      // The option carries the button's state, font and text, so the style computes the contents
      // rect as it would paint it.
      QStyleOptionButton option;
      option.initFrom(&button);
      option.text = button.text();
      // Check and radio boxes have their own contents element, which leaves out the indicator.
      // Every other button kind is measured as a push button.
      const QStyle::SubElement contents =
          unit.kind == UnitKind::CheckBox   ? QStyle::SE_CheckBoxContents
          : unit.kind == UnitKind::RadioBox ? QStyle::SE_RadioButtonContents
                                            : QStyle::SE_PushButtonContents;
      expect_line(button.text(), style.subElementRect(contents, &option, &button));
      return;
    }
    case UnitKind::GroupBox: {
      auto& group = static_cast<QGroupBox&>(widget);
      // The option matches a group box with a one-pixel frame line, label and frame parts, and the
      // title's alignment, so subControlRect returns the label's rect. The title is only required
      // to lie inside the group box's own rect.
      QStyleOptionGroupBox option;
      option.initFrom(&group);
      option.text = group.title();
      option.lineWidth = 1;
      option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
      option.textAlignment = group.alignment();
      const QRect label =
          style.subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &group);
      if (!group.rect().contains(label)) misfits.push_back(describe(unit, group.title(), label));
      return;
    }
    case UnitKind::ComboBox: {
      // An editable combo box is a field whose text scrolls; a list's items show in its field.
      auto& combo = static_cast<QComboBox&>(widget);
      if (combo.isEditable()) return;
      QStyleOptionComboBox option;
      option.initFrom(&combo);
      // Each item must fit the field as it would show there once chosen.
      const QRect field =
          style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
      for (int i = 0; i < combo.count(); ++i) expect_line(combo.itemText(i), field);
      return;
    }
    case UnitKind::EditBox: {
      // Content scrolls sideways; one line of text must fit the field's height.
      auto* edit = qobject_cast<QLineEdit*>(&widget);
      // A unit of this kind that is not a QLineEdit is not checked.
      if (!edit) return;
      QStyleOptionFrame option;
      option.initFrom(edit);
      // Giving the frame width makes the contents rect the area inside the frame.
      option.lineWidth = style.pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
      QRect room = style.subElementRect(QStyle::SE_LineEditContents, &option, edit);
      // A width of 65536 means the width test always passes; only the height counts, since the
      // text scrolls sideways.
      room.setWidth(1 << 16);
      expect_line(QStringLiteral("中Ag"), room);
      return;
    }
    case UnitKind::Tab: {
      auto& tabs = static_cast<QTabWidget&>(widget);
      const QTabBar& bar = *tabs.tabBar();
      // The horizontal space the style adds to each tab around its text.
      const int padding = style.pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, &bar);
      for (int i = 0; i < bar.count(); ++i) {
        // tabRect is in the bar's coordinates; shifting it by the bar's position puts it in the
        // tab widget's coordinates, where it is compared with tabs.rect(). For example, a 60-pixel
        // text with 12 pixels of padding in a 70-pixel tab is reported.
        const QRect tab = bar.tabRect(i).translated(bar.pos());
        const bool shown = tabs.rect().contains(tab);
        if (!shown || bar.fontMetrics().horizontalAdvance(bar.tabText(i)) + padding > tab.width())
          misfits.push_back(describe(unit, bar.tabText(i), tab));
      }
      return;
    }
    case UnitKind::ToolBar: {
      auto& bar = static_cast<QToolBar&>(widget);
      for (QAction* action : bar.actions()) {
        QWidget* button = bar.widgetForAction(action);
        // Every action other than a separator must have a visible button on the bar; an action
        // without one is reported as not shown.
        if (!action->isSeparator() && (!button || !button->isVisible()))
          misfits.push_back(describe(unit, action->text(), bar.rect()) + " (not shown)");
      }
      return;
    }
    default:
      return;
  }
}

// A design paired with the name used as its test name and in printed messages.
struct NamedDesign {
  const char* name;
  const WindowDesign* design;
};

// Found by googletest through argument lookup, so a failing case prints the design's name in place
// of the struct's bytes.
void PrintTo(const NamedDesign& design, std::ostream* out) {
  *out << design.name;
}

class DesignFit : public testing::TestWithParam<NamedDesign> {};

TEST_P(DesignFit, EveryCaptionAndItemFitsItsUnit) {
  const WindowDesign& design = *GetParam().design;
  Window window(design);
  window.show();  // tab bars and tool bars lay out their buttons when shown
  // Lets pending show and layout events run before any geometry is read.
  QCoreApplication::processEvents();
  std::vector<std::string> misfits;
  for (const UnitDesign& unit : design.units) check_unit(window, unit, misfits);
  // IsEmpty prints the whole list of misfits when it fails.
  EXPECT_THAT(misfits, testing::IsEmpty());
}

// The parameter names become the test names, so they hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    BothPrograms, DesignFit,
    testing::Values(NamedDesign{"vorlan_main", &main_window_design},
                    NamedDesign{"vorlan_popup", &new_articles_popup_design},
                    NamedDesign{"vorlan_options", &options_window_design},
                    NamedDesign{"dunlin_main", &dunlin::manager_window_design},
                    NamedDesign{"dunlin_sql", &dunlin::sql_window_design},
                    NamedDesign{"dunlin_insert", &dunlin::insert_record_design},
                    NamedDesign{"dunlin_table_designer", &dunlin::table_designer_design}),
    [](const testing::TestParamInfo<NamedDesign>& info) { return std::string(info.param.name); });

TEST(DesignLook, TheDesignsFontIsACjkFaceOfTwelvePixels) {
  // QFontInfo gives the font actually matched, not the one requested, so this checks what the
  // programs draw with.
  const QFontInfo font(QApplication::font());
  EXPECT_EQ(font.pixelSize(), platform::ui::kDesignFontPixels);
  EXPECT_THAT(font.family().toStdString(),
              testing::AnyOf(testing::HasSubstr("WenQuanYi"), testing::HasSubstr("Noto Sans CJK")));
}

TEST(DesignLook, QtsOwnTextsAreChinese) {
  // One of Qt's own texts must match its Chinese translation exactly, and another must differ from
  // its English source; together these show Qt's translations are loaded.
  EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Undo"), QString("撤消(&U)"));
  EXPECT_NE(QCoreApplication::translate("QFileDialog", "File &name:"), QString("File &name:"));
}

}  // namespace
