/*
 * Checks a small, forgiving XML reader that turns text into a tree of TXML nodes, each with a
 * name, joined text, children and optional attributes. Parsing takes one element, from the start
 * or from a given offset, and reports in Consumed how far it got. Malformed input still yields a
 * tree, and the tables record which one. The last test covers loading from disk, where Load and
 * Create differ in how they treat a missing file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Xml.h"
#include "platform/System/FileSystem.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(XmlTest, ReadsTheFirstElementAfterDeclarationsAndComments) {
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!-- exported -->\r\n"
      "<COLLADA version=\"1.4.1\">\r\n"
      "  <library_geometries>\r\n"
      "    <geometry id=\"mesh-1\" name=\"Hull\">\r\n"
      "      <float_array id=\"pos\" count=\"6\">0 1.5 2\t 3 4 5</float_array>\r\n"
      "      <input semantic=\"VERTEX\" source=\"#pos\"/>\r\n"
      "    </geometry>\r\n"
      "    <geometry id=\"mesh-2\"/>\r\n"
      "  </library_geometries>\r\n"
      "</COLLADA>\r\n<second/>";
  auto root = TXML::CreateFromText(text);
  EXPECT_EQ("COLLADA", root->Name);
  EXPECT_EQ("1.4.1", root->Attributes->Find("version").Value);
  // Reading stops right after "</COLLADA>"; the 2 takes off the line break in front of
  // "<second/>", which is never parsed.
  EXPECT_EQ(static_cast<int32_t>(text.find("<second/>") - 2), root->Consumed);
  ASSERT_EQ(1, root->Count());
  TXML* library = root->Child("library_geometries");
  ASSERT_NE(nullptr, library);
  EXPECT_EQ(2, library->Count());
  EXPECT_EQ(nullptr, root->Child("Library_geometries"));
  EXPECT_FALSE(root->HasChild("second"));

  // With false as the last argument a partial value is enough, so "mesh" finds "mesh-1"; with true
  // the whole value must match.
  TXML* geometry = library->FindChild("geometry", "id", "mesh", false);
  ASSERT_NE(nullptr, geometry);
  EXPECT_EQ("Hull", geometry->Attributes->Find("name").Value);
  EXPECT_EQ(nullptr, library->FindChild("geometry", "id", "mesh", true));
  EXPECT_EQ(library->Items(1), library->FindChild("geometry", "id", "mesh-2", true));
  EXPECT_EQ(nullptr, library->Items(2));

  TXML* values = geometry->Child("float_array");
  ASSERT_NE(nullptr, values);
  EXPECT_EQ("0 1.5 2\t 3 4 5", values->Text);  // blanks inside a piece stay

  TXML* input = geometry->Child("input");
  ASSERT_NE(nullptr, input);
  EXPECT_EQ(0, input->Count());
  EXPECT_EQ("", input->Text);
  ASSERT_EQ(2, input->Attributes->Count());
  EXPECT_EQ("semantic", input->Attributes->Item(0).Name);
  EXPECT_EQ("VERTEX", input->Attributes->Item(0).Value);
  EXPECT_EQ("#pos", input->Attributes->Find("source").Value);
  EXPECT_TRUE(input->HasAttribute("source"));
  EXPECT_FALSE(input->HasAttribute("Source"));
}

TEST(XmlTest, TextPiecesQuotesAndUnusualTags) {
  // Each text piece between tags is trimmed and the pieces are joined with nothing between them,
  // so "1 2" and "3 4" become "1 23 4".
  struct TCase {
    const char* Xml;
    const char* Name;
    const char* Text;
    int Children;
  } cases[] = {
      {"<p>  1 2 <b>x</b>\n 3 4 </p>", "p", "1 23 4", 1},
      {"<p>a &lt; b</p>", "p", "a &lt; b", 0},  // references stay as written
      {"<p>\"a<b>\"</p>", "p", "\"a<b>\"", 0},  // a quoted "<" is no tag
      {"<p><!-- note --><c/></p>", "p", "", 1},
      {"<p>open <c>", "p", "open", 1},  // unclosed: ends at the end of the text
      {"<p>x</q>y</p>", "p", "xy", 1},  // a foreign closing tag is read as a child
      {"<p>a < b</p>", "p", "a", 1},    // "< b</p>" is a nameless child with an attribute part
      {"<p>a <", "p", "a", 0},          // no ">" follows: the "<" is skipped
      {"  <  p  >t</p>", "", "t", 1},   // a space ends the name at once
      {"no element", "", "", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Xml);
    auto root = TXML::CreateFromText(c.Xml);
    EXPECT_EQ(c.Name, root->Name);
    EXPECT_EQ(c.Text, root->Text);
    EXPECT_EQ(c.Children, root->Count());
  }
  auto withoutAttributes = TXML::CreateFromText("<a><b>x</b></a>");
  // A node without attributes has a null Attributes pointer, so callers must test it before use.
  // FindChild copes with such children and does not match them, even when the wanted value is
  // empty.
  EXPECT_EQ(nullptr, withoutAttributes->Attributes);
  EXPECT_EQ(nullptr, withoutAttributes->FindChild("b", "id", "", false));
  EXPECT_EQ("x", withoutAttributes->Child("b")->Text);
  // Parsing can start inside a text.
  auto inner = TXML::CreateFromText("<a><b k=\"v\">x</b></a>", 3);
  EXPECT_EQ("b", inner->Name);
  // Consumed counts from the given offset: the element is 14 characters long, although it ends at
  // position 17 of the text.
  EXPECT_EQ(14, inner->Consumed);
}

TEST(XmlTest, AttributeParts) {
  // A value without quotes ends at the next blank. Words with no "=" are gathered into one entry
  // with an empty name, and doubled quotes and references stay as written.
  struct TCase {
    const char* Text;
    std::vector<std::pair<std::string, std::string>> Params;
  } cases[] = {
      {"a=\"1\" b=\"x y\"", {{"a", "1"}, {"b", "x y"}}},
      {"  a = 1   b=2 ", {{"a", "1"}, {"b", "2"}}},
      {"a= \"spaced value\"", {{"a", "spaced value"}}},
      {"lonely", {{"", "lonely"}}},
      {"a=1 lonely word", {{"a", "1"}, {"", "lonely word"}}},
      {"a=\"say \"\"hi\"\"\"", {{"a", "say \"\"hi\"\""}}},
      {"a=&amp;", {{"a", "&amp;"}}},
      {"", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TXMLParams params(c.Text);
    std::vector<std::pair<std::string, std::string>> got;
    for (int32_t i = 0; i < params.Count(); ++i) got.emplace_back(params.Item(i).Name, params.Item(i).Value);
    EXPECT_EQ(c.Params, got);
  }
  TXMLParams params("a=1 a=2");
  // With duplicate names the first one wins.
  EXPECT_EQ("1", params.Find("a").Value);
  // An unknown name or an index past the end yields an entry with empty strings, so the result can
  // be read without a check.
  EXPECT_EQ("", params.Find("b").Name);
  EXPECT_EQ("", params.Item(5).Value);
}

TEST(XmlTest, HostileTextsNeverFail) {
  // Deep nesting stays on a bounded stack; runs of "<" and of quotes end.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  auto root = TXML::CreateFromText(deep);
  int depth = 0;
  // Follows the first child down from the root and counts the steps until a node has no children.
  // The 100,000 nested tags must not produce a tree deeper than 256 steps.
  for (TXML* node = root.get(); node->Count() > 0; node = node->Items(0)) ++depth;
  EXPECT_LE(depth, 256);
  EXPECT_EQ("a", TXML::CreateFromText("<a>" + std::string(200000, '<'))->Name);
  EXPECT_EQ("", TXML::CreateFromText(std::string(1000, '"'))->Name);
  // The quote never closes, so the rest of the text, tags included, belongs to the attribute part
  // and no child appears.
  EXPECT_EQ(0, TXML::CreateFromText("<a b=\"unclosed>text</a>")->Count());
  // A start offset past the end of the text must consume nothing.
  EXPECT_EQ(0, TXML::CreateFromText("", 10)->Consumed);
}

TEST(XmlTest, FilesAndMissingFiles) {
  TTestFolder folder("xml");
  const std::string path = folder.File("xml_test.dae");
  const std::string text = "<?xml?><root><c n=\"1\"/></root>";
  ASSERT_TRUE(Platform_WriteFileAtomic(path, text.data(), text.size()));
  auto root = TXML::Create(path);
  ASSERT_NE(nullptr, root);
  EXPECT_EQ("root", root->Name);
  EXPECT_TRUE(root->HasChild("c"));
  std::filesystem::remove(path);

  // The next check compares the entire error text, so anything reported earlier has to go first.
  Engine_ClearErrorText();
  // Load returns null and adds an error line when the file is missing, whereas Create ends the
  // process with exit code 1.
  EXPECT_EQ(nullptr, TXML::Load(path));
  EXPECT_EQ("\n\rTXML.Create(" + path + ") -> FILE NOT FOUND!", Engine_ErrorText());
  Engine_ClearErrorText();
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // other tests may have left worker threads
  // The threadsafe style starts the program again and repeats this test up to here, so the file
  // must be gone by this point in the child process as well.
  EXPECT_EXIT(TXML::Create(path), ::testing::ExitedWithCode(1), "");
}

}  // namespace
