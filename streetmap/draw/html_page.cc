/*
 * Wraps a finished SVG picture and its hover texts into a web page. MakeHtmlPage cuts the SVG
 * element out of its document, gives it an id, adds one invisible line per hover segment as the
 * last group inside it, and ends with the script that handles the mouse. SegmentLineText makes the
 * text for one segment, in UTF-8 but not escaped; MakeHtmlPage escapes it while writing, so
 * callers hand over plain text. The script finds its elements by the ids and the data-line
 * attribute written here, so both must change together.
 */
#include "streetmap/draw/html_page.h"

#include <cstdint>
#include <cstdio>

#include "common/address_record.h"
#include "common/street_text_codec.h"
#include "common/text_utils.h"

namespace streetmap {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence at `i`, 0 when there is none.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length;
  uint32_t min;
  uint32_t code;
  if (lead < 0x80) return 1;
  // C0 and C1 are left out because they could only begin overlong forms of ASCII. `min` is the
  // smallest code point that needs this length, for the overlong check further down.
  if (lead >= 0xC2 && lead <= 0xDF) { length = 2; min = 0x80; code = lead & 0x1F; }
  else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; min = 0x800; code = lead & 0x0F; }
  else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; min = 0x10000; code = lead & 0x07; }
  else return 0;
  if (text.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC starts with 2, becomes 2 * 64 + 2 = 130, then
    // 130 * 64 + 44 = 8364, which is U+20AC.
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // Refuses overlong forms, values past the end of Unicode and surrogates: E0 80 80 gives 0, below
  // 0x800, and ED A0 80 gives 0xD800.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (code == 0xFFFE || code == 0xFFFF) return 0;  // not characters in XML
  return length;
}

// Goes into a CDATA section within a script element, so the text must contain neither the CDATA
// end mark nor a closing script tag. data-ready is set last, once the listeners are attached.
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

void AppendNumber(std::string& out, double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  out += text;
}

}  // namespace

std::string EscapeXml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t length = Utf8Length(text, i);
    // Only one byte is skipped, so decoding resumes at the next possible lead byte: a text that
    // ends in E2 82 gets two replacements, one for each byte.
    if (length == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    if (length == 1) {
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default:
          if (c < 0x20 && c != '\t') out += kReplacement;  // no XML for them, a line end neither
          else out += static_cast<char>(c);
      }
    } else {
      out.append(text.data() + i, length);
    }
    i += length;
  }
  return out;
}

std::string SegmentLineText(const StreetMap& map, int segment,
                            const std::function<std::string(std::string_view)>& toUtf8) {
  const street::StreetSegment& s = map.segments->records[segment];
  std::string_view name;
  // Without a usable index the name stays empty and the line is formatted all the same.
  if (map.names && s.nameIndex >= 0 && s.nameIndex <= map.names->lastName) {
    name = street::FieldText(map.names->entries[s.nameIndex], street::kNameEntrySize);
  }
  char line[street::kStreetLineSize];
  // The formatter fills `line` and returns the length. Arguments are evaluated before the
  // constructor copies, so the bytes are there in time; the append below relies on the same.
  std::string text(line, street::FormatSegmentPart(s, name, line));
  if (static_cast<std::size_t>(segment) < map.addresses.size()) {
    char part[street::kAddressPartSize];
    text.append(part, street::FormatAddressPart(map.addresses[segment], part));
  }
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
  // The last closing tag, so that an SVG element nested in the picture does not cut it short. The
  // span taken starts right after the four characters of the opening tag's name, which keeps the
  // root's own attributes, the viewBox among them.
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
  // Last inside the picture, so that these lines lie above the drawing and get the mouse first.
  // Their stroke is transparent rather than none, because a stroke of none would not answer the
  // mouse.
  page += "<g id=\"hits\">\n";
  for (const HoverSegment& s : segments) {
    page += "<line x1=\"";
    AppendNumber(page, s.from.x);
    page += "\" y1=\"";
    AppendNumber(page, s.from.y);
    page += "\" x2=\"";
    AppendNumber(page, s.to.x);
    page += "\" y2=\"";
    AppendNumber(page, s.to.y);
    page += "\" stroke-width=\"";
    AppendNumber(page, s.width);
    page += "\" data-line=\"";
    page += EscapeXml(s.text);
    page += "\"/>\n";
  }
  // The tip has to come before the script, which looks it up as soon as it runs. The slashes hide
  // the CDATA marks from JavaScript, while an XML parser still honours them.
  page += "</g>\n</svg>\n<div id=\"tip\"></div>\n<script>//<![CDATA[";
  page += kScript;
  page += "//]]></script>\n</body>\n</html>\n";
  return page;
}

}  // namespace streetmap
