/*
 * Builds the web page of a map from a finished SVG picture and the hover text of its segments.
 * SegmentLineText makes the text of one segment; MakeHtmlPage opens up the SVG element, appends
 * one invisible line per segment on top of the picture, and adds the style and the script. The
 * script works through the ids map, hits and tip, the attribute data-line and the class on, so
 * these must agree between script, style and markup.
 */
#include "streetmap/draw/html_page.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/address_record.h"
#include "common/street_text_codec.h"
#include "common/text_utils.h"

namespace streetmap {
namespace {

// Pan and zoom only change the viewBox, so picture and hover lines move together. The wheel keeps
// the point under the mouse in place: with it at x = 100, the view starting at 50 and f = 0.8, the
// new start is 100 - 50 * 0.8 = 60. A drag divides window pixels by the scale at its start, and
// its move and release are heard on the window, so it goes on outside the picture. The text must
// begin and end with a line break, because the page puts a // comment directly before and after
// it.
const char kScript[] = R"JS(
(function () {
  var svg = document.getElementById('map'), tip = document.getElementById('tip');
  var hits = document.getElementById('hits');
  var box = svg.viewBox.baseVal;
  var home = {x: box.x, y: box.y, w: box.width, h: box.height};
  var view = {x: home.x, y: home.y, w: home.w, h: home.h};
  function apply() { svg.setAttribute('viewBox', view.x + ' ' + view.y + ' ' + view.w + ' ' + view.h); }
  // A point of the window in picture coordinates, through the current view.
  function toPicture(e) {
    var p = svg.createSVGPoint();
    p.x = e.clientX; p.y = e.clientY;
    return p.matrixTransform(svg.getScreenCTM().inverse());
  }
  svg.addEventListener('wheel', function (e) {
    e.preventDefault();
    var p = toPicture(e), f = e.deltaY > 0 ? 1.25 : 0.8;
    view.x = p.x - (p.x - view.x) * f; view.y = p.y - (p.y - view.y) * f;
    view.w *= f; view.h *= f;
    apply();
  }, {passive: false});
  var drag = null;
  svg.addEventListener('mousedown', function (e) {
    drag = {x: e.clientX, y: e.clientY, vx: view.x, vy: view.y, scale: svg.getScreenCTM().a};
    svg.style.cursor = 'grabbing';
    e.preventDefault();
  });
  window.addEventListener('mousemove', function (e) {
    if (!drag) return;
    view.x = drag.vx - (e.clientX - drag.x) / drag.scale;
    view.y = drag.vy - (e.clientY - drag.y) / drag.scale;
    apply();
  });
  window.addEventListener('mouseup', function () { drag = null; svg.style.cursor = ''; });
  svg.addEventListener('dblclick', function () { view = {x: home.x, y: home.y, w: home.w, h: home.h}; apply(); });
  hits.addEventListener('mouseover', function (e) {
    var text = e.target.getAttribute('data-line');
    if (text === null) return;
    tip.textContent = text;
    tip.style.display = 'block';
    e.target.setAttribute('class', 'on');
  });
  hits.addEventListener('mouseout', function (e) {
    tip.style.display = 'none';
    if (e.target.getAttribute('data-line') !== null) e.target.removeAttribute('class');
  });
  hits.addEventListener('mousemove', function (e) {
    tip.style.left = (e.clientX + 14) + 'px';
    tip.style.top = (e.clientY + 14) + 'px';
  });
  svg.setAttribute('data-ready', 'yes');
})();
)JS";

// Two decimals always, as the hover lines have them.
void AppendNumber2(std::string& out, double value) {
  // std::clamp lets NaN through, and it would be written as "nan", which is no coordinate.
  if (std::isnan(value)) value = 0;
  // The bound also keeps the number within the buffer: the longest, -1000000000.00, takes 14
  // characters.
  value = std::clamp(value, -1e9, 1e9);
  char text[32];
  out.append(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr);
}

}  // namespace

std::string SegmentLineText(const StreetMap& map, int segment,
                            const std::function<std::string(std::string_view)>& toUtf8) {
  // `segment` is not checked and must be a valid index into the records.
  const street::StreetSegment& s = map.segments->records[segment];
  std::string_view name;
  // An index outside the name table leaves the name empty.
  if (map.names && s.nameIndex >= 0 && s.nameIndex <= map.names->lastName) {
    name = street::FieldText(map.names->entries[s.nameIndex], street::kNameEntrySize);
  }
  char line[street::kStreetLineSize];
  std::string text(line, street::FormatSegmentPart(s, name, line));
  if (static_cast<std::size_t>(segment) < map.addresses.size()) {
    char part[street::kAddressPartSize];
    text.append(part, street::FormatAddressPart(map.addresses[segment], part));
  }
  // Converted before the prefix is added, so `toUtf8` sees only text in the map's code page.
  std::string shown = toUtf8(text);
  if (map.source == MapSourceKind::streetText && static_cast<std::size_t>(segment) < map.lineNumbers.size()) {
    shown = "line " + std::to_string(map.lineNumbers[segment]) + ": " + shown;
  }
  return shown;
}

std::string MakeHtmlPage(std::string_view svg, const std::string& title,
                         const std::vector<HoverSegment>& segments) {
  // The SVG element alone, without its XML declaration.
  const std::size_t start = svg.find("<svg");
  const std::size_t end = svg.rfind("</svg>");
  std::string_view body = start == std::string_view::npos || end == std::string_view::npos || end < start
                              ? std::string_view()
                              : svg.substr(start + 4, end - start - 4);
  std::string page;
  page.reserve(svg.size() + segments.size() * 160 + 4096);
  page += "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
          "<meta charset=\"utf-8\"/>\n<title>";
  page += EscapeXml(title.empty() ? std::string("street map") : title);
  page += "</title>\n<style>\n"
          "html, body { margin: 0; padding: 0; overflow: hidden; background: #ffffff; }\n"
          "#map { display: block; width: 100vw; height: 100vh; cursor: grab; }\n"
          "#hits line { stroke: transparent; stroke-linecap: round; fill: none; }\n"
          "#hits line.on { stroke: rgba(255, 0, 0, 0.35); }\n"
          "#tip { position: fixed; display: none; pointer-events: none; white-space: pre; padding: 3px 6px;"
          " font: 12px monospace; color: #202020; background: #ffffe8; border: 1px solid #808080; }\n"
          "</style>\n</head>\n<body>\n<svg id=\"map\"";
  page += body;
  page += "<g id=\"hits\">\n";
  // Drawn last, these lines lie above the picture and get the mouse first; where two cross, the
  // later segment answers. A transparent stroke still takes mouse events, which a stroke of none
  // would not.
  for (const HoverSegment& s : segments) {
    page += "<line x1=\"";
    AppendNumber2(page, s.from.x);
    page += "\" y1=\"";
    AppendNumber2(page, s.from.y);
    page += "\" x2=\"";
    AppendNumber2(page, s.to.x);
    page += "\" y2=\"";
    AppendNumber2(page, s.to.y);
    page += "\" stroke-width=\"";
    AppendNumber2(page, s.width);
    page += "\" data-line=\"";
    AppendEscapedXml(page, s.text);
    page += "\"/>\n";
  }
  // Read as XML, the CDATA section lets the script hold < and & unescaped; read as HTML, the //
  // hides its marks from JavaScript.
  page += "</g>\n</svg>\n<div id=\"tip\"></div>\n<script>//<![CDATA[";
  page += kScript;
  page += "//]]></script>\n</body>\n</html>\n";
  return page;
}

}  // namespace streetmap
