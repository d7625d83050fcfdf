#include "monitor/qr_code.h"
#include "monitor/qr_picture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTreeWidget>
#include <QUrl>

#include "platform/clock.h"
#include "platform/text.h"
#include "platform/ui/widgets.h"
#include "tests/monitor/monitor_fixture.h"

TEST(UrlEncode, Table) {
  struct Case {
    std::string text;
    bool keep, utf8;
    std::string encoded;
  } cases[] = {
      {"http://a.test/x?id=1&t=中 _~"_gbk, true, true,
       "http%3A%2F%2Fa.test%2Fx%3Fid%3D1%26t%3D%E4%B8%AD%20%5F%7E"},
      {"\t", true, true, "%09"},
      {"", true, true, ""},
      {"a.b", false, false, "%61%2E%62"},
      {"中"_gbk, false, false, "%D6%D0"},
      {"Az-9*", true, false, "Az-9%2A"},
  };
  for (const Case& c : cases) EXPECT_EQ(url_encode(c.text, c.keep, c.utf8), c.encoded);
}

namespace {

class QrCodeTest : public MonitorTest {
 protected:
  void SetUp() override {
    platform::set_clock([] { return platform::LocalTime{2017, 11, 30, 9, 5, 7}; });
    make_database();
    start();
    window_->window.show();
    QCoreApplication::processEvents();
  }
  ~QrCodeTest() override { platform::set_clock({}); }
};

TEST_F(QrCodeTest, WithoutARowOnlyTheStatusLineIsWritten) {
  const std::string shown = window_->网页框.address();
  menu_qr_code();
  QCoreApplication::processEvents();
  EXPECT_TRUE(platform::ui::text_of(window_->状态框)
                  .ends_with("\r\n请先选择行才可生成二维码 - 2017-11-30 9:5 7"_gbk));
  EXPECT_EQ(window_->网页框.address(), shown);
}

TEST_F(QrCodeTest, TheRowsLinkIsShownAsACodeInTheFrame) {
  QTreeWidget& list = window_->文章列表框;
  // A row of an immediate fetch: not stored, no id.
  auto* row = new QTreeWidgetItem(&list, {"", "x", "t"});
  row->setText(3, platform::to_qstring("http://a.test/x?id=1&t=中 _~"_gbk));
  list.setCurrentItem(row);
  window_->网页框.setVisible(false);
  menu_qr_code();
  EXPECT_TRUE(window_->网页框.isVisible());
  EXPECT_EQ(window_->网页框.address(),
            "http://vorlan.invalid/zt/soft/qr.php?value="
            "http%3A%2F%2Fa.test%2Fx%3Fid%3D1%26t%3D%E4%B8%AD%20%5F%7E");
  // The stand-in's page shows the code as a picture, and its address under it.
  EXPECT_NE(platform::from_qstring(window_->网页框.toPlainText())
                .find("http://a.test/x?id=1&t=中 _~"_gbk),
            std::string::npos);
  QImage shot = window_->网页框.viewport()->grab().toImage();
  int dark = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) dark += qGray(shot.pixel(x, y)) < 64;
  EXPECT_GT(dark, 3 * 33 * 36);  // at least the dark modules of the three finder patterns

  // The page's own close link hides the frame.
  emit window_->网页框.anchorClicked(QUrl("?vorlan_act=close&"));
  EXPECT_FALSE(window_->网页框.isVisible());
}

TEST(QrCodePng, BlackModulesInsideAQuietZone) {
  QImage image;
  const std::string png = qr_code_png("http://a.test");
  ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                                 static_cast<int>(png.size()), "PNG"));
  // Version 1 (21 modules) plus four modules of white on each side, six pixels a module.
  EXPECT_EQ(image.width(), (21 + 8) * 6);
  EXPECT_EQ(image.height(), image.width());
  EXPECT_EQ(image.pixelColor(3, 3), QColor(Qt::white));
  // The top-left finder pattern: a dark ring, a light ring, a dark centre.
  EXPECT_EQ(image.pixelColor(4 * 6 + 2, 4 * 6 + 2), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(5 * 6 + 2, 5 * 6 + 2), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(7 * 6 + 2, 7 * 6 + 2), QColor(Qt::black));
}

}  // namespace
