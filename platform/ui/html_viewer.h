// The embedded web view: a QTextBrowser whose address navigates when written. During
// before_navigate the address holds the target; status_text holds the link under the pointer.
#pragma once

#include <QTextBrowser>
#include <functional>
#include <string>

namespace platform::ui {

class HtmlViewer : public QTextBrowser {
  Q_OBJECT

 public:
  explicit HtmlViewer(QWidget* parent = nullptr);

  // GBK address. Writing it navigates.
  const std::string& address() const { return address_; }
  void set_address(const std::string& address);
  const std::string& status_text() const { return status_text_; }

  // Raised before a navigation, with address() holding the target; false cancels it.
  std::function<bool()> before_navigate;
  // Raised when a page has been shown.
  std::function<void()> download_complete;

 private:
  void show_page(const std::string& address);

  std::string address_;
  std::string status_text_;
};

}  // namespace platform::ui
