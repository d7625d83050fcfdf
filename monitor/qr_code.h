// 文章菜单 "生成二维码": the QR code of an article's address in the web frame, and the
// percent-encoding of addresses.
#pragma once

#include <string>
#include <string_view>

// Percent-encodes every byte ("%" and two upper-case hex digits). With `keep`, "-", ".",
// digits and ASCII letters stay as they are; with `utf8`, the GBK text is first made UTF-8.
std::string url_encode(std::string_view text, bool keep = false, bool utf8 = false);

// 文章菜单 "生成二维码": shows the QR code of the current row's link in the web frame.
void menu_qr_code();
