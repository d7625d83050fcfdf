#include "platform/ui/html_viewer.h"

#include <QPointer>
#include <QStringDecoder>
#include <QTextDocument>
#include <QUrl>
#include <cctype>
#include <map>

#include "platform/http.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/threads.h"

namespace platform::ui {
namespace {

std::map<std::string, LocalSite>& local_sites() {
  static std::map<std::string, LocalSite> sites;
  return sites;
}

const LocalSite* local_site_of(const QUrl& url) {
  auto& sites = local_sites();
  auto it = sites.find(url.host().toLower().toStdString());
  return it == sites.end() ? nullptr : &it->second;
}

bool is_web(const QUrl& url) {
  QString scheme = url.scheme().toLower();
  return scheme == "http" || scheme == "https";
}

// The charset named after "charset=" in a text (a header or the head of a page), lower case;
// empty when none is named.
std::string charset_in(std::string_view text) {
  long at = find_text(text, "charset=", 1, true);
  if (at < 0) return {};
  std::string name;
  for (size_t i = static_cast<size_t>(at) - 1 + 8; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"' || c == '\'') {
      if (name.empty()) continue;
      break;
    }
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') break;
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return name;
}

QString decode_page(const std::string& bytes, const std::string& headers) {
  std::string charset = charset_in(headers);
  if (charset.empty()) charset = charset_in(std::string_view(bytes).substr(0, 2048));
  if (charset == "gbk" || charset == "gb2312" || charset == "gb18030") return to_qstring(bytes);
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  // Without a stated charset a page that is not valid UTF-8 is taken for GBK.
  if (charset.empty() && utf8.hasError()) return to_qstring(bytes);
  return text;
}

QString failure_page(const QString& address, const QString& reason) {
  return "<html><body><h3>" + QString::fromUtf8("无法显示此网页") + "</h3><p>" +
         address.toHtmlEscaped() + "</p><p>" + reason.toHtmlEscaped() + "</p></body></html>";
}

}  // namespace

void set_local_site(const std::string& host, LocalSite site) {
  std::string key = to_lower_ascii(host);
  if (site)
    local_sites()[key] = std::move(site);
  else
    local_sites().erase(key);
}

HtmlViewer::HtmlViewer(QWidget* parent) : QTextBrowser(parent) {
  setOpenLinks(false);
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
    if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
      scrollToAnchor(link.fragment());
      return;
    }
    std::string target = from_qstring(base_.resolved(link).toString());
    status_text_ = target;  // a click happens with the pointer on the link
    set_address(target);
  });
  connect(this, qOverload<const QUrl&>(&QTextBrowser::highlighted), this, [this](const QUrl& link) {
    status_text_ = link.isEmpty() ? std::string() : from_qstring(base_.resolved(link).toString());
  });
}

void HtmlViewer::set_address(const std::string& address) {
  std::string previous = address_;
  address_ = address;
  if (before_navigate) {
    const std::uint64_t navigation = navigation_;
    const bool go = before_navigate();
    // A navigation that the handler started itself replaces the one it was asked about.
    if (navigation_ != navigation) return;
    if (!go) {
      address_ = previous;
      return;
    }
  }
  show_page(address);
}

void HtmlViewer::show_page(const std::string& address) {
  ++navigation_;
  loading_ = false;
  if (address.empty() || equals_ignore_case(std::string_view(address).substr(0, 6), "about:")) {
    base_ = QUrl();
    setHtml(to_qstring(address.size() > 6 ? address.substr(6) : std::string()));
    finish();
    return;
  }
  QUrl url(to_qstring(address));
  if (is_web(url)) {
    if (const LocalSite* site = local_site_of(url)) {
      base_ = url;
      std::optional<std::string> page =
          (*site)(from_qstring(url.path()), from_qstring(url.query(QUrl::FullyDecoded)));
      if (page)
        setHtml(to_qstring(*page));
      else
        setHtml(failure_page(url.toString(), "404"));
      finish();
      return;
    }
    fetch(url);
    return;
  }
  if (url.scheme().isEmpty() || url.isLocalFile()) {
    QString path = url.isLocalFile() ? url.toLocalFile() : to_qstring(address);
    FileFailure failure;
    const std::optional<std::string> bytes = read_whole_file(path.toStdString(), &failure);
    base_ = QUrl::fromLocalFile(path);
    // A page read in part is not shown as if it were whole.
    if (bytes)
      show_bytes(*bytes, {}, base_);
    else
      setHtml(failure_page(path, to_qstring(failure.message)));
    finish();
  }
  // Other schemes (mail, scripts) are not this view's to open.
}

void HtmlViewer::fetch(const QUrl& url) {
  loading_ = true;
  HttpRequest request;
  request.url = url.toString(QUrl::FullyEncoded).toStdString();
  request.headers = {{"User-Agent", "Mozilla/5.0 (X11; Linux x86_64)"},
                     {"Accept", "text/html,application/xhtml+xml,*/*;q=0.8"}};
  QPointer<HtmlViewer> self(this);
  const std::uint64_t navigation = navigation_;
  start_thread(
      [self, navigation, request, url](int) {
        HttpResponse response = http_exchange(request);
        ui_post([self, navigation, response = std::move(response), url] {
          // The view may be gone, or showing something newer by now.
          if (!self || self->navigation_ != navigation) return;
          self->loading_ = false;
          self->base_ = url;
          if (response.ok)
            self->show_bytes(response.body, response.headers, url);
          else
            self->setHtml(failure_page(
                url.toString(),
                to_qstring(http_failure_text(response.failure, response.failed_host))));
          self->finish();
        });
      },
      0);
}

void HtmlViewer::show_bytes(const std::string& bytes, const std::string& headers,
                            const QUrl& base) {
  document()->setBaseUrl(base);
  setHtml(decode_page(bytes, headers));
}

void HtmlViewer::finish() {
  if (download_complete) download_complete();
}

QVariant HtmlViewer::loadResource(int type, const QUrl& name) {
  QUrl target = base_.resolved(name);
  // Pictures and style sheets of a page come only from local files: fetching them from the web
  // would block the view.
  if (is_web(target)) return {};
  if (target.isLocalFile()) {
    // A picture or style sheet that cannot be read whole is left out, as a missing one is.
    const std::optional<std::string> bytes = read_whole_file(target.toLocalFile().toStdString());
    if (!bytes) return {};
    return QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()));
  }
  return QTextBrowser::loadResource(type, name);
}

}  // namespace platform::ui
