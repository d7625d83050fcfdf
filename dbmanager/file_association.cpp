/*
 * Registers the .sdb file type with the desktop at each start. It writes the icon beside the
 * program if it is missing, then describes the type, its parent SQLite type, the icon and this
 * executable to register_file_type. Failures go only to the operation log.
 */
#include "dbmanager/file_association.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "dbmanager/operation_log.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui/desktop_association.h"

namespace dunlin {

void register_file_association() {
  const std::string dir = platform::program_dir();
  const std::string icon = dir + "/SqliteDB.ico";
  // At every start: a failure goes to the log rather than into a box before the window is used.
  platform::FileFailure failure;
  // The icon is written only when absent; a failed write stops the registration.
  if (!platform::file_exists(icon) && !platform::write_whole_file(icon, sdb_icon_bytes(), &failure))
    return append_log_line("[×]注册文件关联失败！"_gbk + failure.message);
  platform::FileAssociation association;
  association.mime_type = "application/x-sqlitedbfile";
  association.parent_type = "application/vnd.sqlite3";
  association.pattern = "*.sdb";
  association.comment = "Sqlite数据库文件"_gbk;
  association.icon_file = icon;
  association.desktop_id = "dunlin-sdb";
  association.app_name = "dunlin（sdb文件编辑器）"_gbk;
  // The executable's own file name joined to program_dir.
  association.program =
      dir + "/" + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
  // A failure that comes with no message is not logged.
  if (!platform::register_file_type(association, &failure) && !failure.message.empty())
    append_log_line("[×]注册文件关联失败！"_gbk + failure.message);
}

}  // namespace dunlin
