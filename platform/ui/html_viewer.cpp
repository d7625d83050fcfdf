#include "platform/ui/html_viewer.h"

#include <QFile>
#include <QUrl>

#include "platform/text.h"

namespace platform::ui {

HtmlViewer::HtmlViewer(QWidget* parent) : QTextBrowser(parent) {
  setOpenLinks(false);
  connect(this, &QTextBrowser::anchorClicked, this,
          [this](const QUrl& url) { set_address(utf8_to_gbk(url.toString().toStdString())); });
  connect(this, qOverload<const QUrl&>(&QTextBrowser::highlighted), this,
          [this](const QUrl& url) { status_text_ = utf8_to_gbk(url.toString().toStdString()); });
}

void HtmlViewer::set_address(const std::string& address) {
  std::string previous = address_;
  address_ = address;
  if (before_navigate && !before_navigate()) {
    address_ = previous;
    return;
  }
  show_page(address);
}

void HtmlViewer::show_page(const std::string& address) {
  QUrl url(to_qstring(address));
  if (url.scheme() == "about") {
    setHtml(to_qstring(address.substr(6)));
  } else if (url.isLocalFile() || url.scheme().isEmpty()) {
    QFile file(url.isLocalFile() ? url.toLocalFile() : QString::fromStdString(address));
    if (file.open(QIODevice::ReadOnly)) {
      QByteArray bytes = file.readAll();
      setHtml(to_qstring(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))));
    } else {
      clear();
    }
  } else {
    // Pages on the web come through the program's own HTTP layer.
    clear();
  }
  if (download_complete) download_complete();
}

}  // namespace platform::ui
