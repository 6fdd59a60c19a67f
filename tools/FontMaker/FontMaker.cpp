// FontMaker: makes a bitmap font (description file and glyph strip) from a TrueType font.
//   FontMaker --font DejaVuSans.ttf --size 16 --out data/Fonts --name Default
//             [--charset "ABC..." | --charset-file chars.txt]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/System/FileSystem.h"
#include "tools/FontMaker/FontStrip.h"

namespace {

// Returns 2 so that main can pass it straight on: 2 means a bad command line, 1 means that the
// work itself failed.
int Usage() {
  std::fprintf(stderr,
               "usage: FontMaker --font FILE.ttf --size PIXELS --out FOLDER --name NAME\n"
               "                 [--charset TEXT | --charset-file FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string font, out, name, charsetText, charsetFile;
  int size = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Options come in pairs, so an option without a value ends in the usage text.
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    if (arg == "--font")
      font = value;
    else if (arg == "--size")
      size = std::atoi(value.c_str());
    else if (arg == "--out")
      out = value;
    else if (arg == "--name")
      name = value;
    else if (arg == "--charset")
      charsetText = value;
    else if (arg == "--charset-file")
      charsetFile = value;
    else
      return Usage();
  }
  // atoi gives 0 for text that is not a number, so "--size abc" is caught here.
  if (font.empty() || out.empty() || name.empty() || size <= 0) return Usage();
  std::u32string charset = FontMaker_DefaultCharset();
  // The file wins when both charset options are given; with neither, the default set stays.
  if (!charsetFile.empty()) {
    std::vector<uint8_t> bytes;
    if (!Platform_ReadFile(charsetFile, bytes)) {
      std::fprintf(stderr, "FontMaker: cannot read %s\n", charsetFile.c_str());
      return 1;
    }
    // Line breaks in the file are decoded like other characters. FontMaker_Render drops them, so
    // they count in the message about characters left out.
    charset = FontMaker_DecodeUtf8(std::string(bytes.begin(), bytes.end()));
  } else if (!charsetText.empty()) {
    charset = FontMaker_DecodeUtf8(charsetText);
  }
  TFontStrip strip;
  std::string error;
  // The strip is written only after a successful render, and error holds the reason of whichever
  // step failed.
  if (!FontMaker_Render(font, size, charset, strip, error) || !FontMaker_Write(out, name, strip, error)) {
    std::fprintf(stderr, "FontMaker: %s\n", error.c_str());
    return 1;
  }
  // Dropped characters are reported but do not make the run fail.
  if (!strip.Dropped.empty())
    std::fprintf(stderr, "FontMaker: %zu characters have no glyph in %s and were left out\n",
                 strip.Dropped.size(), font.c_str());
  std::printf("%s: %zu glyphs, strip %d x %d\n", name.c_str(), strip.Charset.size(), strip.Width,
              strip.Height);
  return 0;
}
