/*
 * Tests for the structure tree on the main window. One test checks that the display filter's index
 * decides which root groups appear, each with its count and its sorted names. The other checks
 * that a reload after a drop keeps the selected tree index: the table that moves into that index
 * is opened and logged, and when a root lands there instead, the table view is cleared.
 */
#include "dbmanager/structure_tree.h"
#include "platform/text.h"
#include "tests/dbmanager/manager_fixture.h"

using namespace dunlin_test;
using Texts = std::vector<std::string>;

using StructureTree = ManagerTest;

TEST_F(StructureTree, FilterChoosesTheRoots) {
  std::string path =
      make_db("a.sdb", "create table b(x); create table a(x); create view v as select 1;");
  start({path});
  // The temporary table is made on the manager's own connection after start, so the tree only
  // shows it after this reload.
  ASSERT_TRUE(g().manager_db.execute("create temp table tt(x)"));
  dunlin::reload_structure();
  struct Case {
    int filter;
    Texts items;
  } cases[] = {
      {0, {"表 (2)"_gbk, "a", "b", "视图 (1)"_gbk, "v", "临时表 (1)"_gbk, "tt"}},
      {1, {"表 (2)"_gbk, "a", "b"}},
      {2, {"视图 (1)"_gbk, "v"}},
      {3, {"临时表 (1)"_gbk, "tt"}},
      {4, {}},  // no temporary views: not even their root
  };
  for (const Case& c : cases) {
    // The cases call no reload between them, so changing the filter alone must rebuild the tree.
    w().组合框_显示内容.setCurrentIndex(c.filter);
    EXPECT_EQ(tree_texts(), c.items) << "filter " << c.filter;
  }
}

TEST_F(StructureTree, RebuildKeepsTheSelectedIndex) {
  std::string path =
      make_db("a.sdb", "create table a(x); create table b(y); insert into b values(7);");
  start({path});
  select("a");
  ASSERT_TRUE(dunlin::is_table_selected());
  // With a gone, b slides into the index a held, so the reload opens b and shows its column and
  // row.
  ASSERT_TRUE(g().manager_db.execute("drop table a"));
  dunlin::reload_structure();
  // The item that moved into the index is shown.
  EXPECT_EQ(tree_texts(), (Texts{"表 (1)"_gbk, "b", "视图 (0)"_gbk}));
  EXPECT_EQ(w().高级表格1.cell(0, 1), "y");
  EXPECT_EQ(w().高级表格1.cell(1, 1), "7");
  // The log's last line must name the table the reload opened.
  const std::string text = log();
  EXPECT_EQ(text.substr(text.rfind("\r\n")), "\r\n打开表：b"_gbk);

  ASSERT_TRUE(g().manager_db.execute("drop table b"));
  dunlin::reload_structure();
  // Now a root holds the index: the view is cleared.
  EXPECT_FALSE(dunlin::is_table_selected());
  EXPECT_EQ(w().高级表格1.cell(0, 0), "无数据"_gbk);
}
