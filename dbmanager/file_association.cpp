#include "dbmanager/file_association.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <fstream>

#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui/desktop_association.h"

namespace dunlin {

void register_file_association() {
  const std::string dir = platform::program_dir();
  const std::string icon = dir + "/SqliteDB.ico";
  if (!platform::file_exists(icon)) {
    const std::string bytes = sdb_icon_bytes();
    std::ofstream out(icon, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) return;
  }
  platform::FileAssociation association;
  association.mime_type = "application/x-sqlitedbfile";
  association.parent_type = "application/vnd.sqlite3";
  association.pattern = "*.sdb";
  association.comment = "Sqlite数据库文件"_gbk;
  association.icon_file = icon;
  association.desktop_id = "dunlin-sdb";
  association.app_name = "dunlin（sdb文件编辑器）"_gbk;
  association.program =
      dir + "/" + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
  // Failures show nothing: the association is a convenience.
  platform::register_file_type(association);
}

}  // namespace dunlin
