// dunlin: the manager of SQLite .sdb files.
#include "dbmanager/startup.h"

int main(int argc, char** argv) {
  return dunlin::program_start(argc, argv);
}
