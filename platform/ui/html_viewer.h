// The embedded web view: a QTextBrowser whose address navigates when written. During
// before_navigate the address holds the target; status_text holds the link under the pointer.
//
// Addresses (GBK): "about:" followed by an HTML text; http and https pages, fetched on a worker
// through the HTTP layer and shown when they arrive (a result that arrives after a newer
// navigation is dropped); local files, as "file:" addresses or plain paths. An http address
// whose host has a local site registered is answered in-process and never reaches the network.
#pragma once

#include <QTextBrowser>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform::ui {

// A site answered in-process: given the path and the query (without "?") of an address, the
// page as GBK HTML, or nullopt for a page it does not have.
using LocalSite =
    std::function<std::optional<std::string>(const std::string& path, const std::string& query)>;
// Registers (or with an empty site removes) the in-process site of a host. User-interface
// thread only.
void set_local_site(const std::string& host, LocalSite site);

class HtmlViewer : public QTextBrowser {
  Q_OBJECT

 public:
  explicit HtmlViewer(QWidget* parent = nullptr);

  // GBK address. Writing it navigates.
  const std::string& address() const { return address_; }
  void set_address(const std::string& address);
  // What the view last reported for its status line: while the pointer rests on a link (and
  // when one is clicked), the link's address; otherwise empty.
  const std::string& status_text() const { return status_text_; }
  // True while a page on the web is being fetched.
  bool loading() const { return loading_; }

  // Raised before a navigation, with address() holding the target; false cancels it. A
  // navigation the handler starts replaces the one it was raised for.
  std::function<bool()> before_navigate;
  // Raised when a page has been shown (also a page that tells that loading failed).
  std::function<void()> download_complete;

 protected:
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  void show_page(const std::string& address);
  void fetch(const QUrl& url);
  // Shows a page's bytes; the text encoding comes from the headers, the page or the bytes.
  void show_bytes(const std::string& bytes, const std::string& headers, const QUrl& base);
  void finish();

  std::string address_;
  std::string status_text_;
  QUrl base_;
  // Counts navigations, so that a fetch finished after a newer navigation is dropped.
  std::uint64_t navigation_ = 0;
  bool loading_ = false;
};

}  // namespace platform::ui
