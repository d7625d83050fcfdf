// The QR code of an address as a picture.
#pragma once

#include <string>
#include <string_view>

// The QR code of the bytes as a PNG picture (black modules on white, with the quiet zone the
// code needs around it); empty when the bytes are too long for a QR code.
std::string qr_code_png(std::string_view bytes);
