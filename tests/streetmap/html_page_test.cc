/*
 * Checks the HTML page that shows a map with a hover line for each segment, from its parts to the
 * whole. Escaping comes first, then the text of a hover line, then a page assembled from a small
 * SVG and one segment. Expected strings are written out in full, so a change of spacing or
 * attribute order shows up here.
 */
#include "streetmap/draw/html_page.h"

#include <gtest/gtest.h>

#include "streetmap/draw_fixture.h"

namespace streetmap {
namespace {

TEST(HtmlPage, EscapeKeepsTextAndGivesXmlOnly) {
  struct Case {
    std::string in, out;
  };
  // Each byte that is not valid UTF-8 gives one U+FFFD, so the overlong pair gives two and the
  // surrogate three. Literals are split after \xFF because a hex escape would swallow the b that
  // follows.
  const Case cases[] = {
      {"MAIN ST", "MAIN ST"},
      {"A&B <C> \"D\" 'E'", "A&amp;B &lt;C&gt; &quot;D&quot; &#39;E&#39;"},
      {"caf\xC3\xA9 \xE2\x94\x80", "caf\xC3\xA9 \xE2\x94\x80"},          // UTF-8 kept
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},                                   // not UTF-8
      {"a\xC3", "a\xEF\xBF\xBD"},                                           // cut short
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                             // overlong
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},             // a surrogate
      {std::string("a\x01\x1f\nb\tc", 7), "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "b\tc"},  // no XML for them
      {std::string("\0", 1), "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeXml(c.in), c.out) << c.in;
}

TEST(HtmlPage, HoverTextIsTheSegmentsOwnStreetTextLine) {
  streetmap::StreetMap map = street_test::MapOfStreetText(
      "0 0 100 0 3a MAIN ST | 100 N 198 N 54021\n"
      "100 0 200 0 3a \"\n"
      "-5 7 12345 -32768 12 OAK AVE\n");
  ASSERT_EQ(map.SegmentCount(), 3);
  // Stands in for the name decoder and passes the bytes through unchanged.
  auto same = [](std::string_view bytes) { return std::string(bytes); };
  EXPECT_EQ(SegmentLineText(map, 0, same), "line 1:     0     0   100     0     3a MAIN ST | 100 N 198 N 54021 ");
  // A ditto line shows the name it stands for; a blank record no address part.
  EXPECT_EQ(SegmentLineText(map, 1, same), "line 2:   100     0   200     0     3a MAIN ST");
  EXPECT_EQ(SegmentLineText(map, 2, same), "line 3:    -5     7 12345 -32768    12  OAK AVE");
  // A map read from a street file has no text lines to number, so the prefix goes.
  map.source = MapSourceKind::streetFile;
  map.addresses.clear();
  EXPECT_EQ(SegmentLineText(map, 0, same), "    0     0   100     0     3a MAIN ST");
}

TEST(HtmlPage, PageHoldsThePictureAndOneHoverLinePerSegment) {
  const std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10px\" "
      "height=\"10px\" viewBox=\"0 0 10 10\"><path d=\"M 0 0 L 10 10\"/></svg>\n";
  const std::string page = MakeHtmlPage(svg, "Town & <Country>", {HoverSegment{{0, 0}, {10, 10}, 8, "1 2 \"x\""}});
  // An XML declaration may not stand inside an HTML page, so it must be dropped from the picture.
  EXPECT_EQ(page.find("<?xml"), std::string::npos);
  EXPECT_NE(page.find("<title>Town &amp; &lt;Country&gt;</title>"), std::string::npos);
  EXPECT_NE(page.find("<svg id=\"map\" xmlns=\"http://www.w3.org/2000/svg\" width=\"10px\""), std::string::npos);
  EXPECT_NE(page.find("<path d=\"M 0 0 L 10 10\"/><g id=\"hits\">"), std::string::npos);
  EXPECT_NE(page.find("<line x1=\"0.00\" y1=\"0.00\" x2=\"10.00\" y2=\"10.00\" stroke-width=\"8.00\" "
                      "data-line=\"1 2 &quot;x&quot;\"/>"),
            std::string::npos);
  // The search starts at the script because the SVG namespace before it contains http:
  // legitimately.
  EXPECT_EQ(page.find("http:", page.find("<script")), std::string::npos);  // nothing fetched
}

}  // namespace
}  // namespace streetmap
