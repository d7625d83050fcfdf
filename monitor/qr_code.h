// The QR code of an article's address, and the percent-encoding of addresses.
#pragma once

#include <string>
#include <string_view>

// Percent-encodes every byte ("%" and two upper-case hex digits). With `keep`, "-", ".",
// digits and ASCII letters stay as they are; with `utf8`, the GBK text is first made UTF-8.
std::string url_encode(std::string_view text, bool keep = false, bool utf8 = false);

// 文章菜单 "生成二维码": shows the QR code of the current row's link in the web frame.
void menu_qr_code();

// The QR code of the bytes as a PNG picture (black modules on white, with the quiet zone the
// code needs around it); empty when the bytes are too long for a QR code.
std::string qr_code_png(std::string_view bytes);
