#include "platform/ui/prompt_windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include "platform/prompt.h"
#include "platform/text.h"
#include "tests/support/temp_dir.h"

using namespace platform;

// The dialogs as the programs install them.
class PromptWindows : public testing::Test {
 protected:
  PromptWindows() { ui::install_prompt_windows(); }
  ~PromptWindows() override { set_prompt_display({}); }
};

TEST_F(PromptWindows, RealBoxesCaptionTheirButtonsInChinese) {
  struct Case {
    int flags;
    QStringList captions;
    QString press;
    int answer;
  } cases[] = {
      {kButtonsOk, {"确定"}, "确定", kAnswerOk},
      {kButtonsOkCancel, {"确定", "取消"}, "取消", kAnswerCancel},
      {kIconQuestion | kButtonsYesNoCancel, {"是", "否", "取消"}, "是", kAnswerYes},
      {kButtonsYesNo, {"是", "否"}, "否", kAnswerNo},
  };
  for (const Case& c : cases) {
    QStringList seen;
    // The box is modal: it is read and answered from the event loop it runs.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      for (QAbstractButton* button : box->buttons()) {
        seen << button->text();
        if (button->text() == c.press) QTimer::singleShot(0, button, &QAbstractButton::click);
      }
    });
    EXPECT_EQ(message_box("问题"_gbk, "", c.flags), c.answer) << c.flags;
    seen.sort();
    QStringList expected = c.captions;
    expected.sort();
    EXPECT_EQ(seen, expected) << c.flags;
  }
}

// A choice box shows the captions it is given and any script in its text; its last button, Esc
// and the window's close cancel; Enter takes the preferred button, else the first.
TEST_F(PromptWindows, AChoiceBoxNamesItsButtonsAndShowsEveryScript) {
  // "ação 😀" in GB18030: characters GBK lacks.
  const std::string text = "a\x81\x30\x8A\x34\x81\x30\x8A\x30o \x94\x39\xFC\x36";
  const std::vector<std::string> buttons{"GBK", "UTF-8", "取消"_gbk};
  struct Case {
    QString press;  // a caption, or "Esc", "Enter" or "close"
    std::optional<size_t> chosen;
    std::string preferred = {};
  } cases[] = {{"GBK", 0},
               {"UTF-8", 1},
               {"取消", std::nullopt},
               {"Esc", std::nullopt},
               {"close", std::nullopt},
               {"Enter", 1, "UTF-8"},
               {"Enter", 0}};
  for (const Case& c : cases) {
    QStringList seen;
    QString shown;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      shown = box->text();
      for (QAbstractButton* button : box->buttons()) {
        seen << button->text();
        if (button->text() == c.press) QTimer::singleShot(0, button, &QAbstractButton::click);
      }
      if (c.press == "Esc" || c.press == "Enter")
        QTimer::singleShot(0, box, [box, key = c.press == "Esc" ? Qt::Key_Escape : Qt::Key_Return] {
          QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
          QApplication::sendEvent(box, &press);
        });
      if (c.press == "close") QTimer::singleShot(0, box, &QWidget::close);
    });
    EXPECT_EQ(choice_box(text, "编码"_gbk, kIconQuestion, buttons, c.preferred), c.chosen)
        << c.press.toStdString();
    EXPECT_EQ(shown, QString::fromUtf8("ação 😀"));
    seen.sort();
    EXPECT_EQ(seen, (QStringList{"GBK", "UTF-8", QString::fromUtf8("取消")}));
  }
}

TEST_F(PromptWindows, ABoxOpensOverTheWindowItIsGiven) {
  QWidget window;
  window.show();
  QWidget* parent = nullptr;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    parent = box->parentWidget();
    box->accept();
  });
  ui::message_box("消息"_gbk, {}, 0, &window);
  EXPECT_EQ(parent, &window);
}

// An input box with a check puts the text to it whole, as typed, and stays open while the check
// refuses it.
TEST_F(PromptWindows, AnInputBoxStaysOpenWhileItsCheckRefusesTheText) {
  QStringList checked;
  const QString typed[] = {QString::fromUtf8("名😀"), QString::fromUtf8("名字")};
  int shown = 0;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    if (!box || shown >= 2) return;
    box->setTextValue(typed[shown++]);
    box->accept();
  });
  answer.start(10);
  std::optional<std::string> name =
      ui::input_box("名称："_gbk, {}, {}, nullptr, [&](const QString& text) {
        checked << text;
        return !text.contains(QString::fromUtf8("😀"));
      });
  answer.stop();
  EXPECT_EQ(name, "名字"_gbk);
  EXPECT_EQ(checked, (QStringList{typed[0], typed[1]}));
}

// Qt's file dialog speaks Chinese like the rest of the programs: its captions, and a file's size
// and date as a Chinese desktop writes them.
TEST_F(PromptWindows, TheFileDialogSpeaksChinese) {
  test_support::TempDir dir;
  test_support::write_file(dir.file("eight.txt"), "12345678");
  test_support::write_file(dir.file("longer.txt"), std::string(2000, 'x'));
  std::filesystem::create_directory(dir.file("folder"));
  const QDateTime modified =
      QFileInfo(QString::fromStdString(dir.file("eight.txt"))).lastModified();
  QStringList headers;
  std::map<std::string, QStringList> rows;  // by name: what each column shows
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(QString::fromStdString(dir.path()));
    auto* files = dialog->findChild<QFileSystemModel*>();
    auto* view = dialog->findChild<QTreeView*>("treeView");
    ASSERT_NE(files, nullptr);
    ASSERT_NE(view, nullptr);
    // What the view shows, which may go through a model of the dialog's own.
    const auto shown = [&](const std::string& path) {
      QModelIndex at = files->index(QString::fromStdString(path));
      if (auto* proxy = dialog->proxyModel()) at = proxy->mapFromSource(at);
      return at;
    };
    for (int column = 0; column < 4; ++column)
      headers << view->model()->headerData(column, Qt::Horizontal).toString();
    const std::string names[] = {"eight.txt", "longer.txt", "folder"};
    const auto read_rows = [&] {
      for (const std::string& name : names) {
        const QModelIndex found = shown(dir.file(name));
        if (!found.isValid() || found.siblingAtColumn(3).data().toString().isEmpty()) continue;
        QStringList& row = rows[name];
        row.clear();
        for (int column = 0; column < 4; ++column)
          row << found.siblingAtColumn(column).data().toString();
      }
    };
    // The size, type and date columns are as wide as their headers and what they show, with the
    // margins the style leaves beside a cell's text; the name's takes the rest.
    const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    const auto wanted = [&](int column) {
      int widest = view->header()->fontMetrics().horizontalAdvance(headers[column]);
      for (const auto& [name, row] : rows)
        widest = std::max(widest, view->fontMetrics().horizontalAdvance(row[column]));
      return widest + margins;
    };
    const auto settled = [&] {
      if (rows.size() < std::size(names)) return false;
      for (int column = 1; column < 4; ++column)
        if (view->header()->sectionSize(column) < wanted(column)) return false;
      return true;
    };
    // The folder is read by a worker of the dialog's, and the header sizes the columns on a
    // layout of its own after the rows arrive: every event may bring either, up to a limit.
    bool expired = false;
    QObject limit;
    QTimer::singleShot(10000, &limit, [&] { expired = true; });
    for (read_rows(); !settled() && !expired; read_rows())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_EQ(rows.size(), std::size(names));
    for (int column = 1; column < 4; ++column) {
      SCOPED_TRACE(column);
      EXPECT_GE(view->header()->sectionSize(column), wanted(column));
    }
    EXPECT_LE(view->header()->length(), view->viewport()->width());
    dialog->reject();
  });
  EXPECT_EQ(open_file_dialog({}, "文本文件(*.txt)"_gbk), std::nullopt);
  EXPECT_EQ(headers, (QStringList{"名称", "体积", "类型", "修改日期"}));
  EXPECT_EQ(rows["eight.txt"][1], "8 字节");
  EXPECT_EQ(rows["eight.txt"][3],
            QLocale(QLocale::Chinese, QLocale::China).toString(modified, QLocale::ShortFormat));
  EXPECT_EQ(rows["longer.txt"][1], "1.95 KB");
  EXPECT_EQ(rows["folder"][2], "文件夹");
}
