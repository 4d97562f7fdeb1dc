#pragma once
// Names in street files are bytes of an 8-bit code page; text meant for
// other programs (JSON, SVG, GIS formats) is UTF-8. Conversion through iconv.

#include <memory>
#include <string>
#include <string_view>

namespace streetmap {

inline constexpr char kDefaultCodePage[] = "CP437";

class CodePage {
 public:
  // Any name iconv knows. Null, with the reason in `error`, when it knows none.
  static std::unique_ptr<CodePage> Open(const std::string& name, std::string& error);
  ~CodePage();

  const std::string& Name() const { return name_; }
  // Always valid UTF-8: a byte the code page does not define becomes U+FFFD.
  std::string ToUtf8(std::string_view bytes) const;
  // False when the bytes hold a sequence the code page does not define;
  // `badOffset` is then its byte offset, and `utf8` holds the bytes before
  // it converted.
  bool ToUtf8Exactly(std::string_view bytes, std::string& utf8, std::size_t& badOffset) const;
  // False when the text is not valid UTF-8 or holds a character the code
  // page lacks; `badOffset` is then the byte offset of the first such one.
  bool FromUtf8(std::string_view utf8, std::string& bytes, std::size_t& badOffset) const;
  // Whether each ASCII character is its own byte in the code page, both
  // ways (so that a text's digits, blanks and line ends read the same).
  bool KeepsAscii() const;

 private:
  struct Converters;
  CodePage(std::string name, std::unique_ptr<Converters> converters);
  std::string name_;
  std::unique_ptr<Converters> converters_;
};

}  // namespace streetmap
