/*
 * Checks how include lines in a shader's source are replaced by the text of files in the same
 * folder. The expansion edits a byte buffer in place and uses the source path to find that folder,
 * so the tests write only the included file to a temporary folder. Failures show in the return
 * value and in the shared error text, which is cleared before each call.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/Tv6_Render/Shader.h"
#include "engine/Tv6_System/ErrorText.h"
#include "tests/support/TestSupport.h"

namespace {

// The temporary stream closes at the end of the statement, so the file is complete before it is
// read; binary mode keeps line endings as given.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(ShaderInclude, ANamedFileBesideTheSourceReplacesItsLineOnce) {
  TTestFolder folder("tv_shader_include");
  WriteText(folder.File("Body.inc"), "void main() {}\n#include \"Body.inc\"");
  const std::string source = folder.File("Flat_PS.glsl");
  // Body.inc has no final newline, so the one before "in vec2 uv;" must come from the replaced
  // line. The \r\n above it must pass through unchanged.
  std::vector<uint8_t> text = Bytes("#define FLAT\r\n#include \"Body.inc\"\nin vec2 uv;");
  Engine_ClearErrorText();
  ASSERT_TRUE(Shader_ExpandIncludes(source, text));
  // One level: the included file's own directive stays as written.
  EXPECT_EQ(Text(text), "#define FLAT\r\nvoid main() {}\n#include \"Body.inc\"\nin vec2 uv;");
  EXPECT_TRUE(Engine_ErrorText().empty());
}

TEST(ShaderInclude, MissingOrOutsideNamesAreRefusedWithAnErrorLine) {
  TTestFolder folder("tv_shader_include");
  WriteText(folder.File("Body.inc"), "x");
  const std::string source = folder.File("Flat_PS.glsl");
  for (const char* line : {"#include \"Missing.inc\"", "#include \"../Body.inc\"", "#include \"sub/Body.inc\"",
                           "#include \"\""}) {
    std::vector<uint8_t> text = Bytes(std::string("a\n") + line + "\nb");
    // Cleared for each name, so that an error left by the previous one cannot satisfy the search.
    Engine_ClearErrorText();
    EXPECT_FALSE(Shader_ExpandIncludes(source, text)) << line;
    EXPECT_NE(Engine_ErrorText().find("FILE NOT FOUND"), std::string::npos) << line;
  }
  Engine_ClearErrorText();
}

}  // namespace
