// Text files the user loads into an editor: taken as the text they say, or refused where they
// stop being text, so that nothing goes on changed or cut short without a word.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace dunlin {

// The text a file the user chose holds (platform::text_file_text). A file that is no text gets a
// box over `parent` that says where it stops being text, then `outcome`; the answer is nullopt
// and the caller takes nothing of it.
std::optional<QString> loaded_text(std::string_view bytes, const std::string& path,
                                   const std::string& outcome, QWidget* parent);

}  // namespace dunlin
