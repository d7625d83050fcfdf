// The program's web server (news page, QR-code images). Its host is the setting 服务器 of
// section 配置; while that is empty an in-process stand-in answers the same paths.
#pragma once

#include <string>
#include <string_view>

// The host that stands in for the server; it never reaches the network.
inline constexpr std::string_view kStandInHost = "vorlan.invalid";

// "http://" + the server's host (or the stand-in's) + path_and_query (which starts with "/").
// The first call registers the stand-in with the web view.
std::string maker_site_address(std::string_view path_and_query);
