#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "dbmanager/insert_record.h"
#include "dbmanager/operation_log.h"
#include "dbmanager/schema_commands.h"
#include "dbmanager/sql_window.h"
#include "dbmanager/table_designer.h"
#include "platform/text.h"
#include "platform/ui/prompt_windows.h"
#include "platform/ui/window.h"
#include "tests/dbmanager/manager_fixture.h"

using namespace dunlin_test;

class WindowPlacement : public ManagerTest {
 protected:
  void TearDown() override {
    dunlin::unload_sql_window();
    dunlin::unload_table_designer();
    dunlin::unload_insert_record_window();
    platform::set_prompt_display({});
    ManagerTest::TearDown();
  }
  void open() {
    start({make_db("a.sdb", "create table t(x);")});
    select("t");
    main().show();
  }
  QWidget& main() { return w().window; }
  // The main window where the user left it: off the middle, far down and right, far up and
  // left; the last two partly off the screen.
  std::vector<QPoint> places() const {
    const QRect area = platform::ui::available_area(dunlin::manager_window().window);
    return {area.center() - QPoint(200, 150), area.bottomRight() - QPoint(100, 100), {-500, -400}};
  }
  // Over the main window and wholly on the screen; a window larger than the screen keeps its
  // title bar on it.
  void expect_placed(const QWidget& window) {
    const QRect area = platform::ui::available_area(main());
    const QRect frame = window.frameGeometry();
    const bool fits = frame.width() <= area.width() && frame.height() <= area.height();
    EXPECT_TRUE(fits ? area.contains(frame) : area.contains(frame.topLeft()))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    const QPoint centre = main().frameGeometry().center();
    if (area.contains(centre)) {
      EXPECT_TRUE(frame.contains(centre));
    }
  }
};

TEST_F(WindowPlacement, DunlinsWindowsOpenOverTheMainWindowAndOnTheScreen) {
  struct Case {
    const char* name;
    std::function<QWidget*()> load;
  } cases[] = {
      {"sql",
       [] {
         dunlin::load_sql_window();
         return &dunlin::sql_window().window;
       }},
      {"designer",
       [] {
         EXPECT_TRUE(dunlin::load_table_designer(1, ""));
         return &dunlin::table_designer_window().window;
       }},
      {"insert",
       [] {
         EXPECT_TRUE(dunlin::load_insert_record_window());
         return &dunlin::insert_record_window().window;
       }},
  };
  open();
  for (const Case& c : cases) {
    for (const QPoint& at : places()) {
      SCOPED_TRACE(testing::Message() << c.name << " " << at.x() << "," << at.y());
      main().move(at);
      QWidget* window = c.load();
      EXPECT_TRUE(window->isWindow());
      EXPECT_TRUE(window->isVisible());
      EXPECT_EQ(window->parentWidget(), &main());
      ASSERT_NE(window->windowHandle(), nullptr);
      EXPECT_EQ(window->windowHandle()->transientParent(), main().windowHandle());
      expect_placed(*window);
    }
  }
}

// Real boxes, read and closed from the event loop they run.
TEST_F(WindowPlacement, BoxesOpenOverTheMainWindowWithTheirTextAtItsStart) {
  open();
  platform::set_prompt_responder({});  // the real boxes answer from here on
  platform::ui::install_prompt_windows();
  for (const QPoint& at : places()) {
    SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
    main().move(at);
    bool seen = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      seen = true;
      EXPECT_EQ(box->parentWidget(), &main());
      EXPECT_EQ(box->windowTitle(), "新建视图");
      auto* line = box->findChild<QLineEdit*>();
      ASSERT_NE(line, nullptr);
      EXPECT_EQ(line->text(), "CREATE VIEW <视图名称> AS <select语句>");
      EXPECT_EQ(line->cursorPosition(), 0);
      // Wide enough to show a statement of that length whole, where the screen has the room.
      const int screen = platform::ui::available_area(main()).width();
      EXPECT_GE(line->width(), std::min(line->fontMetrics().horizontalAdvance(line->text()) * 3 / 2,
                                        screen * 3 / 4));
      expect_placed(*box);
      box->reject();
    });
    dunlin::create_view_by_input();
    EXPECT_TRUE(seen);

    // A box given no window of its own.
    seen = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      seen = true;
      EXPECT_EQ(box->parentWidget(), &main());
      expect_placed(*box);
      box->accept();
    });
    dunlin::show_message("消息"_gbk);
    EXPECT_TRUE(seen);
  }
}

// A pasted text the editor would take line breaks from is refused by a box over the editor's
// own window: the main window's value panel, or the modal window above it.
TEST_F(WindowPlacement, ARefusedPasteIsSaidOverTheEditorsWindow) {
  struct Case {
    const char* name;
    std::function<QPlainTextEdit*()> editor;
  } cases[] = {
      {"value panel",
       [this] {
         w().高级选择夹1.setCurrentIndex(0);
         return &w().编辑框_文本字段值;
       }},
      {"sql",
       [] {
         dunlin::load_sql_window();
         return &dunlin::sql_window().编辑框_SQL语句;
       }},
      {"insert",
       [] {
         EXPECT_TRUE(dunlin::load_insert_record_window());
         return &dunlin::insert_record_window().编辑框_文本字段值;
       }},
  };
  open();
  platform::set_prompt_responder({});  // the real boxes answer from here on
  platform::ui::install_prompt_windows();
  QGuiApplication::clipboard()->setText(QString::fromUtf8("a\u2028b"));
  for (const Case& c : cases) {
    for (const QPoint& at : places()) {
      SCOPED_TRACE(testing::Message() << c.name << " " << at.x() << "," << at.y());
      main().move(at);
      QPlainTextEdit* editor = c.editor();
      bool seen = false;
      QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = true;
        EXPECT_EQ(box->parentWidget(), editor->window());
        expect_placed(*box);
        box->accept();
      });
      editor->paste();
      EXPECT_TRUE(seen);
      EXPECT_TRUE(editor->toPlainText().isEmpty());
      dunlin::unload_sql_window();
      dunlin::unload_insert_record_window();
    }
  }
}
